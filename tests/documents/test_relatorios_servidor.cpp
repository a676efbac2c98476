// The session's server reports and files against the stand-in back end in
// this process: what each request carries, what reaches the printer (a file
// port read back by the decoder), what the operator is told when it fails,
// the open instalments as the screens get them, and the company logo.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "../core/test_sessao_tabelas.h"
#include "banco_teste.h"
#include "devserver.h"
#include "dialogos.h"
#include "dialogos_roteiro.h"
#include "escpos_decodificador.h"
#include "funcoes.h"
#include "model.relatorios.servidor.h"
#include "registro.documentos.h"
#include "relogio.h"
#include "servidor_local.h"
#include "sessao.ganchos.h"
#include "sessao.relatorios.h"
#include "talmera_pdv.sessao.h"
#include "zub.conexao.h"

namespace fs = std::filesystem;

namespace {

std::string Ler(const std::string& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string Juntas(const std::vector<std::string>& linhas) {
  std::string r;
  for (const auto& l : linhas) r += l + "\n";
  return r;
}

class RelatoriosServidor : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "America/Sao_Paulo", 1);
    tzset();
    Relogio::Fixar(LocalParaInstante(EncodeDateTime({2024, 3, 5, 14, 7, 0})));
    servidorLocal = IniciarServidorLocal();
    servidor = servidorLocal.get();
    servidor->DefinirDia("2024-03-05");
    terminal = servidor->Terminais().at(0);
    banco = std::make_unique<TBancoTeste>();
    EscreverConf(LinhasServidorLocal(*servidor));
    ModoTeste = true;
    { TConexao c; }  // seeds zub_pdv from conf.ini
    banco->Executar(kTabelasSessao);
    banco->Executar(
        "alter table empresa add column logo_arquivo_id integer;"
        "insert into empresa (id, empresa, fantasia, nomeresumido, cnpj, cidade, parametros_venda_id,"
        " parametros_geral_id, logo_arquivo_id) values (1, 'LOJA DEMO LTDA', 'Loja Demo', 'Matriz', '11222333000181',"
        " 'São Paulo', 10, 20, 1);"
        "insert into parametros_venda (id, casadecimal_totalizador, casadecimal_unitario, casadecimal_quantidade)"
        " values (10, 2, 2, 2);"
        "insert into parametros_geral (id, moeda_padrao_id) values (20, 30);"
        "insert into moeda (id, simbolo, descricao) values (30, 'R$', 'Real');");
    Sessao->SetUsuarioLogado("caixa", "caixa123", 2, "Maria Operadora");
    Sessao->CarregarConfigImpressora();
    Sessao->ConfigImpressora.Put("porta", banco->Pasta().Arquivo("impressora.prn"));
    Sessao->ConfigImpressora.Put("modelo", "1");
    RegistrarRotinasDocumentos();
  }

  void TearDown() override {
    GanchosSessao().ExecutarSemTravar = nullptr;
    banco.reset();
    servidorLocal.reset();
    Relogio::Liberar();
  }

  void EscreverConf(const std::string& linhasServidor, const std::string& extra = "") {
    banco->Pasta().Escrever("conf.ini", "[servidor]\n" + linhasServidor + "tempo_total=10\n" +
                                            SecaoTerminal(terminal) +
                                            "[geral]\nrodape_fornecedor=www.talmera.com.br\n" + extra);
  }
  void ServidorForaDoAr() { EscreverConf(LinhasServidorLocal(*servidor, "http://127.0.0.1:1")); }

  void Falhar(const std::string& rota, int status, const std::string& corpo, const std::string& tipo = "") {
    devserver::TFalha f;
    f.rota = rota;
    f.status = status;
    f.corpo = corpo;
    if (!tipo.empty()) f.tipoConteudo = tipo;
    servidor->DefinirFalha(f);
  }

  // What reached the printer, decoded; the reprint question answered No.
  std::vector<std::string> Impresso() { return DecodificarEscPos(Ler(banco->Pasta().Arquivo("impressora.prn"))); }

  devserver::TRequisicaoRecebida Unica(const std::string& rota) {
    auto r = servidor->Recebidas(rota);
    EXPECT_EQ(r.size(), 1u) << rota;
    return r.empty() ? devserver::TRequisicaoRecebida() : r.back();
  }

  std::unique_ptr<devserver::TServidor> servidorLocal;
  devserver::TServidor* servidor = nullptr;
  devserver::TTerminal terminal;
  std::unique_ptr<TBancoTeste> banco;
  TDialogosRoteiro dialogos;
};

