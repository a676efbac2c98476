// The boleto pages as a PDF read back by poppler: the texts of each bank's
// boleto, and the bar code of every page decoded by zbarimg from a 300 dpi
// rendering, checked against the digitable line printed beside it and the
// banks' check digits worked out here. Then the booklet's pages, the
// refusals, and TSessao.ImprimirBoleto against the stand-in back end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "banco_teste.h"
#include "boleto_conferencia.h"
#include "devserver.h"
#include "dialogos_roteiro.h"
#include "funcoes.h"
#include "gui.registro.documentos.h"
#include "pdf_leitura.h"
#include "report.boleto.h"
#include "servidor_local.h"
#include "sessao.ganchos.h"
#include "talmera_pdv.sessao.h"
#include "zub.conexao.h"

namespace fs = std::filesystem;
using devserver::json;

namespace {

bool ZbarInstalado() { return !SaidaPrograma({"sh", "-c", "command -v zbarimg && command -v pdftoppm"}).empty(); }

std::string SoDigitos(const std::string& s) {
  std::string r;
  for (char c : s)
    if (c >= '0' && c <= '9') r += c;
  return r;
}

using conferencia::Fator;
using conferencia::Mod10;

int DigitoGeral(const std::string& b) { return conferencia::DigitoGeral(b.substr(0, 4) + b.substr(5)); }

// The 44 digits the digitable line stands for, after checking its three
// field digits: bank and currency, general digit, factor and value, free field.
std::string BarrasDaLinha(const std::string& linha) {
  std::string d = SoDigitos(linha);
  EXPECT_EQ(d.size(), 47u) << linha;
  if (d.size() != 47) return "";
  EXPECT_EQ(d[9] - '0', Mod10(d.substr(0, 9))) << linha;
  EXPECT_EQ(d[20] - '0', Mod10(d.substr(10, 10))) << linha;
  EXPECT_EQ(d[31] - '0', Mod10(d.substr(21, 10))) << linha;
  return d.substr(0, 4) + d.substr(32, 1) + d.substr(33, 14) + d.substr(4, 5) + d.substr(10, 10) + d.substr(21, 10);
}

json Cliente() {
  return {{"nome", "João da Silva"}, {"cpf_cnpj", "529.982.247-25"}, {"endereco", "Rua das Flores"},
          {"numero", "25"},          {"bairro", "Centro"},             {"cidade", "São Paulo"},
          {"uf", "SP"},              {"cep", "01002-000"}};
}

json Item(int64_t id, const std::string& vencimento, double valor) {
  return {{"id", id},           {"documento", "9201-" + std::to_string(id % 100)}, {"vencimento", vencimento},
          {"datacriacao", "2024-01-30"}, {"valor", valor},                         {"cliente", Cliente()}};
}

json Carteira(int banco) {
  json c = {{"codigo_banco", banco}, {"nome_correntista", "Loja Demonstração"}, {"protesto", 5},
            {"digito_agencia", ""},  {"digito_cc", ""},                        {"modalidade", ""}};
  switch (banco) {
    case 104: c.update({{"agencia", "1234"}, {"conta_corrente", "123456"}, {"codigo_cedente", "123456"}, {"carteira", "RG"}}); break;
    case 341: c.update({{"agencia", "0057"}, {"conta_corrente", "12345"}, {"codigo_cedente", "12345"}, {"carteira", "109"}}); break;
    case 748: c.update({{"agencia", "0165"}, {"digito_agencia", "02"}, {"conta_corrente", "12345"}, {"codigo_cedente", "12345"}, {"carteira", "1"}}); break;
    case 756: c.update({{"agencia", "4133"}, {"conta_corrente", "12345"}, {"codigo_cedente", "1234567"}, {"modalidade", "01"}, {"carteira", "1"}}); break;
    default: c.update({{"agencia", "1234"}, {"digito_agencia", "0"}, {"conta_corrente", "0012345"}, {"digito_cc", "7"}, {"carteira", "09"}});
  }
  return c;
}

json Pedido(int banco, const std::string& layout, json itens) {
  return {{"layout", layout},
          {"carteira", Carteira(banco)},
          {"empresa", {{"cnpj", "11.222.333/0001-81"}, {"bairro", "Sé"}, {"cep", "01001-000"}, {"cidade", "São Paulo"}, {"complemento", "Loja 1"}}},
          {"itens", itens}};
}

TJsonObject Json(const json& j) { return TJsonObject::Parse(j.dump()); }

class Boletos : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FerramentasPdfInstaladas() || !ZbarInstalado()) GTEST_SKIP() << "poppler-utils ou zbar-tools não instalado";
    GravarConfIni("default_print", "pasta_pdf", "pdf");
  }
  std::vector<std::string> Pdfs() { return PdfsDaPasta(banco.Pasta().Arquivo("pdf")); }

  // The bar code of each page, read by zbarimg from a 300 dpi rendering.
  std::vector<std::string> CodigosDasPaginas(const std::string& pdf) {
    const std::string base = banco.Pasta().Arquivo("pagina");
    SaidaPrograma({"pdftoppm", "-r", "300", "-gray", "-png", pdf, base});
    std::vector<std::string> r;
    std::vector<std::string> paginas;
    for (const auto& e : fs::directory_iterator(banco.Pasta().Arquivo("")))
      if (e.path().filename().string().rfind("pagina", 0) == 0) paginas.push_back(e.path().string());
    std::sort(paginas.begin(), paginas.end());
    for (const auto& p : paginas) {
      r.push_back(SaidaPrograma({"zbarimg", "--raw", "-q", "-Sdisable", "-Si25.enable", p}));
      if (std::getenv("PDV_IMAGENS_GUI")) fs::copy_file(p, fs::path(std::getenv("PDV_IMAGENS_GUI")) / fs::path(p).filename(), fs::copy_options::overwrite_existing);
      fs::remove(p);
    }
    return r;
  }

  TBancoTeste banco;
  TDialogosRoteiro dialogos;
};

}  // namespace

