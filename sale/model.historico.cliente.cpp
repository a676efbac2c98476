/*
 * Fetches a customer's past sales, budgets, receipts and credit vouchers from the server and
 * carries out what the user asks of a chosen row. The list calls build a JSON body, post it
 * through Postar and leave the reply's resultado in the caller's array. Reprint, exchange voucher
 * and NFC-e start from BuscarVendaReport, while copy and conversion hand the sale's id to
 * ImportarVendaServidor. The totals and the choices between branches are plain functions of their
 * arguments, so the screen can call them without a request. Printing and the worker that runs the
 * requests come from the session.
 */
#include "model.historico.cliente.h"

#include "dialogos.h"
#include "funcoes.h"
#include "model.relatorios.servidor.h"
#include "model.request.http.h"
#include "model.venda.h"
#include "report.escpos.venda.h"
#include "sessao.ganchos.h"
#include "talmera_pdv.sessao.h"
#include "wcursos.h"
#include "zub.conexao.h"

namespace {

using TRemoto = std::function<void(const std::function<void()>&)>;

// The caller's worker, else the session's: never the screen's thread.
const TRemoto& Remoto(const TRemoto& remoto) { return remoto ? remoto : GanchosSessao().ExecutarSemTravar; }

}  // namespace

std::optional<TJsonObject> BuscarVendaReport(int64_t vendaId,
                                             const std::function<void(const std::function<void()>&)>& remoto) {
  TRequisicao r;
  r.UrlBase = GetURLBase(4);
  r.Endpoint = "vendas";
  r.Complemento = std::to_string(vendaId) + "/report";
  r.Metodo = "get";
  r.AdicionarHeader("kind-report", "json");
  r.AdicionarHeader("xmlEncode", "true");
  // Both ok and r are shared by reference with the work below, so the runner must not return
  // before the work has finished: ok is read right after it.
  bool ok = false;
  {
    // Lives only inside this block, so the cursor object is already destroyed when a failure
    // message opens.
    TCursorEspera cursor;
    auto trabalho = [&] {
      r.Token = ObterTokenJWT();
      ok = r.Executar();
    };
    // With neither a caller's worker nor a session hook, the request runs on the calling thread.
    if (const auto& fora = Remoto(remoto))
      fora(trabalho);
    else
      trabalho();
  }
  if (!ok) {
    r.MostrarMensagem();
    return std::nullopt;
  }
  TJsonObject venda = r.Retorno.Clonar();
  venda.Put("xmlEncode", true);
  return venda;
}