// Each printout's request (path, kind, header, Bearer) and what it prints:
// the receipt with the logo, then the one reprint question of its title.
TEST_F(RelatoriosServidor, CadaRelatorioPedeEImprime) {
  struct {
    const char* rota;
    const char* caminho;
    bool kindReport;
    std::function<bool()> imprimir;
    const char* pergunta;
    const char* noPapel;
  } casos[] = {
      {"vendas/{id}/report", "/api/v1/vendas/9201/report", true, [] { return Sessao->ImprimirRelatorioVenda(9201); },
       "Reemprimir Venda?", "*** DAV ***"},
      {"financeiro/receber/{id}/pendencias", "/api/v1/financeiro/receber/2/pendencias", true,
       [] { return Sessao->ImprimirPendencias(2); }, "Reemprimir Pendencias?", "P E N D E N C I A S"},
      {"financeiro/receber/liquidacao/{id}", "/api/v1/financeiro/receber/liquidacao/8001", false,
       [] { return Sessao->ImprimirReciboLiquidacao(8001); }, "Reemprimir Recibo?", "R E C I B O"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.rota);
    servidor->LimparRecebidas();
    std::remove(banco->Pasta().Arquivo("impressora.prn").c_str());
    dialogos.Limpar();
    dialogos.Responder({false});
    EXPECT_TRUE(c.imprimir());
    auto r = Unica(c.rota);
    EXPECT_EQ(r.metodo, "GET");
    EXPECT_EQ(r.caminho, c.caminho);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.Cabecalho("kind-report"), c.kindReport ? "json" : "");
    EXPECT_EQ(r.Cabecalho("Authorization").rfind("Bearer ", 0), 0u);
    EXPECT_EQ(dialogos.Textos(), std::vector<std::string>{c.pergunta});
    std::string papel = Juntas(Impresso());
    EXPECT_NE(papel.find("[logo"), std::string::npos);
    EXPECT_NE(papel.find(c.noPapel), std::string::npos) << papel;
  }
}

// The report is the whole reply: the seeded sale's customer and items are
// on the DAV; a sale uploaded by a terminal has its report as well.
TEST_F(RelatoriosServidor, RelatorioDeVendaSemeadaEEnviada) {
  dialogos.Responder({false});
  ASSERT_TRUE(Sessao->ImprimirRelatorioVenda(9201));
  std::string papel = Juntas(Impresso());
  EXPECT_NE(papel.find("CLIENTE:("), std::string::npos);
  EXPECT_NE(papel.find("Total Venda:"), std::string::npos);

  httplib::Client c(servidor->UrlBase());
  auto enviado = c.Post("/api/v1/cadastro/hibrido/send-json",
                        {{"token-pdv", terminal.token}, {"empresa-id", "1"}, {"usuario-id", "2"}},
                        R"({"venda":{"hibrido_id":55,"cliente_id":2,"empresa_id":1,"documento":321,"serie_id":3,)"
                        R"("status":"salva","total_nota":12.5,"itens":[{"produto_id":1,"descricao":"Arroz Tipo 1 5kg",)"
                        R"("quantidade":1,"valor_unitario":12.5,"vl_produtos":12.5}]}})",
                        "application/json");
  ASSERT_TRUE(enviado && enviado->status == 200);
  // The uploaded sale takes the next id after the seeded ones.
  int64_t id = std::stoll(servidor->Consultar("SELECT max(id) FROM srv_vendas")) + 1;
  std::remove(banco->Pasta().Arquivo("impressora.prn").c_str());
  dialogos.Responder({false});
  ASSERT_TRUE(Sessao->ImprimirRelatorioVenda(id));
  papel = Juntas(Impresso());
  EXPECT_NE(papel.find("Arroz Tipo 1 5kg"), std::string::npos) << papel;
  EXPECT_NE(papel.find("João da Silva"), std::string::npos) << papel;
  EXPECT_NE(papel.find("R$ 12,50"), std::string::npos) << papel;
}