// Each bank, due before and after the factor began again: the printed
// texts, and each page's bar code equal to its digitable line, whose
// digits, factor and value are right.
TEST_F(Boletos, CadaBancoNoPdfENoCodigoDeBarras) {
  const struct {
    int banco;
    const char* codigo;
  } bancos[] = {{237, "237-2"}, {11, "237-2"}, {104, "104-0"}, {341, "341-7"}, {748, "748-X"}, {756, "756-0"}};
  for (const auto& b : bancos) {
    SCOPED_TRACE(b.banco);
    for (const auto& f : Pdfs()) fs::remove(f);
    json pedido = Pedido(b.banco, "padrao", {Item(501, "2025-02-21", 100), Item(502, "2025-03-10", 1234.5)});
    std::string erro;
    ASSERT_TRUE(GerarBoletos(Json(pedido), "", erro)) << erro;
    auto pdfs = Pdfs();
    ASSERT_EQ(pdfs.size(), 1u);
    ASSERT_EQ(PaginasPdf(pdfs[0]), 2);
    std::string texto = TextoPdfCru(pdfs[0]);
    for (const char* t : {b.codigo, "21/02/2025", "10/03/2025", "R$ 100,00", "R$ 1.234,50", "João da Silva",
                          "529.982.247-25", "Após o vencimento cobrar juros de 2,00% ao mês",
                          "cobrar multa de 1,00% (R$ 1,00)", "Protestar 5 dias úteis após o vencimento.",
                          "Recibo de Entrega", "Recibo do Pagador", "Ficha de Compensação", "DM"})
      EXPECT_NE(texto.find(t), std::string::npos) << t;
    std::vector<std::string> codigos = CodigosDasPaginas(pdfs[0]);
    ASSERT_EQ(codigos.size(), 2u);
    const struct {
      int dia, mes;
      const char* valor;
    } paginas[] = {{21, 2, "0000010000"}, {10, 3, "0000123450"}};
    size_t procura = 0;
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      std::string barras = SoDigitos(codigos[i]);
      ASSERT_EQ(barras.size(), 44u) << codigos[i];
      EXPECT_EQ(barras.substr(0, 4), std::string(b.codigo).substr(0, 3) + "9");
      EXPECT_EQ(barras[4] - '0', DigitoGeral(barras));
      EXPECT_EQ(std::stoi(barras.substr(5, 4)), Fator(2025, paginas[i].mes, paginas[i].dia));
      EXPECT_EQ(barras.substr(9, 10), paginas[i].valor);
      // The digitable line printed on that boleto stands for the same code.
      std::string campo1 = barras.substr(0, 4) + barras.substr(19, 1);
      size_t onde = texto.find(campo1.substr(0, 5) + "." , procura);
      ASSERT_NE(onde, std::string::npos) << campo1;
      std::string linha = texto.substr(onde, 54);
      EXPECT_EQ(BarrasDaLinha(linha), barras) << linha;
      procura = texto.find('\f', onde);
    }
  }
}