namespace {

constexpr int64_t kConsumidor = 1;
constexpr int kLimiteConsumidor = 100;

std::string DataCorpo(TDateTime d) { return FormatDateTime("yyyy-mm-dd", d); }

void StatusSalvaAutorizada(TJsonObject& corpo) {
  // A hands back a handle to the array inside corpo, so what is added to status lands in the body.
  TJsonArray status = corpo.A("status");
  status.Add("salva");
  status.Add("autorizada");
}

void LimiteDoConsumidor(TJsonObject& corpo, int64_t clienteId) {
  // For other customers the key is left out altogether, so their bodies ask for no limit.
  if (clienteId == kConsumidor) corpo.Put("length", kLimiteConsumidor);
}

// Common part of the sales and budget bodies, which differ in tipo and in the empresas that the
// sales body adds at the end. The order of the Puts follows the server's key order, so length,
// when present, sits between emissao_inicial and n_produto.
TJsonObject CorpoHistorico(const char* tipo, const std::string& produto, int64_t clienteId, TDateTime inicio) {
  TJsonObject corpo;
  corpo.Put("cliente_id", clienteId);
  corpo.Put("tipo", tipo);
  StatusSalvaAutorizada(corpo);
  corpo.Put("emissao_inicial", DataCorpo(inicio));
  LimiteDoConsumidor(corpo, clienteId);
  corpo.Put("n_produto", produto);
  return corpo;
}

// Sends one body and waits for the reply. No Metodo is set, unlike in the GET calls of this code,
// so the request goes out with TRequisicao's default.
TRespostaServidor Postar(int tipo, const std::string& endpoint, const std::string& complemento,
                         const TJsonObject& corpo) {
  return AguardarServidor([=] {
    TRequisicao req;
    // An exception while getting the address or the token becomes a failed reply carrying its
    // text, so Listar reports it the same way as a refusal by the server.
    try {
      req.UrlBase = GetURLBase(tipo);
      req.Token = ObterTokenJWT();
    } catch (const std::exception& e) {
      return TRespostaServidor{false, e.what(), {}};
    }
    req.Endpoint = endpoint;
    req.Complemento = complemento;
    req.Corpo.SetText(corpo.Stringify());
    return ExecutarRequisicao(req);
  });
}

// The reply's resultado into the list; a failure shows its message.
bool Listar(TJsonArray& lista, int tipo, const std::string& endpoint, const std::string& complemento,
            const TJsonObject& corpo, const char* numeroFalha) {
  lista = TJsonArray();
  TRespostaServidor r = Postar(tipo, endpoint, complemento, corpo);
  if (!r.Ok) {
    dialogos().Informacao(MensagemFalhaServidor(r, numeroFalha));
    return false;
  }
  // resultado may be an array or a single object, which becomes a list of one row. Anything else,
  // a missing key included, leaves the list empty and still counts as success.
  TJsonValor v = r.Retorno.Ler("resultado");
  if (v.IsArray())
    lista = v.AsArray().Clonar();
  else if (v.IsObject())
    lista.Add(v.AsObject().Clonar());
  return true;
}

// Tests the shape only, ten characters with dashes at positions 4 and 7 and digits elsewhere:
// "2024-03-01" passes, and so would "2024-99-99".
bool SomenteData(const std::string& t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
  for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

void ImprimirCupomDav(const TJsonObject& venda) {
  std::string texto;
  MontarCupomDav(venda, texto);
  Sessao->ImprimirTexto(texto, "venda", true, false, false);
}

}  // namespace

TJsonObject CorpoHistoricoVendas(const std::string& produto, int64_t clienteId, bool somenteFiscal,
                                 const std::string& empresaId, TDateTime inicio) {
  TJsonObject corpo = CorpoHistorico(somenteFiscal ? "fiscal" : "venda", produto, clienteId, inicio);
  // For "-1" no empresas key is written. Any other value goes in as the array's one element, as
  // text and not as a number.
  if (Trim(empresaId) != "-1") corpo.A("empresas").Add(Trim(empresaId));
  return corpo;
}

TJsonObject CorpoHistoricoOrcamentos(const std::string& produto, int64_t clienteId, TDateTime inicio) {
  return CorpoHistorico("orcamento", produto, clienteId, inicio);
}

TJsonObject CorpoRecebimentosLiquidados(int64_t clienteId, TDateTime inicio) {
  TJsonObject corpo;
  corpo.Put("pessoa_id", clienteId);
  corpo.Put("data_quitacao_inicio", DataCorpo(inicio));
  LimiteDoConsumidor(corpo, clienteId);
  return corpo;
}

// Unlike the history and receipts bodies, this one sets no length for the walk-in consumer.
TJsonObject CorpoValesCredito(int64_t clienteId, bool todosStatus, TDateTime inicio) {
  TJsonObject corpo;
  corpo.Put("pessoa_id", clienteId);
  corpo.Put("emissao_inicial", DataCorpo(inicio));
  TJsonArray status = corpo.A("status");
  status.Add("P");
  if (todosStatus) {
    status.Add("B");
    status.Add("U");
  }
  return corpo;
}

bool ListarHistoricoVendas(TJsonArray& lista, const std::string& produto, int64_t clienteId, bool somenteFiscal,
                           const std::string& empresaId, TDateTime inicio) {
  return Listar(lista, 4, "vendas", "historico",
                CorpoHistoricoVendas(produto, clienteId, somenteFiscal, empresaId, inicio), kFalhaHistoricoVendas);
}

bool ListarHistoricoOrcamentos(TJsonArray& lista, const std::string& produto, int64_t clienteId, TDateTime inicio) {
  return Listar(lista, 4, "vendas", "historico", CorpoHistoricoOrcamentos(produto, clienteId, inicio),
                kFalhaHistoricoOrcamentos);
}

bool ListarRecebimentosLiquidados(TJsonArray& lista, int64_t clienteId, TDateTime inicio) {
  if (!Listar(lista, 3, "financeiro/receber", "liquidados", CorpoRecebimentosLiquidados(clienteId, inicio),
              kFalhaLiquidados))
    return false;
  // Done before the caller sees the rows, so that both date columns hold a date with a time.
  CompletarHorasLiquidados(lista);
  return true;
}

bool ListarValesCredito(TJsonArray& lista, int64_t clienteId, bool todosStatus, TDateTime inicio) {
  return Listar(lista, 3, "financeiro/vale_credito", "listar", CorpoValesCredito(clienteId, todosStatus, inicio),
                kFalhaValesCredito);
}

void CompletarHorasLiquidados(TJsonArray& linhas) {
  for (int i = 0; i < linhas.Count(); ++i) {
    TJsonValor v = linhas.Item(i);
    if (!v.IsObject()) continue;
    TJsonObject l = v.AsObject();
    for (const char* chave : {"vencimento", "pagamento"}) {
      TJsonValor data = l.Ler(chave);
      // A completed value has 19 characters and no longer passes SomenteData, so a second run over
      // the same rows changes nothing.
      if (data.IsString() && SomenteData(Trim(data.AsString()))) l.Put(chave, Trim(data.AsString()) + " 00:00:00");
    }
  }
}

std::string FormatarDataHoraHistorico(const std::string& texto) {
  std::string t = Trim(texto);
  if (t.size() < 10) return "";
  // The server separates date and time with a blank; the ISO parser is given a "T" instead.
  if (t.size() > 10 && t[10] == ' ') t[10] = 'T';
  TDateTime d;
  if (!TryISO8601ParaData(t, d)) return "";
  // A zone means an instant (UTC or an offset); without one the text is
  // the store's own clock.
  const std::string hora = t.size() > 19 ? t.substr(19) : "";
  // The date and time up to the seconds take 19 characters, so only the tail is searched and the
  // dashes of the date are not mistaken for an offset. "2024-03-01T12:00:00-03:00" leaves "-03:00"
  // and is converted; "2024-03-01 12:00:00" leaves nothing and is shown as it stands.
  if (hora.find_first_of("Z+-") != std::string::npos) d = ConverterUTCParaLocal(d);
  return FormatDateTime(TSessao::GetFormatoDataHora(), d);
}

// The 0 of an unreadable code fails the test for a registered customer, so it gets the same tabs
// as the walk-in consumer.
int64_t ClienteDoCodigo(const std::string& codigo) { return StrToIntDef(Trim(codigo), 0); }

TDateTime InicioHistorico(const std::string& codigo, TDateTime agora) {
  // A TDateTime counts days: 31 March 15:00 minus 30 is 1 March 15:00. The time of day is lost
  // later, when DataCorpo writes the date alone.
  return Trim(codigo) == "1" ? DateOf(agora) : agora - 30;
}

bool AbaHistoricoVisivel(TAbaHistorico aba, int64_t clienteId) {
  switch (aba) {
    case TAbaHistorico::Vendas:
    case TAbaHistorico::Devolucoes:
    case TAbaHistorico::Orcamentos:
      return true;
    // A tab added to the enum without a case here is hidden from the walk-in consumer.
    default:
      return clienteId > kConsumidor;
  }
}

Currency SomarHistorico(const TJsonArray& linhas, const char* campo) {
  Currency soma = 0;
  for (int i = 0; i < linhas.Count(); ++i) {
    TJsonValor v = linhas.Item(i);
    // Converting each value first keeps binary fractions from piling up: ten rows of 0.10 give
    // exactly 1.00. Rows that are not objects are skipped.
    if (v.IsObject()) soma += ParaCurrency(v.AsObject().Ler(campo).AsNumber());
  }
  return soma;
}

std::string TextoTotalHistorico(const std::string& rotulo, Currency valor) {
  return rotulo + FormatFloat(Sessao->GetMascaraTotalizador(true), CurrencyParaDouble(valor));
}

// Call it once per fetched list: it replaces the letters it tests, so a second pass would find
// "Utilizado" where it looks for "U" and return zero totals.
TTotaisVales TotalizarVales(TJsonArray& linhas) {
  TTotaisVales t;
  for (int i = 0; i < linhas.Count(); ++i) {
    TJsonValor v = linhas.Item(i);
    if (!v.IsObject()) continue;
    TJsonObject l = v.AsObject();
    const std::string status = l.Ler("status").AsString();
    const Currency valor = ParaCurrency(l.Ler("valor").AsNumber());
    if (status == "U") {
      l.Put("status", "Utilizado");
      t.Utilizado += valor;
    } else if (status == "P") {
      l.Put("status", "Disponivel");
      t.Disponivel += valor;
    } else if (status == "B") {
      l.Put("status", "Bloqueado");
      t.Bloqueado += valor;
    }
  }
  return t;
}

TTotaisPendencias TotalizarPendencias(const std::vector<TPendencia>& linhas, TDateTime hoje) {
  TTotaisPendencias t;
  const TDateTime dia = DateOf(hoje);
  for (const TPendencia& p : linhas) {
    const Currency valor = ParaCurrency(p.valor_pagar);
    // Whole days are compared, so an instalment due today at 08:00 is still Vencer at 17:00. The
    // first test also keeps an absent date from being dereferenced.
    if (p.vencimento && DateOf(*p.vencimento) < dia)
      t.Vencido += valor;
    else
      t.Vencer += valor;
  }
  return t;
}

bool VendaNFC(const std::string& abreviacao) { return SameText(Trim(abreviacao), "NFC"); }

// Must agree with DecidirReimpressao: in the cases where this returns false, that function does
// not look at escolhido.
bool PrecisaEscolherModelo(bool direta, const std::string& modelo, bool nfc) {
  if (direta) return modelo != "cupom";
  return !nfc;
}

// The answer 0 depends on the mode. In direct printing with a model other than "cupom" it means
// Layout, and nfc is ignored; otherwise, on a row that is not NFC, 0 gives CupomDav, 5 gives
// Layout and -1 gives Nada.
TReimpressao DecidirReimpressao(bool direta, const std::string& modelo, bool nfc, int64_t escolhido) {
  if (direta) {
    if (modelo != "cupom") return escolhido >= 0 ? TReimpressao::Layout : TReimpressao::Nada;
    return nfc ? TReimpressao::NFCe : TReimpressao::CupomDav;
  }
  if (nfc) return TReimpressao::NFCe;
  if (escolhido == 0) return TReimpressao::CupomDav;
  return escolhido > 0 ? TReimpressao::Layout : TReimpressao::Nada;
}

bool ReimprimirHistorico(int64_t vendaId, bool nfc, const std::function<void(const std::function<void()>&)>& remoto) {
  std::optional<TJsonObject> venda = BuscarVendaReport(vendaId, remoto);
  if (!venda) return false;
  // EAbortar ends the reprint quietly with false; other exceptions are shown in an error box
  // before the same result.
  try {
    const bool direta = Sessao->GetImpressaoDireta();
    const std::string modelo = Sessao->GetModeloImpressao();
    // Declared outside the branch because the Layout case passes the whole answer on to
    // ImprimirDav, not just its modelo.
    TJsonObject escolha;
    int64_t escolhido = -1;
    if (PrecisaEscolherModelo(direta, modelo, nfc)) {
      escolha = Sessao->EscolherModeloImpressao();
      // An answer without modelo means the chooser was cancelled and keeps the -1 that leads to
      // Nada.
      escolhido = escolha.Ler("modelo").IsNull() ? -1 : escolha.Ler("modelo").AsInteger();
    }
    switch (DecidirReimpressao(direta, modelo, nfc, escolhido)) {
      case TReimpressao::CupomDav:
        ImprimirCupomDav(*venda);
        return true;
      case TReimpressao::NFCe:
        return Sessao->ImprimirNFCe(*venda, nullptr);
      case TReimpressao::Layout:
        return Sessao->ImprimirDav(*venda, escolha);
      case TReimpressao::Nada:
        return false;
    }
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
  return false;
}

// Prints one fixed text from the sale's report, so neither the model chooser nor
// DecidirReimpressao takes part.
bool ImprimirValePresente(int64_t vendaId, const std::function<void(const std::function<void()>&)>& remoto) {
  std::optional<TJsonObject> venda = BuscarVendaReport(vendaId, remoto);
  if (!venda) return false;
  try {
    std::string texto;
    MontarComprovanteTroca(*venda, texto);
    Sessao->ImprimirTexto(texto, "Comprovante Troca", true, false, true);
    return true;
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
  return false;
}

std::optional<TJsonObject> BuscarDadosCarne(int64_t vendaId) {
  TRespostaServidor r = AguardarServidor([vendaId] {
    TRequisicao req;
    // As in Postar, a failure to get the address or token is turned into a failed reply inside the
    // work itself.
    try {
      req.UrlBase = GetURLBase(3);
      req.Token = ObterTokenJWT();
    } catch (const std::exception& e) {
      return TRespostaServidor{false, e.what(), {}};
    }
    req.Endpoint = "financeiro/carne";
    req.Complemento = std::to_string(vendaId);
    req.Metodo = "get";
    return ExecutarRequisicao(req);
  });
  if (!r.Ok) {
    dialogos().Erro(r.Mensagem(r.Texto));
    return std::nullopt;
  }
  return r.Retorno;
}

namespace {

bool VisualizarDadosCarne(int64_t vendaId, const std::function<bool(const TJsonObject&)>& relatorio) {
  // Tested before the request, so nothing is fetched when the session has no viewer to show it.
  if (!relatorio) return false;
  std::optional<TJsonObject> dados = BuscarDadosCarne(vendaId);
  if (!dados) return false;
  try {
    return relatorio(*dados);
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
  return false;
}

}  // namespace

bool VisualizarCarneHistorico(int64_t vendaId) { return VisualizarDadosCarne(vendaId, GanchosSessao().VisualizarCarne); }

bool VisualizarPromissoriasHistorico(int64_t vendaId) {
  return VisualizarDadosCarne(vendaId, GanchosSessao().VisualizarPromissorias);
}

TChecagemNFCe ChecarGerarNFCe(bool semLinha, const std::string& abreviacao, bool docfiscal) {
  // An empty list gets the same answer as a row that is not a DAV; docfiscal matters only for a
  // DAV row.
  if (semLinha || LowerCase(Trim(abreviacao)) != "dav") return TChecagemNFCe::JaFiscal;
  if (docfiscal) return TChecagemNFCe::JaGerado;
  return TChecagemNFCe::Seguir;
}

std::string GerarNFCeHistorico(int64_t vendaId, const std::function<void(const std::function<void()>&)>& remoto) {
  std::optional<TJsonObject> relatorio = BuscarVendaReport(vendaId, remoto);
  if (!relatorio) return "";
  TJsonObject venda = relatorio->Clonar();
  {
    // The block closes off the connection object's life before the CPF question, so it is not held
    // while the user answers or the conversion runs.
    TConexao c;
    c.Query.Reiniciar();
    c.Query.SQL.Add("select * from parametros_certificado ");
    c.Query.Open();
    venda.Put("certificado", c.RegistroAtualJson());
  }
  if (dialogos().Perguntar("CPF na Nota?")) SolicitarCPFNota(venda);
  const std::string status = ConverterVendaFiscal(venda, 0, 2, venda, Remoto(remoto));
  // The certificate was added for the conversion and is taken out before the record goes on to
  // MarcarVendaConvertida.
  venda.Delete("certificado");
  // The server hears of the conversion only when the NFC-e holds.
  if (status == "autorizada") MarcarVendaConvertida(venda, vendaId, Remoto(remoto));
  return status;
}

bool CopiarHistorico(int64_t vendaId, const std::function<void(const std::function<void()>&)>& remoto) {
  {
    // RetornoId is shared session state. It is cleared so that an earlier choice cannot pass for
    // this one, and the lock is released before the modal window opens.
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId.clear();
  }
  if (!dialogos().AbrirModal("Tf_tipoDocumento", {})) return false;
  // A window closed without a choice leaves the text empty, which reads as 0 and stops the copy
  // below.
  const int64_t tipo = StrToIntDef(Sessao->Ler(Sessao->RetornoId), 0);
  if (tipo < 1) return false;
  return ImportarVendaServidor(static_cast<int>(tipo), vendaId, false, false, Remoto(remoto));
}

bool ConverterOrcamento(int64_t vendaId, bool ganho, const std::function<void(const std::function<void()>&)>& remoto) {
  // Checked before anything is requested, so a budget already won is not imported again.
  if (ganho) {
    dialogos().Aviso(kOrcamentoConvertido);
    return false;
  }
  return ImportarVendaServidor(3, vendaId, true, false, Remoto(remoto));
}