// A refusal shows the server's msg; without one, the routine's numbered
// connection message with the reply; nothing is printed either way.
TEST_F(RelatoriosServidor, FalhasComESemMsg) {
  struct {
    const char* rota;
    std::function<bool()> imprimir;
    const char* numero;
  } casos[] = {
      {"vendas/{id}/report", [] { return Sessao->ImprimirRelatorioVenda(9201); }, "#006"},
      {"financeiro/receber/{id}/pendencias", [] { return Sessao->ImprimirPendencias(2); }, "#007"},
      {"financeiro/receber/liquidacao/{id}", [] { return Sessao->ImprimirReciboLiquidacao(8001); }, "#008"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.rota);
    servidor->LimparFalhas();
    Falhar(c.rota, 500, R"({"msg":"Relatório indisponível"})");
    dialogos.Limpar();
    EXPECT_FALSE(c.imprimir());
    EXPECT_EQ(dialogos.Textos(), std::vector<std::string>{"Relatório indisponível"});
    servidor->LimparFalhas();
    Falhar(c.rota, 500, "Falha geral", "text/plain");
    dialogos.Limpar();
    EXPECT_FALSE(c.imprimir());
    EXPECT_EQ(dialogos.Textos(), std::vector<std::string>{std::string(c.numero) +
                                                          " Verifique sua conexão com internet: Falha geral"});
  }
  EXPECT_FALSE(fs::exists(banco->Pasta().Arquivo("impressora.prn")));
  servidor->LimparFalhas();
  ServidorForaDoAr();
  dialogos.Limpar();
  EXPECT_FALSE(Sessao->ImprimirPendencias(2));
  EXPECT_EQ(dialogos.Ultimo().rfind("#007 Verifique sua conexão com internet: ", 0), 0u) << dialogos.Ultimo();
}

// Ids 0 stop the action before any request.
TEST_F(RelatoriosServidor, IdsZeroParamSemRequisicao) {
  EXPECT_THROW(Sessao->ImprimirPendencias(0), EAbortar);
  EXPECT_EQ(dialogos.Textos(), std::vector<std::string>{"Cliente Invalido"});
  dialogos.Limpar();
  EXPECT_THROW(Sessao->ImprimirReciboLiquidacao(0), EAbortar);
  EXPECT_EQ(dialogos.Textos(), std::vector<std::string>{"Codigo Protocolo baixa Invalido"});
  EXPECT_EQ(servidor->Recebidas().size(), 0u);
}

// The request runs through the hook that keeps the screen live (here a
// worker thread), and the wait cursor is back at the end, failure or not.
TEST_F(RelatoriosServidor, RequisicaoForaDaThreadECursorDeVolta) {
  std::vector<int> cursores;
  int atual = 0;
  InstalarGanchosCursor({[&] { return atual; }, [&](int c) {
                           atual = c;
                           cursores.push_back(c);
                         }});
  std::thread::id daTela = std::this_thread::get_id(), daRequisicao;
  GanchosSessao().ExecutarSemTravar = [&](const std::function<void()>& fn) {
    std::thread t([&] {
      daRequisicao = std::this_thread::get_id();
      fn();
    });
    t.join();
  };
  Falhar("financeiro/receber/liquidacao/{id}", 502, "Bad gateway", "text/plain");
  EXPECT_FALSE(Sessao->ImprimirReciboLiquidacao(8001));
  EXPECT_NE(daRequisicao, daTela);
  EXPECT_NE(daRequisicao, std::thread::id());
  ASSERT_FALSE(cursores.empty());
  EXPECT_EQ(cursores.front(), -11);
  EXPECT_EQ(atual, 0);
  InstalarGanchosCursor({});
}

// ------------------------------------------------------ open instalments

