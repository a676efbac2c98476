/*
 * Downloads files and texts over HTTP, checks a signed update and puts it in place of the
 * installed program. Both downloads go through Transferir, with a TTransferencia carrying the
 * destination, the size cap and the cancel state into curl's callbacks. InstalarAtualizacao reads
 * the downloaded file once, has VerificarAtualizacao check those bytes, writes them to a new file
 * and swaps it in with two renames, keeping the previous program under another name. The signed
 * version is then stored in the configuration, where VersaoInstalada finds it for the next
 * comparison.
 */
#include "model.atualizacao.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>


#include "formatacao.h"
#include "funcoes.h"
#include "model.request.http.h"
#include "resumo.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kIntervaloProgresso = std::chrono::milliseconds(100);

struct TLiberaCurl {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};

// Where the body goes, with what the progress callback needs.
struct TTransferencia {
  std::function<bool(const char*, size_t)> escrever;
  // Borrowed from the caller, like cancelar: both must live until Transferir returns.
  const std::function<void(const TProgressoDownload&)>* progresso = nullptr;
  const std::atomic<bool>* cancelar = nullptr;
  CURL* curl = nullptr;
  bool cancelado = false;
  bool falhaEscrita = false;
  // The largest body accepted, in bytes. The default 0 refuses any data, so it must be set before
  // Transferir.
  int64_t limite = 0;
  int64_t recebidos = 0;
  bool excedeu = false;
  // Starts at the clock's epoch, so the first report is not held back by the interval.
  std::chrono::steady_clock::time_point ultimo{};
};

long StatusAtual(CURL* c) {
  long codigo = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &codigo);
  return codigo;
}

size_t AoReceber(char* dados, size_t tamanho, size_t n, void* p) {
  auto* t = static_cast<TTransferencia*>(p);
  // The body of an error reply is never written where the file goes.
  long status = StatusAtual(t->curl);
  // curl ends a transfer when the callback returns another size than it was offered. Claiming the
  // whole block lets an error reply run to its end, so its status can be reported.
  if (status < 200 || status > 299) return tamanho * n;
  // Comparing with the room left avoids a sum that could overflow. With a limit of 1000 and 900
  // received, a block of 100 passes; one of 101 is refused whole, before any of it is written.
  if (static_cast<int64_t>(tamanho * n) > t->limite - t->recebidos) {
    t->excedeu = true;
    return 0;
  }
  t->recebidos += static_cast<int64_t>(tamanho * n);
  if (!t->escrever(dados, tamanho * n)) {
    t->falhaEscrita = true;
    return 0;
  }
  return tamanho * n;
}

TProgressoDownload Medir(CURL* c, curl_off_t total, curl_off_t baixados) {
  TProgressoDownload p;
  p.Baixados = baixados;
  p.Total = total;
  curl_off_t velocidade = 0, tempo = 0;
  curl_easy_getinfo(c, CURLINFO_SPEED_DOWNLOAD_T, &velocidade);
  curl_easy_getinfo(c, CURLINFO_TOTAL_TIME_T, &tempo);  // microseconds
  p.Velocidade = static_cast<double>(velocidade);
  // Whole seconds, rounded down: 2500000 microseconds give 2.
  p.Segundos = tempo / 1000000;
  return p;
}

int AoProgredir(void* p, curl_off_t total, curl_off_t baixados, curl_off_t, curl_off_t) {
  auto* t = static_cast<TTransferencia*>(p);
  // curl calls this also while no data arrives, so a cancel is noticed in a stalled transfer too.
  // A return other than 0 makes curl abort.
  if (RequisicaoCancelada(t->cancelar)) {
    t->cancelado = true;
    return 1;
  }
  if (t->progresso && *t->progresso && baixados > 0) {
    auto agora = std::chrono::steady_clock::now();
    // The end of the body is reported even inside the interval. total is 0 while the size is
    // unknown, and then only the interval counts.
    if (agora - t->ultimo >= kIntervaloProgresso || (total > 0 && baixados >= total)) {
      t->ultimo = agora;
      (*t->progresso)(Medir(t->curl, total, baixados));
    }
  }
  return 0;
}

