/*
 * Covers the application's start: the terminal's first synchronisation, the operator's login
 * against the local usuarios table, the version question to the server, the support files and the
 * background picture. Within TClassLogin, PrimeiraSincronizacaoPendente loads the TokenRemoto by
 * which ConcluirPrimeiraSincronizacao later finds its row, so both must run on the same object in
 * that order. Login results go into the shared Sessao under its lock. Failed downloads are written
 * to the log and open no dialog, while login failures are shown to the operator.
 */
#include "model.login.h"

#include <openssl/crypto.h>
#include <zip.h>

#include <filesystem>
#include <memory>

#include "arquivozip.h"
#include "dialogos.h"
#include "formatacao.h"
#include "funcoes.h"
#include "model.atualizacao.h"
#include "model.request.http.h"
#include "sqlquery.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "zub.conexao.h"

namespace fs = std::filesystem;

const char* const kMensagemSemToken =
    "Este terminal não tem o token do PDV. Informe o token_remoto na seção [pdv] do conf.ini "
    "(ou cadastre o terminal) e abra a aplicação novamente.";

namespace {

// Equal length and equal bytes, in a time that does not depend on where
// the texts differ.
bool IguaisTempoConstante(const std::string& a, const std::string& b) {
  // CRYPTO_memcmp reads a.size() bytes from both texts, so a shorter b would be read past its end
  // without this test.
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

// ------------------------------------------------------------ TClassLogin

bool TClassLogin::PrimeiraSincronizacaoPendente() {
  TConexao c;
  TSQLQuery& q = c.Query;
  q.Close();
  q.SQL.Clear();
  q.SQL.Add("select * from zub_pdv ");
  q.Open();
  // With no row the token is cleared and the synchronisation counts as pending, as it does for a
  // primeira_sinc other than "N".
  TokenRemoto = q.IsEmpty() ? "" : Trim(q.FieldByName("token_remoto").AsString());
  return q.IsEmpty() || q.FieldByName("primeira_sinc").AsString() != "N";
}

void TClassLogin::ConcluirPrimeiraSincronizacao(bool confirmada) {
  // Unconfirmed, the row keeps its mark and the synchronisation is still pending at the next
  // check.
  if (!confirmada) return;
  TConexao c;
  TSQLQuery& q = c.Query_exec;
  q.Close();
  q.SQL.Clear();
  // Compared trimmed on both sides, as it was read: a token stored with
  // blanks around it is still the same row.
  q.SQL.Add("update zub_pdv set primeira_sinc = 'N' ");
  q.SQL.Add("where trim(token_remoto) = :token_remoto");
  q.ParamByName(":token_remoto") = Trim(TokenRemoto);
  q.ExecSQL();
}

bool TClassLogin::Logar() {
  TConexao c;
  // Tested first because the select below cannot run without the table; the operator sees the same
  // message as for an unknown name.
  if (!c.TabelaExiste("usuarios")) {
    dialogos().Erro("Usuario não encontrado");
    return false;
  }
  TSQLQuery& q = c.Query;
  q.Close();
  q.SQL.Clear();
  q.SQL.Add("select * from usuarios where trim(lower(usuario)) = :usuario");
  q.ParamByName(":usuario") = LowerCase(Trim(Usuario));
  q.Open();
  if (q.IsEmpty()) {
    dialogos().Erro("Usuario não encontrado");
    return false;
  }
  {
    // The lock covers just these two writes and is released before a dialog can open, so other
    // threads do not wait on the operator.
    std::lock_guard l(Sessao->Trava());
    Sessao->UsuarioId = static_cast<int>(q.FieldByName("id").AsInteger());
    Sessao->NomeUsuario = q.FieldByName("nome_completo").AsString();
  }
  if (Trim(q.FieldByName("ativo").AsString()) == "false") {
    dialogos().Informacao("Usuario Inativo");
    return false;
  }
  if (!IguaisTempoConstante(MD5Texto(Senha), LowerCase(Trim(q.FieldByName("senha").AsString())))) {
    dialogos().Erro("Senha Invalida");
    return false;
  }
  return true;
}

void IniciarTentativaLogin(const std::string& usuario, const std::string& senha) {
  // The old token goes in the same locked step that changes the credentials, so a thread holding
  // this lock never sees the previous user's token beside the new name.
  std::lock_guard l(Sessao->Trava());
  Sessao->TokenJwt.clear();
  Sessao->Usuario = usuario;
  Sessao->Senha = senha;
}

bool TerminalIdentificado(const std::string& tokenRemoto) {
  // A token made of blanks counts as missing.
  if (!Trim(tokenRemoto).empty()) return true;
  dialogos().Erro(kMensagemSemToken);
  return false;
}

// ------------------------------------------------------------ version

bool ConsultarVersao(std::string& versaoServidor) {
  TRequisicao r;
  r.Metodo = "get";
  r.UrlBase = GetURLBase(5);
  r.Endpoint = "general/pdv/app/version";
  r.AdicionarHeader("app", "pdv");
  if (!r.Executar(true)) return false;
  // A reply without a version (unreadable, say) is no answer: nothing to compare.
  const std::string versao = Trim(r.Retorno.Ler("versao").AsString());
  if (versao.empty()) return false;
  // The caller's text is written only here; a failed request or a blank version leaves it as it
  // was.
  versaoServidor = versao;
  return true;
}

bool VerificarVersao(std::string& versao, const std::function<bool()>& atualizar,
                     const std::function<bool(std::string&)>& consultar) {
  std::string servidor;
  if (!consultar(servidor)) return false;
  // Plain text comparison with no notion of newer: "1.22.9" from the server against "1.22.10" here
  // still calls atualizar. False covers no answer, equal texts and an update not done, and in all
  // three versao is unchanged.
  if (servidor == versao) return false;
  if (!atualizar()) return false;
  // What the update installed, as its signature named it; the server's text
  // only said that something differs.
  versao = VersaoInstalada();
  return true;
}

// ------------------------------------------------------ support files

std::vector<TArquivoApoio> ArquivosApoioFaltando() {
  // File names are appended directly, so this path has to end with a separator.
  const std::string pasta = PastaExecutavel();
  std::error_code ec;
  fs::create_directories(pasta + "imagem", ec);
  const TArquivoApoio todos[] = {
      {"default.jpg", pasta + "imagem/default.jpg", false},
      {"talmera.bmp", pasta + "talmera.bmp", false},
      {"biblioteca.zip", pasta + "biblioteca.zip", true},
      {"schemas.zip", pasta + "schemas.zip", true},
      {"logos.zip", pasta + "logos.zip", true},
  };
  // An archive's presence marks its content as already unpacked. That is why BaixarArquivosApoio
  // deletes one it refuses or cannot extract: left in place, it would never enter this plan again.
  std::vector<TArquivoApoio> plano;
  for (const auto& a : todos)
    if (!fs::exists(a.Destino, ec)) plano.push_back(a);
  return plano;
}

namespace {

// What each support archive may write: the data files of its own folder,
// nothing else. No shared library, program or script can land in the
// program folder this way, nor a folder Qt would read plugins from.
struct TConteudoApoio {
  const char* arquivo;
  const char* pasta;
  std::vector<std::string> extensoes;
};

// The result points into a static table, so it stays valid for the extraction filter that captures
// it. An unknown name gives null, for which CaminhoPermitido refuses every path.
const TConteudoApoio* ConteudoApoio(const std::string& arquivo) {
  static const TConteudoApoio conteudos[] = {
      {"biblioteca.zip", "biblioteca", {"txt"}},
      {"schemas.zip", "schemas", {"xsd", "xml"}},
      {"logos.zip", "logos", {"png", "jpg", "jpeg", "bmp", "gif"}},
  };
  for (const auto& c : conteudos)
    if (SameText(arquivo, c.arquivo)) return &c;
  return nullptr;
}

// Trailing dots and blanks go, as a Windows folder would drop them.
std::string SemPontosFinais(std::string nome) {
  while (!nome.empty() && (nome.back() == '.' || nome.back() == ' ')) nome.pop_back();
  return LowerCase(nome);
}

// The entry's normalised path is a data file of the archive's own folder.
bool CaminhoPermitido(const TConteudoApoio* conteudo, const std::string& relativo) {
  if (!conteudo) return false;
  const size_t barra = relativo.find('/');
  // A file at the archive's root has no folder part and is refused. The first component must match
  // the folder, and deeper subfolders are accepted: "Logos/a/b.png" passes for logos.zip.
  if (barra == std::string::npos || SemPontosFinais(relativo.substr(0, barra)) != conteudo->pasta) return false;
  const std::string nome = SemPontosFinais(relativo.substr(relativo.rfind('/') + 1));
  // Only the text after the last dot counts: "a.png.exe" gives "exe" and is refused for logos.zip,
  // while "Foto.PNG." is first reduced to "foto.png" and accepted.
  const size_t ponto = nome.rfind('.');
  if (ponto == std::string::npos) return false;
  for (const auto& e : conteudo->extensoes)
    if (nome.compare(ponto + 1, std::string::npos, e) == 0) return true;
  return false;
}

}  // namespace

std::vector<std::string> EntradasProibidas(const std::string& arquivoZip, const std::string& nomeApoio) {
  const TConteudoApoio* conteudo = ConteudoApoio(nomeApoio);
  std::vector<std::string> proibidas;
  int erro = 0;
  std::unique_ptr<zip_t, decltype(&zip_discard)> z(zip_open(arquivoZip.c_str(), ZIP_RDONLY, &erro), zip_discard);
  // An archive that cannot be opened is reported as its own forbidden entry, since an empty list
  // would mean acceptance.
  if (!z) return {arquivoZip};
  zip_int64_t n = zip_get_num_entries(z.get(), 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* nome = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (!nome) {
      proibidas.push_back("(entrada ilegível)");
      continue;
    }
    std::string relativo;
    std::string s = nome;
    // A folder entry has no extension to test, so its path only has to normalise; a file must also
    // pass CaminhoPermitido.
    const bool ehPasta = !s.empty() && (s.back() == '/' || s.back() == '\\');
    if (!NormalizarEntradaZip(nome, relativo) || (!ehPasta && !CaminhoPermitido(conteudo, relativo)))
      proibidas.push_back(nome);
  }
  return proibidas;
}

void BaixarArquivosApoio(const std::vector<TArquivoApoio>& plano, const std::atomic<bool>* cancelar) {
  const std::string host = GetURLArquivos();
  if (host.empty()) return;
  for (const auto& a : plano) {
    // Checked between files; the same flag also goes to the download, to stop a transfer under
    // way.
    if (cancelar && cancelar->load()) return;
    TResultadoDownload r = BaixarParaArquivo(host + "/download/" + a.Nome, a.Destino, {}, cancelar, TLimite::Apoio);
    if (!r.Ok) {
      GravarLog("Falha ao baixar " + a.Nome + ": " + r.Erro);
      // One failed file does not hold back the rest of the plan.
      continue;
    }
    if (!a.Descompactar) continue;
    std::error_code ec;
    // The whole list of entries is examined before anything is unpacked, so a single forbidden one
    // rejects the archive.
    std::vector<std::string> proibidas = EntradasProibidas(a.Destino, a.Nome);
    if (!proibidas.empty()) {
      GravarLog("Arquivo " + a.Nome + " recusado: não é um arquivo de dados da sua pasta: " + proibidas.front());
      fs::remove(a.Destino, ec);  // fetched again at the next start
      continue;
    }
    TFiltroZip filtro;
    const TConteudoApoio* conteudo = ConteudoApoio(a.Nome);
    // The same rule, on the paths extraction writes.
    filtro.recusar = [conteudo](const std::string& relativo) { return !CaminhoPermitido(conteudo, relativo); };
    filtro.limiteBytes = static_cast<uint64_t>(LimiteBytes(TLimite::Apoio));
    std::string erro;
    if (!ExtrairZip(a.Destino, PastaExecutavel(), &erro, filtro)) {
      GravarLog("Falha ao descompactar " + a.Destino + ": " + erro);
      fs::remove(a.Destino, ec);  // fetched again at the next start
    }
  }
}

bool BaixarImagemFundo(const std::atomic<bool>* cancelar) {
  const std::string host = GetURLArquivos();
  const std::string pasta = PastaExecutavel();
  std::error_code ec;
  // The current picture is set aside only when there is one. If an earlier run ended before bg.png
  // was back, oldbg.png is the last copy, and removing it unconditionally would lose it.
  if (fs::exists(pasta + "bg.png", ec)) {
    fs::remove(pasta + "oldbg.png", ec);
    fs::rename(pasta + "bg.png", pasta + "oldbg.png", ec);
  }
  TResultadoDownload r;
  // Without a host r keeps its default Ok = false, so the flow reaches the restore below with
  // nothing logged.
  if (!host.empty()) r = BaixarParaArquivo(host + "/download/bg.png", pasta + "bg.png", {}, cancelar, TLimite::Imagem);
  if (r.Ok) return true;
  if (!host.empty()) GravarLog("Falha ao baixar bg.png: " + r.Erro);
  // No new picture: the last one stays for the next start.
  if (!fs::exists(pasta + "bg.png", ec)) fs::copy_file(pasta + "oldbg.png", pasta + "bg.png", ec);
  // False means no new picture arrived; bg.png may still exist as a copy of the previous one.
  return false;
}

// -------------------------------------------------------- main window

bool PrincipalModal() { return LerConfIni("Form", "frmprincipal") == "false"; }

bool ValidarAberturaVenda() {
  try {
    return Sessao->ValidarCaixaOperador();
  } catch (const EAbortar&) {
    // An EAbortar counts as a refusal to open the sale; other exceptions pass on to the caller.
    return false;
  }
}