// Customer 2's three instalments charged for the server's day: 100,00 five
// days late (5,00 interest at 1,00 a day, 2 % fine), 30,00 due today, 20,00
// in 30 days with 1,00 off until then.
TEST_F(RelatoriosServidor, CarregarPendenciasDoCliente) {
  std::vector<TPendencia> linhas;
  ASSERT_TRUE(Sessao->CarregarPendencias(linhas, "2", true));
  EXPECT_TRUE(dialogos.Textos().empty());
  auto r = Unica("financeiro/receber/{id}/pendencias");
  EXPECT_EQ(r.caminho, "/api/v1/financeiro/receber/2/pendencias");
  EXPECT_EQ(r.Cabecalho("kind-report"), "");
  ASSERT_EQ(linhas.size(), 3u);
  const struct {
    const char* parcela;
    double valor, juros, multa, desconto, pagar;
    int64_t atraso;
    TDateTime vencimento;
    bool limite;
  } esperado[] = {{"1/3", 100, 5, 2, 0, 107, 5, EncodeDate(2024, 2, 29), false},
                  {"2/3", 30, 0, 0, 0, 30, 0, EncodeDate(2024, 3, 5), false},
                  {"3/3", 20, 0, 0, 1, 19, 0, EncodeDate(2024, 4, 4), true}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TPendencia& p = linhas[i];
    EXPECT_EQ(p.parcela, esperado[i].parcela);
    EXPECT_DOUBLE_EQ(p.valor, esperado[i].valor);
    EXPECT_DOUBLE_EQ(p.valor_juros, esperado[i].juros);
    EXPECT_DOUBLE_EQ(p.jurosDispensado, esperado[i].juros);
    EXPECT_DOUBLE_EQ(p.valor_multa, esperado[i].multa);
    EXPECT_DOUBLE_EQ(p.multaDispensada, esperado[i].multa);
    EXPECT_DOUBLE_EQ(p.valor_desconto, esperado[i].desconto);
    EXPECT_DOUBLE_EQ(p.valor_pagar, esperado[i].pagar);
    EXPECT_EQ(p.dias_atraso, esperado[i].atraso);
    ASSERT_TRUE(p.vencimento);
    EXPECT_DOUBLE_EQ(*p.vencimento, esperado[i].vencimento);
    EXPECT_EQ(p.desconto_data_limite.has_value(), esperado[i].limite);
    EXPECT_EQ(p.pessoa_id, 2);
    EXPECT_EQ(p.n_pessoa, "João da Silva");
  }
  EXPECT_DOUBLE_EQ(*linhas[2].desconto_data_limite, EncodeDate(2024, 4, 4));

  // The customer's store-credit summary counts what is overdue from them.
  httplib::Client c(servidor->UrlBase());
  auto resumo = c.Get("/api/v1/cadastro/pessoa/2/crediario",
                      {{"Authorization", "Bearer " + servidor->EmitirToken(2, terminal.id)}});
  ASSERT_TRUE(resumo && resumo->status == 200);
  EXPECT_DOUBLE_EQ(devserver::json::parse(resumo->body)["resultado"]["vencido"].get<double>(), 107.0);

  // A customer with none: an empty list and nothing shown.
  ASSERT_TRUE(Sessao->CarregarPendencias(linhas, "4", true));
  EXPECT_TRUE(linhas.empty());
  EXPECT_TRUE(dialogos.Textos().empty());
}

// Keys a row lacks read as 0, empty or false; dates that are missing,
// empty or unreadable stay empty (never today).
TEST_F(RelatoriosServidor, CarregarPendenciasChavesAusentes) {
  Falhar("financeiro/receber/{id}/pendencias", 200,
         R"({"resultado":{"itens":[{"parcela":2,"parcela_de":5,"vencimento":"","data_juros":"ontem",)"
         R"("desconto_data_limite":null},{"vencimento":"2024-05-10 13:45:00","valor":"12.5"}]}})");
  std::vector<TPendencia> linhas;
  ASSERT_TRUE(Sessao->CarregarPendencias(linhas, "2", true));
  ASSERT_EQ(linhas.size(), 2u);
  const TPendencia& p = linhas[0];
  EXPECT_EQ(p.parcela, "2/5");
  EXPECT_FALSE(p.vencimento);
  EXPECT_FALSE(p.data_juros);
  EXPECT_FALSE(p.desconto_data_limite);
  EXPECT_EQ(p.documento, "");
  EXPECT_EQ(p.financeiro_id, 0);
  EXPECT_DOUBLE_EQ(p.valor_pagar, 0);
  EXPECT_FALSE(p.dispensa_juros);
  EXPECT_EQ(linhas[1].parcela, "/");
  ASSERT_TRUE(linhas[1].vencimento);
  EXPECT_DOUBLE_EQ(*linhas[1].vencimento, EncodeDateTime({2024, 5, 10, 13, 45, 0}));
  EXPECT_DOUBLE_EQ(linhas[1].valor, 12.5);
}