TResultadoDownload Transferir(const std::string& url, TTransferencia& t) {
  TResultadoDownload r;
  IniciarCurl();
  std::unique_ptr<CURL, TLiberaCurl> h(curl_easy_init());
  if (!h) {
    r.Erro = "falha ao iniciar o cliente HTTP";
    return r;
  }
  CURL* c = h.get();
  t.curl = c;
  char erroCurl[CURL_ERROR_SIZE] = {0};
  PrepararConexaoCurl(c, url, erroCurl);
  AplicarLimitesCurl(c, TTipoRequisicao::Transferencia);
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, AoReceber);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, AoProgredir);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  // curl leaves the progress callback off by default; without this line AoProgredir would never
  // run.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

  CURLcode rc = ExecutarCurl(c, t.cancelar);
  r.Status = static_cast<int>(StatusAtual(c));
  r.Cancelado = t.cancelado || rc == CURLE_ABORTED_BY_CALLBACK;
  const bool sucesso = r.Status >= 200 && r.Status <= 299;
  curl_off_t baixados = 0;
  curl_easy_getinfo(c, CURLINFO_SIZE_DOWNLOAD_T, &baixados);
  // Tells that a 2xx reply arrived, even when the body broke off afterwards.
  r.Iniciou = sucesso;
  // Tested before rc, because stopping at the cap also makes curl report a write error, which
  // would hide the real reason.
  if (t.excedeu) {
    r.Erro = "arquivo acima do limite de " + std::to_string(t.limite) + " bytes";
    return r;
  }
  if (rc != CURLE_OK) {
    // The most exact reason comes first: our own write failure, then curl's detailed message if it
    // left one, then the general text of the code.
    r.Erro = t.falhaEscrita ? "falha ao gravar o arquivo" : (erroCurl[0] ? erroCurl : curl_easy_strerror(rc));
    return r;
  }
  if (!sucesso) {
    r.Erro = "status " + std::to_string(r.Status);
    return r;
  }
  // A closing report with the final figures, whatever the interval held back. When the server gave
  // no length, the bytes received stand as the total, so the download shows as complete.
  if (t.progresso && *t.progresso) {
    curl_off_t total = 0;
    curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    (*t.progresso)(Medir(c, total > 0 ? total : baixados, baixados));
  }
  r.Ok = true;
  return r;
}

// A temporary file beside the destination, so the final rename stays on one
// file system.
std::string CriarTemporario(const std::string& destino, int& fd) {
  std::string modelo = destino + ".parcial-XXXXXX";
  // mkstemp creates the file and writes its real name over the X's, so modelo then holds the path
  // to use.
  fd = mkstemp(modelo.data());
  return fd < 0 ? "" : modelo;
}

}  // namespace

// destino is touched only by the rename after a complete and flushed download. On a failure it
// keeps its earlier content and the temporary file is removed.
TResultadoDownload BaixarParaArquivo(const std::string& url, const std::string& destino,
                                     const std::function<void(const TProgressoDownload&)>& progresso,
                                     const std::atomic<bool>* cancelar, TLimite limite) {
  int fd = -1;
  std::string temporario = CriarTemporario(destino, fd);
  if (temporario.empty()) {
    TResultadoDownload r;
    r.Erro = "não foi possível criar o arquivo temporário de " + destino;
    return r;
  }
  FILE* f = fdopen(fd, "wb");
  if (!f) {
    // Without a FILE the descriptor still has to be closed here; after fdopen succeeds, fclose
    // does it.
    close(fd);
    unlink(temporario.c_str());
    TResultadoDownload r;
    r.Erro = "não foi possível abrir o arquivo temporário de " + destino;
    return r;
  }
  TTransferencia t;
  t.escrever = [f](const char* d, size_t n) { return std::fwrite(d, 1, n, f) == n; };
  t.progresso = &progresso;
  t.cancelar = cancelar;
  t.limite = LimiteBytes(limite);
  TResultadoDownload r = Transferir(url, t);
  // fsync does not see what is still in stdio's buffer, so fflush comes first. Both come before
  // the rename, so destino does not get its new name ahead of its data.
  bool gravado = std::fflush(f) == 0 && fsync(fileno(f)) == 0;
  // fclose stands on the left of && so that the file is closed even when the flush failed.
  gravado = std::fclose(f) == 0 && gravado;
  std::error_code ec;
  if (r.Ok && gravado) {
    fs::rename(temporario, destino, ec);
    if (!ec) return r;
    r.Erro = "não foi possível gravar " + destino + ": " + ec.message();
  } else if (r.Ok) {
    r.Erro = "falha ao gravar " + destino;
  }
  r.Ok = false;
  fs::remove(temporario, ec);
  return r;
}

