/*
 * Carries a sale's fiscal document from configuration to the tax authority's answer, with the
 * sale's JSON as the shared state. LoadConf gathers the company's data, security code and
 * certificate into a TEmissaoNFe; GerarDocumentoFiscal uses it to put the key and the base64 XML
 * into the sale. EnviarDocumentoFiscal reads that XML back, so generation must come first, then
 * writes the outcome to the sale. Network work is handed to a TExecutarRemotoNFe, when there is
 * one, while messages are shown outside it.
 */
#include "controller.nfe.h"

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "dialogos.h"
#include "formatacao.h"
#include "funcoes.h"
#include "model.fiscal.h"
#include "model.nfe.h"
#include "model.request.http.h"
#include "model.utilitarios.h"
#include "nfe.h"
#include "nfe.xml.h"
#include "relogio.h"
#include "talmera_pdv.sessao.h"
#include "zub.conexao.h"

namespace fs = std::filesystem;

const char* const MSG_TELEFONE_EMITENTE = "Telefone Emissor/Emitente Inferior a 08 Digitos";
const char* const MSG_TOKEN_NFC = "token NFC não informado";
const char* const MSG_UPLOAD_CERTIFICADO = "Faça Upload do certificado primeiro";
const char* const MSG_CERTIFICADO_AUSENTE = "Certificado não encontrado";
const char* const MSG_CERTIFICADO_VENCIDO = "Certificado Vencido";
const char* const MSG_FALHA_ENVIO = "Falha ao enviar ao sefaz(critico)";