// Only digits go into the path; a failure leaves the rows as they were and
// says, when asked to, why: the server's "not found" as "nothing found", any
// other refusal in the server's words (a customer the operator may not see
// is no customer who owes nothing), a dead link or a failing server as the
// numbered connection message.
TEST_F(RelatoriosServidor, CarregarPendenciasFalhas) {
  std::vector<TPendencia> linhas(1);
  linhas[0].documento = "anterior";
  for (const char* id : {"12/../1", "", "2?x=1", " 2", "-1"}) {
    dialogos.Limpar();
    EXPECT_FALSE(Sessao->CarregarPendencias(linhas, id, true)) << id;
    EXPECT_EQ(dialogos.Textos(), std::vector<std::string>{"Cliente Invalido"}) << id;
  }
  EXPECT_EQ(servidor->Recebidas().size(), 0u);

  const struct {
    int status;
    const char* corpo;
    const char* mensagem;
  } casos[] = {{404, R"({"msg":"Cliente não encontrado"})", "Nenhum Registro Encontrado"},
               {403, R"({"msg":"Usuário sem acesso ao financeiro"})", "Usuário sem acesso ao financeiro"},
               {422, R"({"msg":"Filtro inválido"})", "Filtro inválido"},
               {500, R"({"msg":"Banco fora"})", "Banco fora"},
               {503, "Servico indisponivel", "#017 Verifique sua conexão com internet: Servico indisponivel"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.status);
    servidor->LimparFalhas();
    Falhar("financeiro/receber/{id}/pendencias", c.status, c.corpo, c.corpo[0] == '{' ? "" : "text/plain");
    dialogos.Limpar();
    EXPECT_FALSE(Sessao->CarregarPendencias(linhas, "2", true));
    EXPECT_EQ(dialogos.Textos(), std::vector<std::string>{c.mensagem});
    EXPECT_FALSE(Sessao->CarregarPendencias(linhas, "2", false));
    EXPECT_EQ(dialogos.Textos().size(), 1u);
  }
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0].documento, "anterior");

  servidor->LimparFalhas();
  ServidorForaDoAr();
  dialogos.Limpar();
  EXPECT_FALSE(Sessao->CarregarPendencias(linhas, "2", true));
  EXPECT_EQ(dialogos.Ultimo().rfind("#017 Verifique sua conexão com internet: ", 0), 0u) << dialogos.Ultimo();
  EXPECT_EQ(linhas.size(), 1u);
}

// ------------------------------------------------------------------ logo

TEST_F(RelatoriosServidor, LogoBaixadoUmaVezPorArquivo) {
  const std::string pasta = PastaExecutavel();
  EXPECT_EQ(Sessao->GetLogoEmpresa(), pasta + "logo_empresa.png");
  EXPECT_EQ(Sessao->GetLogoEmpresa(), pasta + "logo_empresa.png");
  auto r = Unica("file/{id}");
  EXPECT_EQ(r.caminho, "/api/v1/cadastro/file/1/");
  EXPECT_EQ(r.Cabecalho("kind-report"), "");
  EXPECT_EQ(servidor->Contar("arquivos/{chave}/{arquivo}"), 1);
  EXPECT_EQ(Ler(pasta + "logo_empresa.png").substr(1, 3), "PNG");
  EXPECT_EQ(LerConfIni("logo", "arquivoID"), "1");
  EXPECT_EQ(LerConfIni("logo", "fileName"), "logo_empresa.png");

  // A new logo file on the company: fetched once more.
  servidor->ServirArquivo(7, {"marca_nova.jpg", "image/jpeg", "JPEG do logo"});
  banco->Executar("update empresa set logo_arquivo_id = 7");
  EXPECT_EQ(Sessao->GetLogoEmpresa(), pasta + "marca_nova.jpg");
  EXPECT_EQ(Ler(pasta + "marca_nova.jpg"), "JPEG do logo");
  EXPECT_EQ(servidor->Contar("file/{id}"), 2);
  EXPECT_TRUE(dialogos.Textos().empty());

  // No logo on the company: nothing asked.
  for (const char* valor : {"0", "null", "''"}) {
    banco->Executar(std::string("update empresa set logo_arquivo_id = ") + valor);
    EXPECT_EQ(Sessao->GetLogoEmpresa(), "") << valor;
  }
  EXPECT_EQ(servidor->Contar("file/{id}"), 2);
}