TResultadoDownload BaixarTexto(const std::string& url, std::string& texto, const std::atomic<bool>* cancelar,
                               TLimite limite) {
  std::string corpo;
  TTransferencia t;
  t.escrever = [&corpo](const char* d, size_t n) {
    corpo.append(d, n);
    return true;
  };
  t.cancelar = cancelar;
  t.limite = LimiteBytes(limite);
  TResultadoDownload r = Transferir(url, t);
  // Assigned only on success, so a failed download leaves the caller's text as it was.
  if (r.Ok) texto = std::move(corpo);
  return r;
}

// The hours are not wrapped into days: 3725 seconds give 01:02:05. Negative seconds count as 0.
std::string FormatarProgresso(const TProgressoDownload& p) {
  int64_t s = p.Segundos < 0 ? 0 : p.Segundos;
  char tempo[32];
  std::snprintf(tempo, sizeof tempo, "%.2d:%.2d:%.2d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                static_cast<int>(s % 60));
  return FormatFloat("###,###,##0", static_cast<double>(p.Baixados) / 1024) + " / " +
         FormatFloat("###,###,##0", static_cast<double>(p.Total) / 1024) + " KB  -  " +
         FormatFloat("0.00 KB/s", p.Velocidade / 1024) + "  -  " + tempo;
}

// -------------------------------------------------------------- signature

bool LerManifestoAtualizacao(std::string_view texto, TManifestoAtualizacao& manifesto) {
  // Filled apart from the caller's manifesto, which changes only when both values are there.
  TManifestoAtualizacao m;
  size_t i = 0;
  while (i < texto.size()) {
    size_t f = texto.find('\n', i);
    if (f == std::string_view::npos) f = texto.size();
    std::string linha = Trim(std::string(texto.substr(i, f - i)));
    i = f + 1;
    // Split at the first '=', so the padding of a Base64 value survives: "assinatura=AbC==" gives
    // "AbC==". Lines without '=' and unknown keys are skipped, and a repeated key keeps its last
    // value.
    size_t igual = linha.find('=');
    if (igual == std::string::npos) continue;
    const std::string chave = Trim(linha.substr(0, igual)), valor = Trim(linha.substr(igual + 1));
    if (chave == "versao") m.Versao = valor;
    if (chave == "assinatura") m.Assinatura = valor;
  }
  if (m.Versao.empty() || m.Assinatura.empty()) return false;
  manifesto = m;
  return true;
}

// The signer must build exactly these bytes, final newline included. Signing version and hash
// together means that a signature holds for one version of one file only.
std::string TextoAssinadoAtualizacao(const std::string& versao, const std::string& sha256Hex) {
  return "pdv-atualizacao\n" + versao + "\n" + sha256Hex + "\n";
}

bool VerificarAssinatura(std::string_view dados, std::string_view assinaturaBase64,
                         std::string_view chavePublicaBase64) {
  std::string der, assinatura;
  if (!DecodificarBase64(chavePublicaBase64, der) || !DecodificarBase64(assinaturaBase64, assinatura)) return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> chave(d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size())),
                                                             EVP_PKEY_free);
  // The kind of signature is fixed here and not left to the key: a well-formed key of another type
  // is refused.
  if (!chave || EVP_PKEY_id(chave.get()) != EVP_PKEY_ED25519) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // No digest is named, since Ed25519 does its own hashing and takes the message in one call.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, chave.get()) != 1) return false;
  // Compared with 1, because an error may return a negative number, which would read as true.
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(assinatura.data()), assinatura.size(),
                          reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) == 1;
}

namespace {

bool PartesDaVersao(const std::string& v, std::vector<uint64_t>& partes) {
  partes.clear();
  std::string t = Trim(v);
  if (t.empty()) return false;
  size_t i = 0;
  // The <= lets a final dot produce an empty last part: "1.2." comes back with i at 4, its size,
  // and is refused, while "1.2" ends the loop with i at 4, past its size 3.
  while (i <= t.size()) {
    size_t f = t.find('.', i);
    if (f == std::string::npos) f = t.size();
    const std::string parte = t.substr(i, f - i);
    // Nine digits at most, so stoull cannot overflow and throw.
    if (parte.empty() || parte.size() > 9) return false;
    for (char c : parte)
      if (c < '0' || c > '9') return false;
    partes.push_back(std::stoull(parte));
    i = f + 1;
  }
  return true;
}

}  // namespace