namespace {

const char* const MSG_DENEGADO =
    "Documento Denegado possiveis causas:  I.E : Suspensa, Cancelada, Baixada ou em processo de baixa";
const char* const MSG_PARALISADO_CURTO = "Sefaz paralisado momentaneamente(curto prazo)";
const char* const MSG_PARALISADO = "Sefaz Serviço Paralisado sem Previsão";

// Without a remoto the work runs in place. The callers' lambdas capture locals by reference and
// the results are read on the next line, so a remoto must have finished the work before it
// returns.
void Executar(const TExecutarRemotoNFe& remoto, const std::function<void()>& trabalho) {
  if (remoto)
    remoto(trabalho);
  else
    trabalho();
}

std::string Texto(TJsonObject o, const char* chave) { return Trim(o.Ler(chave).AsString()); }

// Gives an empty object when the field is absent or of another type; that one is not attached to
// venda, so what is put into it does not reach the sale.
TJsonObject Objeto(TJsonObject venda, const char* chave) {
  return venda.Ler(chave).IsObject() ? venda.O(chave) : TJsonObject();
}

// The program's folder with a closing separator.
std::string Pasta(const std::string& nome) {
  fs::path p = fs::path(PastaExecutavel()) / nome;
  return p.string() + "/";
}

// nfe/, schemas/NFe/ and certificados/ (the last one owner-only: it holds
// the company's key).
void CriarPastas() {
  // With an error_code these calls do not throw; a folder that could not be made shows up later,
  // when a file in it is missing.
  std::error_code ec;
  for (const char* nome : {"nfe", "schemas/NFe", "certificados"}) fs::create_directories(Pasta(nome), ec);
  fs::permissions(Pasta("certificados"), fs::perms::owner_all, fs::perm_options::replace, ec);
}

// The NFC-e's security code of the sale's company ("" when it has none).
nfe::TCSC CodigoSeguranca(int64_t empresaId) {
  TConexao c;
  c.Query.SQL.Add("select nfc_token, nfc_idtoken")
      .Add("from empresa e")
      .Add("  inner join parametros_fiscal pf on pf.id = e.parametros_fiscal_id")
      .Add("where e.id = :empresa");
  c.Query.ParamByName(":empresa") = empresaId;
  c.Query.Open();
  if (c.Query.IsEmpty()) return {};
  // The id goes first and the token second, the reverse of the order in the query.
  return {Trim(c.Query.FieldByName("nfc_idtoken").AsString()), Trim(c.Query.FieldByName("nfc_token").AsString())};
}

// The name looked up by the certificate's arquivo_id, kept in the local
// parametros_certificado so that the next emission needs no request.
void GuardarNomeCertificado(int64_t arquivoId, const std::string& nome) {
  TConexao c;
  c.Query_exec.SQL.Add("update parametros_certificado set file_name = :nome where arquivo_id = :id");
  c.Query_exec.ParamByName(":nome") = nome;
  c.Query_exec.ParamByName(":id") = arquivoId;
  c.Query_exec.ExecSQL();
}

void ProtegerArquivo(const std::string& arquivo) { ::chmod(arquivo.c_str(), S_IRUSR | S_IWUSR); }

// The certificate's file, looked up and fetched when needed; "" after a
// message was shown.
std::string ArquivoCertificado(TJsonObject certificado, const TExecutarRemotoNFe& remoto) {
  int64_t arquivoId = certificado.Ler("arquivo_id").AsInteger();
  // The server is asked for the name just when the certificate has none; the answer goes into the
  // sale's certificate and the local table.
  if (Texto(certificado, "file_name").empty() && arquivoId > 0) {
    TJsonObject pedido;
    pedido.Put("arquivo_id", arquivoId);
    std::string falha;
    bool achou = false;
    Executar(remoto, [&] { achou = BuscarArquivoCertificado(pedido, &falha); });
    if (achou) {
      TJsonObject arquivo = pedido.O("arquivo");
      certificado.Put("file_name", arquivo.S("file_name"));
      certificado.Put("url", arquivo.S("url"));
      GuardarNomeCertificado(arquivoId, arquivo.S("file_name"));
    } else if (!falha.empty()) {
      dialogos().Erro(falha);
    }
  }
  std::string nome = Texto(certificado, "file_name");
  if (nome.empty()) MostrarErroAbortar(MSG_UPLOAD_CERTIFICADO);
  // The name is about to be joined to the folder's path and used for the download, so it is
  // checked before either.
  if (!NomeArquivoSimples(nome)) MostrarErroAbortar(MSG_CERTIFICADO_AUSENTE);
  const std::string pasta = Pasta("certificados"), arquivo = pasta + nome;
  std::error_code ec;
  if (!fs::exists(arquivo, ec)) {
    std::string url, falha;
    // The download's result is not looked at here: the existence of the file afterwards decides
    // whether it worked.
    Executar(remoto, [&] {
      url = TSessao::ConsultarUrlCertificado(falha);
      if (!url.empty()) BaixarArquivo(url, nome, pasta);
    });
    if (!falha.empty()) dialogos().Erro(falha);
    certificado.Put("url", url);
    if (fs::exists(arquivo, ec)) ProtegerArquivo(arquivo);
  }
  if (!fs::exists(arquivo, ec)) MostrarErroAbortar(MSG_CERTIFICADO_AUSENTE);
  TDateTime vencimento = 0;
  // An expired certificate brings up a message but does not stop the emission; an expiry that
  // cannot be read is not compared.
  if (TryISO8601ParaData(Texto(certificado, "vencimento"), vencimento) && vencimento < NowUTC())
    dialogos().Erro(MSG_CERTIFICADO_VENCIDO);
  return arquivo;
}

void Configurar(TEmissaoNFe& e, TJsonObject venda, const TExecutarRemotoNFe& remoto) {
  TJsonObject empresa = Objeto(venda, "empresa");
  if (Texto(empresa, "telefone").size() < 8) MostrarErroAbortar(MSG_TELEFONE_EMITENTE);
  CriarPastas();
  // Anything but "55" is treated as 65.
  e.modelo = Texto(venda, "modelo") == "55" ? 55 : 65;
  // Starts from a fresh configuration, so a TEmissaoNFe used before does not bring along the
  // security code or addresses of another sale.
  e.conf = TConfNFe();
  e.conf.tpAmb = AmbienteNFe();
  // Just model 65 needs the security code and the QR code and consultation addresses; a missing
  // half of the code stops it before the certificate is fetched.
  if (e.modelo == 65) {
    e.conf.csc = CodigoSeguranca(venda.Ler("empresa_id").AsInteger());
    if (e.conf.csc.id.empty() || e.conf.csc.token.empty()) MostrarErroAbortar(MSG_TOKEN_NFC);
    e.conf.urlQRCode = UrlQRCodeNFCe(e.conf.tpAmb);
    e.conf.urlConsulta = UrlConsultaNFCe(e.conf.tpAmb);
  }
  TJsonObject certificado = Objeto(venda, "certificado");
  e.conf.arquivoPfx = ArquivoCertificado(certificado, remoto);
  e.conf.senhaPfx = certificado.Ler("senha").AsString();
  // A state that gives no code leaves the default cUF of a new TConfigEnvio.
  int cUF = CodigoUF(Texto(empresa, "uf"));
  e.envio = ConfiguracaoEnvioNFe(e.conf.tpAmb, cUF > 0 ? cUF : nfe::TConfigEnvio().cUF, e.conf.arquivoPfx,
                                 e.conf.senhaPfx);
  // Lets the sending code ask whether the request has been cancelled.
  e.envio.parar = [] { return RequisicaoCancelada(); };
}

// The signed document's text of the sale's xml ("" when it has none).
std::string XmlDaVenda(TJsonObject venda) {
  std::string xml;
  if (!DecodificarBase64(Texto(venda, "xml"), xml)) return "";
  return xml;
}

std::string TagDoDocumento(const std::string& xml, const char* caminho) {
  nfe::xml::TDoc doc = nfe::xml::Ler(xml);
  if (!doc) return "";
  nfe::xml::TBusca busca(doc.get());
  return busca.TextoDe(caminho);
}

// An NF-e's own checks before it is sent; the lines of every problem.
std::vector<std::string> ConferirNFe(const std::string& xml) {
  // The totals are checked even when the schema check fails, so the user sees all the problems in
  // one message.
  std::vector<std::string> erros =
      nfe::ValidarEsquema(xml, (fs::path(Pasta("schemas/NFe")) / "nfe_v4.00.xsd").string());
  for (const std::string& linha : nfe::ValidarTotais(xml)) erros.push_back(linha);
  return erros;
}

std::string Juntar(const std::vector<std::string>& linhas) {
  std::string r;
  for (const std::string& l : linhas) r += (r.empty() ? "" : "\n") + l;
  return r;
}

}  // namespace