TEST_F(Boletos, CarneTresPorFolha) {
  json itens = json::array();
  for (int i = 1; i <= 5; ++i) itens.push_back(Item(500 + i, "2025-0" + std::to_string(i + 2) + "-10", 20 * i));
  std::string erro;
  ASSERT_TRUE(GerarBoletos(Json(Pedido(756, "carne", itens)), "", erro)) << erro;
  auto pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(PaginasPdf(pdfs[0]), 2);
  std::string texto = TextoPdfCru(pdfs[0]);
  EXPECT_EQ(Ocorrencias(texto, "Ficha de Compensação"), 5);
  EXPECT_EQ(Ocorrencias(texto, "Recibo de Entrega"), 0);
  std::vector<std::string> codigos = CodigosDasPaginas(pdfs[0]);
  ASSERT_EQ(codigos.size(), 2u);
  // zbarimg lists every code of the page, one a line.
  EXPECT_EQ(Ocorrencias(codigos[0], "\n"), 3) << codigos[0];
  EXPECT_EQ(Ocorrencias(codigos[1], "\n"), 2) << codigos[1];

  // Any other text than "carne" gives single boletos.
  for (const auto& f : Pdfs()) fs::remove(f);
  ASSERT_TRUE(GerarBoletos(Json(Pedido(756, "CARNE", itens)), "", erro)) << erro;
  EXPECT_EQ(PaginasPdf(Pdfs().at(0)), 5);
}

// Nothing to draw prints nothing; a boleto that cannot be drawn stops them
// all before any page, naming the instalment and the field.
TEST_F(Boletos, RecusasEListaVazia) {
  std::string erro;
  EXPECT_TRUE(GerarBoletos(Json(Pedido(237, "carne", json::array())), "", erro)) << erro;
  EXPECT_TRUE(Pdfs().empty());
  const struct {
    json pedido;
    const char* erro;
  } casos[] = {
      {Pedido(1, "carne", {Item(501, "2025-03-10", 10)}), "Banco 1 não emite boleto por este terminal"},
      {Pedido(341, "carne", {Item(501, "2025-03-10", 10), Item(123456789012, "2025-03-10", 10)}),
       "Parcela 9201-12: Nosso número \"123456789012\" não cabe em 8 dígitos"},
      {Pedido(237, "padrao", {Item(501, "10/03/2025", 10)}), "Parcela 9201-1: vencimento \"10/03/2025\" inválido"},
      {Pedido(237, "padrao", {Item(501, "2025-02-30", 10)}), "Parcela 9201-1: vencimento \"2025-02-30\" inválido"},
      {Pedido(237, "padrao", {Item(501, "2025-03-10", 123456789.01)}), "Parcela 9201-1: Valor não cabe no boleto"},
  };
  for (const auto& c : casos) {
    erro.clear();
    EXPECT_FALSE(GerarBoletos(Json(c.pedido), "", erro));
    EXPECT_EQ(erro, c.erro);
  }
  EXPECT_TRUE(Pdfs().empty());

  // A job the page output cannot write says so.
  banco.Pasta().Escrever("arquivo", "não é pasta");
  GravarConfIni("default_print", "pasta_pdf", "arquivo/pdf");
  erro.clear();
  EXPECT_FALSE(GerarBoletos(Json(Pedido(237, "carne", {Item(501, "2025-03-10", 10)})), "", erro));
  EXPECT_NE(erro.find("PDF"), std::string::npos) << erro;
}