bool CompararVersoes(const std::string& a, const std::string& b, int& resultado) {
  std::vector<uint64_t> pa, pb;
  if (!PartesDaVersao(a, pa) || !PartesDaVersao(b, pb)) return false;
  pa.resize(std::max(pa.size(), pb.size()), 0);
  pb.resize(pa.size(), 0);
  resultado = pa < pb ? -1 : pa > pb ? 1 : 0;
  return true;
}

// Stands for the installed version as long as the configuration holds none.
const char* const kVersaoPrograma = "1.22.09.11";

std::string VersaoInstalada() {
  const std::string v = Trim(LerConfIni("geral", "versao"));
  return v.empty() ? kVersaoPrograma : v;
}

TVerificacaoAtualizacao VerificarAtualizacao(std::string_view conteudo, std::string_view manifestoTexto,
                                             std::string_view chavePublicaBase64, const std::string& versaoInstalada) {
  TManifestoAtualizacao m;
  // The signature comes first, since the manifest's version means something only once it is known
  // to be signed for these very bytes.
  if (!LerManifestoAtualizacao(manifestoTexto, m) ||
      !VerificarAssinatura(TextoAssinadoAtualizacao(m.Versao, ResumoHex(TResumo::SHA256, conteudo)), m.Assinatura, chavePublicaBase64))
    return TVerificacaoAtualizacao::AssinaturaInvalida;
  int comparacao = 0;
  // An equal version counts as not new, and so does one that cannot be compared.
  if (!CompararVersoes(m.Versao, versaoInstalada, comparacao) || comparacao <= 0)
    return TVerificacaoAtualizacao::VersaoNaoNova;
  return TVerificacaoAtualizacao::Aceita;
}

std::string GetChaveAtualizacao() { return Trim(LerConfIni("servidor", "chave_atualizacao")); }

// ---------------------------------------------------------- installation

TNomesExecutavel NomesExecutavel(const std::string& nomeAtual) {
  // "pdv" gives "pdv", "new_pdv" and "old_pdv".
  std::string nome = nomeAtual.empty() ? "pdv" : nomeAtual;
  return {nome, "new_" + nome, "old_" + nome};
}

std::string NomeExecutavelEmExecucao() {
  std::error_code ec;
  // The link follows a rename of the running file, so ask for the name before InstalarAtualizacao
  // moves the program; afterwards it would be the old_ name.
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec || p.filename().empty()) return "pdv";
  return p.filename().string();
}

std::string UrlAtualizacao() { return GetURLArquivos() + "/atualizacao/new_pdv.exe"; }

namespace {

// The whole content of a regular file, read through a descriptor that never
// follows a link. False for anything else, or past the update's cap.
bool LerArquivoRegular(const std::string& caminho, std::string& dados) {
  // With O_NOFOLLOW the open fails when the last part of the path is a link. Type and size then
  // come from the open descriptor, so they describe the same file that is read.
  int fd = ::open(caminho.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= LimiteBytes(TLimite::Atualizacao);
  dados.clear();
  char buf[64 * 1024];
  while (ok) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) ok = false;
    if (n <= 0) break;
    dados.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return ok;
}

// The checked bytes in a new file of the folder, with the given mode.
std::string GravarCopiaVerificada(const std::string& pasta, const std::string& dados, mode_t modo) {
  // In the program's own folder, so that the later rename stays on one file system.
  std::string caminho = (fs::path(pasta) / ".atualizacao-XXXXXX").string();
  int fd = mkstemp(caminho.data());
  if (fd < 0) return "";
  size_t escrito = 0;
  // write may take only part of what it is given, so the loop goes on from where it stopped.
  while (escrito < dados.size()) {
    ssize_t n = ::write(fd, dados.data() + escrito, dados.size() - escrito);
    if (n <= 0) break;
    escrito += static_cast<size_t>(n);
  }
  // mkstemp creates the file readable and writable by its owner only, so the mode must be set
  // before the file becomes the program.
  bool ok = escrito == dados.size() && ::fchmod(fd, modo) == 0 && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(caminho.c_str());
    return "";
  }
  return caminho;
}

}  // namespace