bool LoadConf(TEmissaoNFe& emissao, TJsonObject venda, const TExecutarRemotoNFe& remoto) {
  // On false, emissao may be partly filled and must not be used. Exceptions other than EAbortar go
  // on to the caller.
  try {
    Configurar(emissao, venda, remoto);
    return true;
  } catch (const EAbortar&) {
    return false;
  }
}

bool GerarDocumentoFiscal(TJsonObject venda, const TEmissaoNFe& emissao) {
  // This field uses 1 for the NF-e and 2 for the NFC-e, unlike the sale's "modelo", which
  // Configurar compares with "55".
  int64_t modelo = venda.Ler("modeloDocumento").AsInteger();
  if (modelo != 1 && modelo != 2) return false;
  try {
    // The sale is written to after generation has succeeded, so a failure leaves its earlier key
    // and XML alone. EAbortar ends in false without a further message.
    TDocumentoFiscal d = modelo == 1 ? GerarNFe(emissao.conf, venda) : GerarNFCe(emissao.conf, venda);
    venda.Put("chave_nfe", d.chave);
    venda.Put("xml", CodificarBase64(d.xml));
    return true;
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
  return false;
}

bool GerarDocumentoFiscal(TJsonObject venda, TEmissaoNFe& emissao, const TExecutarRemotoNFe& remoto) {
  return LoadConf(emissao, venda, remoto) && GerarDocumentoFiscal(venda, emissao);
}

std::string EnviarDocumentoFiscal(TJsonObject venda, int usuarioId, const TEmissaoNFe* emissao,
                                  const TExecutarRemotoNFe& remoto) {
  // Declared outside the if because emissao may point to it until the end of the function.
  TEmissaoNFe propria;
  if (!emissao) {
    if (!LoadConf(propria, venda, remoto)) return "";
    emissao = &propria;
  }
  const std::string xml = XmlDaVenda(venda);
  // An empty result means that no outcome was recorded: no configuration, no XML, failed checks or
  // a paused service. Otherwise it is "autorizada", "denegada" or "salva", the last for a refusal
  // or a failed sending.
  if (xml.empty()) return "";
  if (emissao->modelo == 55) {
    std::vector<std::string> erros = ConferirNFe(xml);
    if (!erros.empty()) {
      dialogos().Erro(Juntar(erros));
      return "";
    }
  }
  TJsonObject log;
  log.Put("venda_id", venda.Ler("hibrido_id").AsString());
  log.Put("usuario_id", usuarioId);
  log.Put("empresa_id", venda.Ler("empresa_id"));
  log.Put("datacriacao", AgoraISO8601UTC());
  // Assumed true here and turned to false in the failure branch.
  log.Put("susesso", true);

  // A copy, because the addresses depend on the emission type written in this document's own XML
  // (1 when it has none) and emissao is const.
  nfe::TConfigEnvio envio = emissao->envio;
  EnderecosContingencia(envio, static_cast<int>(StrToIntDef(TagDoDocumento(xml, "//n:ide/n:tpEmis"), 1)));
  nfe::TRetornoSefaz r;
  std::string falha;
  Executar(remoto, [&] {
    // Caught inside the work, so that no exception has to cross remoto; the text comes back in
    // falha.
    try {
      r = nfe::AutorizarNFe(envio, xml, venda.Ler("documento").AsInteger());
    } catch (const std::exception& e) {
      falha = e.what();
    }
  });

  // The protocol's code is about the document and the outer one about the batch, so the protocol
  // wins when present: batch 104 with protocol 100 counts as 100. Without a protocol, an outer 108
  // is what gets tested.
  const int cStat = r.cStatProt ? r.cStatProt : r.cStat;
  const std::string motivo = r.cStatProt ? r.xMotivoProt : r.xMotivo;
  // A paused service is no verdict on the document, so the sale stays untouched and can be sent
  // again.
  if (falha.empty() && (cStat == 108 || cStat == 109)) {
    dialogos().Erro(cStat == 108 ? MSG_PARALISADO_CURTO : MSG_PARALISADO);
    return "";
  }
  std::string status = "salva";
  // 100 and 150 authorise the document; 110 and 301 to 303 deny it. Both are final answers and
  // store the XML joined with its protocol; other codes and exceptions fall to the else branch and
  // leave the status "salva".
  if (falha.empty() && (cStat == 100 || cStat == 150 || cStat == 110 || (cStat >= 301 && cStat <= 303))) {
    status = cStat == 100 || cStat == 150 ? "autorizada" : "denegada";
    // An answer without a key keeps the one that GerarDocumentoFiscal stored.
    venda.Put("chave_nfe", r.chNFe.empty() ? Texto(venda, "chave_nfe") : r.chNFe);
    venda.Put("xml", CodificarBase64(nfe::MontarNFeProc(xml, r.protNFe)));
    venda.Put("status", status);
    if (status == "denegada") {
      dialogos().Erro(MSG_DENEGADO);
      return status;
    }
    log.Put("resumo", "Documento Autorizado");
    log.Put("resultado", "Documento Autorizado com sucesso");
  } else {
    std::string razao = falha.empty() ? std::to_string(cStat) + " - " + motivo : falha;
    log.Put("susesso", false);
    log.Put("resumo", MSG_FALHA_ENVIO);
    log.Put("resultado", razao);
    venda.Put("status", status);
    dialogos().Erro("Documento fiscal não autorizado: " + razao);
  }
  // Reached by authorised documents and by failures; the denied and paused cases have returned
  // before it.
  venda.Put("sefaz", log);
  return status;
}