// TSessao.ImprimirBoleto posts the caller's request, prints the reply's
// boletos, and shows a refusal or a boleto it cannot draw.
TEST_F(Boletos, PelaSessaoContraOServidor) {
  auto servidor = IniciarServidorLocal();
  servidor->DefinirDia("2025-02-20");
  const auto terminal = servidor->Terminais().at(0);
  banco.Pasta().Escrever("conf.ini", "[servidor]\n" + LinhasServidorLocal(*servidor) + "tempo_total=10\n" +
                                         SecaoTerminal(terminal) + "[default_print]\npasta_pdf=pdf\n");
  ModoTeste = true;
  { TConexao c; }
  Sessao->SetUsuarioLogado("caixa", "caixa123", 2, "Maria Operadora");
  RegistrarFormulariosDocumentos();

  TJsonObject dados = TJsonObject::Parse(R"({"documentos":[501,502,503],"carteira_id":3})");
  ASSERT_TRUE(Sessao->ImprimirBoleto(dados)) << ::testing::PrintToString(dialogos.Textos());
  auto r = servidor->Recebidas("financeiro/receber/boleto_pdf");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].metodo, "POST");
  EXPECT_EQ(r[0].caminho, "/api/v1/financeiro/receber/boleto_pdf");
  EXPECT_EQ(r[0].Cabecalho("kind-report"), "json");
  EXPECT_EQ(json::parse(r[0].corpo), json::parse(dados.Stringify()));
  auto pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(PaginasPdf(pdfs[0]), 1);  // the demo's booklet: three to the page
  std::string texto = TextoPdfCru(pdfs[0]);
  for (const char* t : {"237-2", "15/02/2025", "20/02/2025", "22/03/2025", "R$ 100,00", "R$ 30,00", "R$ 20,00"})
    EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
  EXPECT_TRUE(dialogos.Textos().empty());

  // The demo's Banco do Brasil wallet: refused, shown, nothing printed.
  ASSERT_FALSE(Sessao->ImprimirBoleto(TJsonObject::Parse(R"({"documentos":[501],"carteira_id":1})")));
  EXPECT_EQ(dialogos.Textos(), std::vector<std::string>{"Banco 1 não emite boleto por este terminal"});
  dialogos.Limpar();
  ASSERT_FALSE(Sessao->ImprimirBoleto(TJsonObject::Parse(R"({"documentos":[999]})")));
  EXPECT_EQ(dialogos.Textos(), std::vector<std::string>{"Parcela não encontrada: 999"});
  devserver::TFalha f;
  f.rota = "financeiro/receber/boleto_pdf";
  f.status = 502;
  f.corpo = "Bad gateway";
  f.tipoConteudo = "text/plain";
  servidor->DefinirFalha(f);
  dialogos.Limpar();
  ASSERT_FALSE(Sessao->ImprimirBoleto(dados));
  EXPECT_EQ(dialogos.Textos(), std::vector<std::string>{"#009 Verifique sua conexão com internet: Bad gateway"});
  EXPECT_EQ(Pdfs().size(), 1u);
  GanchosSessao().ImprimirBoleto = nullptr;
}