// Until the first rename the installed program is untouched, so a refusal or a failed copy changes
// nothing for it. FalhaRenomear means it was not moved; FalhaInstalar means it was, and a return
// was tried. renomear, when given, stands in for ::rename and must return true on success.
TResultadoInstalacao InstalarAtualizacao(const std::string& pasta, const TNomesExecutavel& nomes,
                                         std::string_view manifestoTexto, std::string_view chavePublicaBase64,
                                         const std::string& versaoInstalada, const TRenomear& renomear) {
  auto renomearArquivo = [&renomear](const std::string& de, const std::string& para) {
    if (renomear) return renomear(de, para);
    return ::rename(de.c_str(), para.c_str()) == 0;
  };
  const fs::path dir(pasta);
  const std::string atual = (dir / nomes.Atual).string();
  const std::string novo = (dir / nomes.Novo).string();
  const std::string antigo = (dir / nomes.Antigo).string();
  std::error_code ec;

  // symlink_status looks at the link itself; a plain status would describe its target.
  const fs::file_status tipo = fs::symlink_status(novo, ec);
  if (fs::is_symlink(tipo)) {
    fs::remove(novo, ec);  // the link itself, never what it points at
    GravarLog("Atualização recusada: " + nomes.Novo + " não é um arquivo comum");
    return TResultadoInstalacao::SemArquivo;
  }
  std::string dados;
  // From here on the work is done on dados and the file is not read again, so the bytes checked
  // are the bytes installed even if the file changes meanwhile.
  if (!fs::is_regular_file(tipo) || !LerArquivoRegular(novo, dados)) return TResultadoInstalacao::SemArquivo;
  switch (VerificarAtualizacao(dados, manifestoTexto, chavePublicaBase64, versaoInstalada)) {
    case TVerificacaoAtualizacao::Aceita: break;
    case TVerificacaoAtualizacao::AssinaturaInvalida:
      // A refused file is removed, so the next attempt does not meet it again.
      fs::remove(novo, ec);
      GravarLog("Atualização recusada: a assinatura de " + nomes.Novo + " não confere");
      return TResultadoInstalacao::AssinaturaInvalida;
    case TVerificacaoAtualizacao::VersaoNaoNova:
      fs::remove(novo, ec);
      GravarLog("Atualização recusada: a versão assinada de " + nomes.Novo + " não é mais nova que " + versaoInstalada);
      return TResultadoInstalacao::VersaoNaoNova;
  }

  // The new program runs with the old one's permissions (at least u+x).
  struct stat st;
  // The mask drops the file type and keeps the permission bits: 0100644 gives 0644, and with
  // S_IXUSR added below 0744.
  mode_t modo = ::stat(atual.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0755;
  const std::string copia = GravarCopiaVerificada(pasta, dados, modo | S_IXUSR);
  if (copia.empty()) {
    GravarLog("Atualização não instalada: não foi possível gravar a cópia verificada de " + nomes.Novo);
    return TResultadoInstalacao::FalhaRenomear;
  }

  // Looking at the link itself also finds one whose target is gone.
  if (fs::exists(fs::symlink_status(antigo, ec))) fs::remove(antigo, ec);
  // After this rename no file has the program's name until the next one succeeds, so nothing that
  // can fail belongs between them.
  if (!fs::exists(atual, ec) || !renomearArquivo(atual, antigo)) {
    ::unlink(copia.c_str());
    GravarLog("Atualização não instalada: não foi possível renomear " + nomes.Atual);
    return TResultadoInstalacao::FalhaRenomear;
  }
  if (!renomearArquivo(copia, atual)) {
    ::unlink(copia.c_str());
    bool devolvido = renomearArquivo(antigo, atual);
    GravarLog("Atualização não instalada: não foi possível renomear " + nomes.Novo +
              (devolvido ? "; o programa anterior foi mantido" : "; o programa anterior ficou como " + nomes.Antigo));
    return TResultadoInstalacao::FalhaInstalar;
  }
  // Removed only after the swap; when a copy or a rename failed, the download stays for another
  // attempt.
  fs::remove(novo, ec);
  // The running version from now on is the one the signature covers, never
  // a text the server sent beside it.
  TManifestoAtualizacao m;
  // The result needs no test, since VerificarAtualizacao has already parsed this same text.
  LerManifestoAtualizacao(manifestoTexto, m);
  GravarConfIni("geral", "versao", m.Versao);
  return TResultadoInstalacao::Instalado;
}