// A refused or failed download leaves conf.ini's [logo] keys unwritten; a
// file name that is not a plain image name, or names one of the program's
// own files, is refused and every file stays as it was.
TEST_F(RelatoriosServidor, LogoRecusadoNadaMuda) {
  Falhar("file/{id}", 404, R"({"msg":"Arquivo não encontrado"})");
  EXPECT_EQ(Sessao->GetLogoEmpresa(), "");
  EXPECT_EQ(dialogos.Textos(), std::vector<std::string>{"Arquivo não encontrado"});
  EXPECT_EQ(LerConfIni("logo", "arquivoID"), "");

  // The file itself 404s, or its transfer is cut: no keys, no file.
  servidor->LimparFalhas();
  Falhar("arquivos/{chave}/{arquivo}", 404, "{}");
  dialogos.Limpar();
  EXPECT_EQ(Sessao->GetLogoEmpresa(), "");
  EXPECT_EQ(dialogos.Textos().size(), 1u);
  servidor->LimparFalhas();
  devserver::TFalha cortada;
  cortada.rota = "arquivos/{chave}/{arquivo}";
  cortada.cortarNoMeio = true;
  servidor->DefinirFalha(cortada);
  EXPECT_EQ(Sessao->GetLogoEmpresa(), "");
  EXPECT_EQ(dialogos.Textos().size(), 2u);
  EXPECT_EQ(LerConfIni("logo", "arquivoID"), "");
  EXPECT_EQ(LerConfIni("logo", "fileName"), "");
  EXPECT_FALSE(fs::exists(PastaExecutavel() + "logo_empresa.png"));
  servidor->LimparFalhas();

  const std::string pasta = PastaExecutavel();
  banco->Pasta().Escrever("talmera.bmp", "BM original");
  const std::string conf = Ler(pasta + "conf.ini");
  const std::string executavel = fs::read_symlink("/proc/self/exe").filename().string();
  const std::string url = servidor->UrlBase() + "/arquivos/chave/logo_empresa.png";
  for (const std::string& nome : {std::string("conf.ini"), std::string("talmera.bmp"), std::string("TALMERA.BMP"),
                                 executavel, std::string("zub.db"), std::string("../logo.png"),
                                 std::string("/tmp/logo.png"), std::string("sub\\logo.png"), std::string(".png"),
                                 std::string("logo.exe"), std::string("")}) {
    SCOPED_TRACE(nome);
    servidor->LimparFalhas();
    devserver::json corpo = {{"arquivo", {{"file_name", nome}, {"url", url}}}, {"arquivo_id", 1}};
    Falhar("file/{id}", 200, corpo.dump());
    dialogos.Limpar();
    EXPECT_EQ(Sessao->GetLogoEmpresa(), "");
    EXPECT_EQ(dialogos.Textos(), std::vector<std::string>{"Arquivo de logo recusado: " + nome});
  }
  EXPECT_EQ(servidor->Contar("arquivos/{chave}/{arquivo}"), 2);  // only the two failures above
  EXPECT_EQ(Ler(pasta + "talmera.bmp"), "BM original");
  EXPECT_EQ(Ler(pasta + "conf.ini"), conf);
  EXPECT_FALSE(fs::exists(fs::path(pasta).parent_path().parent_path() / "logo.png"));
}

}  // namespace
