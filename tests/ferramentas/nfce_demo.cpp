// The demo store's NFC-e of customer 2, made the way a store makes one: a
// terminal of its own synchronises with the demo server, closes a card sale
// to customer 2, the closing issues the NFC-e (built, signed with the
// store's certificate and authorised by the server's stand-in tax
// authority) and the sync uploads the sale and its fiscal copy. The
// customer's history then lists it as an "NFC" whose report carries the
// authorised XML.
//
//   pdv-nfce-demo <pasta>
//
// The folder holds conf.ini ([geral], [servidor], [pdv] of the terminal to
// use and [nfe] of the stand-in authority); the tool's own database, logs,
// schemas, certificate and receipt (impressora.prn) go there. Prints the access key and exits 0 when
// the authorised document reached the server.
#include <filesystem>
#include <iostream>
#include <string>

#include "dialogos.h"
#include "funcoes.esquema.h"
#include "funcoes.h"
#include "model.fechamento.h"
#include "model.fechamento.impressoes.h"
#include "model.sinc.down.h"
#include "model.venda.h"
#include "registro.documentos.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "zub.conexao.h"

namespace {

// What the terminal would show goes to the error output; every question
// gets No (no CPF, no receipt).
class TDialogosConsole : public Dialogos {
 public:
  void Mensagem(TTipoMensagem, const std::string& texto, const std::string&) override {
    std::cerr << "mensagem: " << texto << "\n";
  }
  bool Perguntar(const std::string&, TTipoMensagem, const std::string&) override { return false; }
  std::optional<std::string> PedirTexto(const std::string&, const std::string&, const std::string&,
                                        bool) override {
    return std::nullopt;
  }
  bool AbrirModal(const std::string&, const TJsonObject&) override { return false; }
};

void Executar(const std::string& sql) {
  TConexao c;
  c.Query.SQL.Add(sql);
  c.Query.ExecSQL();
}

std::string Valor(const std::string& sql) {
  TConexao c;
  c.Query.SQL.Add(sql);
  c.Query.Open();
  return c.Query.IsEmpty() ? "" : c.Query.Fields(0).AsString();
}

// One pass after login: the download asked for, then the upload.
void Sincronizar(TSincDownload& s) {
  SincronizacaoPendente = true;
  s.ExecutarPasso();
}

void CopiarEsquemas(const std::string& pasta) {
  namespace fs = std::filesystem;
  fs::create_directories(pasta + "/schemas/NFe");
  for (const auto& a : fs::directory_iterator(PDV_ESQUEMAS_NFE))
    fs::copy_file(a.path(), pasta + "/schemas/NFe/" + a.path().filename().string(),
                  fs::copy_options::overwrite_existing);
}

// A draft of the DAV series for customer 2 with one T-shirt, added as the
// checkout adds it, on the terminal's own till.
std::string VendaDoCliente2() {
  const std::string pdv = Valor("select id from zub_pdv");
  Executar("insert into financeiro_caixa (operador_id, pdv_id, empresa_id, saldo_abertura, data_abertura, status) "
           "values (2, " + pdv + ", 1, 100, '" + AgoraISO8601UTC() + "', 'A')");
  const std::string serie = Valor("select id from serie_fiscal where modelo_documento_id = 3 and pdv_id = " + pdv);
  Executar("insert into vendas (cliente_id, vendedor_id, operador_id, pdv_id, empresa_id, serie_id, documento, "
           "prazo_id, modalidade_id, canal_venda_id, coi_id, tabela_id, data_emissao, status, entrada_saida, "
           "modelo_conversao_id, armazenamento_id, tipo_emissao) values (2, 4, 2, " + pdv + ", 1, " + serie +
           ", " + std::to_string(Sessao->ProximoNumeroDocumento(std::stoi(serie))) + ", 1, 1, 1, 1, 1, '" + AgoraISO8601UTC() + "', 'rascunho', 'S', 0, 1, 'normal')");
  const std::string venda = Valor("select max(hibrido_id) from vendas");
  if (!AdicionarProdutoVenda("7891000000014", std::stoll(venda), false, -1, 0, 1)) return "";
  return venda;
}

// Closes the card sale and issues its NFC-e; the access key, or "" after
// a failure (told on the error output).
std::string Emitir(const std::string& pasta, TSessao& sessao) {
  sessao.SetUsuarioLogado("caixa", "caixa123", 2, "Maria Operadora");
  sessao.ConfigImpressora.Put("porta", pasta + "/impressora.prn").Put("modelo", "1");
  CopiarEsquemas(pasta);
  std::string falha;
  if (!CriarTabelasServidor(&falha)) {
    std::cerr << "tabelas: " << falha << "\n";
    return "";
  }
  TSincDownload sinc(LerConfIni("pdv", "token_remoto"), [](const std::string& texto, bool erro) {
    if (erro) std::cerr << "sincronização: " << texto << "\n";
  });
  sinc.ExecutarPasso();  // the first synchronisation
  Executar("update zub_pdv set primeira_sinc = 'N'");
  sessao.SetLogado(true);
  Sincronizar(sinc);  // the terminal's settings that follow it
  // Whatever terminal it is, it takes the payment here, and a card sale
  // becomes an NFC-e.
  Executar("update zub_pdv set active_checkout = 'true'");
  Executar("update parametros_venda set gerar_nfce_cartao = 'true'");
  sessao.LimparCache();

  const std::string venda = VendaDoCliente2();
  if (venda.empty()) return "";
  TFechamento f;
  f.VendaId = std::stoll(venda);
  f.TotalSemPromocao = std::stod(Valor("select sum(valor_final * quantidade) from venda_itens "
                                       "where hibrido_venda_id = " + venda));
  f.Carregar();
  f.AvancarParaPagamento();
  f.Pagamento.RegistrarCredito(f.Calculo.ValorPagar, "1", 1, "Visa", "DEMO");
  f.ConfirmarPagamento();
  f.Concluir();
  if (!f.Concluida) return "";
  ImprimirAposFechamento(f.DadosVenda, false);

  TJsonObject copia =
      TJsonObject::Parse(Valor("select json from sincronizacao order by id desc limit 1")).O("venda");
  Sincronizar(sinc);  // uploads the sale and its fiscal copy
  if (copia.S("status") != "autorizada" || Valor("select count(*) from sincronizacao") != "0") {
    std::cerr << "NFC-e não autorizada ou não enviada (status " << copia.S("status") << ")\n";
    return "";
  }
  return copia.S("chave_nfe");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "uso: pdv-nfce-demo <pasta com conf.ini>\n";
    return 64;
  }
  const std::string pasta = std::filesystem::absolute(argv[1]).string();
  std::filesystem::current_path(pasta);
  DefinirPastaExecutavel(pasta);
  TDialogosConsole console;
  InstalarDialogos(&console);
  RegistrarRotinasDocumentos();
  ModoTeste = LowerCase(Trim(LerConfIni("geral", "teste"))) == "true";
  std::string chave;
  {
    Tdm modulo(pasta);
    dm = &modulo;
    TSessao sessao;
    Sessao = &sessao;
    try {
      { TConexao c; }  // the terminal's row, from conf.ini
      chave = Emitir(pasta, sessao);
    } catch (const EAbortar&) {
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
    }
    Sessao = nullptr;
    dm = nullptr;
  }
  InstalarDialogos(nullptr);
  if (chave.empty()) return 1;
  std::cout << "chave_nfe=" << chave << "\n";
  return 0;
}
