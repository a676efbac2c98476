// The self-update's logic, apart from its window: the file download over
// HTTP(S) with progress, the progress caption, the Ed25519 check of the
// downloaded program with the version it names, and its installation in
// place of the running one.
//
// Installation settings (conf.ini [servidor]):
//   url_arquivos        host of the support files and the update (funcoes.h)
//   chave_atualizacao   base64 of the DER SubjectPublicKeyInfo of the Ed25519
//                       key that signs the update; without it no update is
//                       ever installed
#ifndef CORE_MODEL_ATUALIZACAO_H
#define CORE_MODEL_ATUALIZACAO_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "model.request.http.h"

// ------------------------------------------------------------- download
// One progress report: bytes received, bytes expected (0 while unknown),
// average speed in bytes per second, seconds since the request began.
struct TProgressoDownload {
  int64_t Baixados = 0;
  int64_t Total = 0;
  double Velocidade = 0;
  int64_t Segundos = 0;
};

struct TResultadoDownload {
  bool Ok = false;       // a 2xx reply fully received and saved
  bool Iniciou = false;  // the server answered 2xx and the transfer began
  bool Cancelado = false;
  int Status = 0;        // HTTP status; 0 when no reply was read
  std::string Erro;      // why it failed, for the log
};

// Fetches url into destino. The body goes to a temporary file beside
// destino, which takes destino's place only when the whole reply arrived
// with a 2xx status; otherwise destino is left as it was. The progress
// callback runs on the calling thread; cancelar (when given) stops the
// transfer as soon as it turns true. TLS is verified ([servidor]
// arquivo_ca, tempo_conexao as in the request object). A body larger than
// the kind's cap (LimiteBytes) stops the transfer and fails. Never raises.
TResultadoDownload BaixarParaArquivo(const std::string& url, const std::string& destino,
                                     const std::function<void(const TProgressoDownload&)>& progresso = {},
                                     const std::atomic<bool>* cancelar = nullptr, TLimite limite = TLimite::Apoio);
// The same into memory, for small texts such as the signature.
TResultadoDownload BaixarTexto(const std::string& url, std::string& texto, const std::atomic<bool>* cancelar = nullptr,
                               TLimite limite = TLimite::Resposta);

// The window's caption: downloaded KB "###,###,##0" + " / " + expected KB
// + " KB  -  " + speed "0.00 KB/s" + "  -  " + "hh:mm:ss".
std::string FormatarProgresso(const TProgressoDownload& p);

// -------------------------------------------------------------- signature
// The update's signature file (new_pdv.exe.sig) names the version it
// installs and signs it together with the file's content:
//   versao=<version>
//   assinatura=<base64 of the raw 64-byte Ed25519 signature of
//               TextoAssinadoAtualizacao(version, SHA-256 hex of the file)>
struct TManifestoAtualizacao {
  std::string Versao;
  std::string Assinatura;
};
bool LerManifestoAtualizacao(std::string_view texto, TManifestoAtualizacao& manifesto);
// "pdv-atualizacao\n" + versao + "\n" + sha256Hex + "\n".
std::string TextoAssinadoAtualizacao(const std::string& versao, const std::string& sha256Hex);
// True only when the signature (base64 of the raw 64 bytes) of dados
// verifies against the public key (base64 DER SubjectPublicKeyInfo of an
// Ed25519 key). Any unreadable part gives false.
bool VerificarAssinatura(std::string_view dados, std::string_view assinaturaBase64,
                         std::string_view chavePublicaBase64);
// Dotted version numbers compared part by part as numbers ("1.22.10" is
// newer than "1.22.9"); a missing part counts as 0. False (and resultado
// untouched) when either is not made of numbers and dots.
bool CompararVersoes(const std::string& a, const std::string& b, int& resultado);
// The version this build is; the running version when conf.ini has none.
extern const char* const kVersaoPrograma;
// The running version: conf.ini [geral] versao, else this build's.
std::string VersaoInstalada();

enum class TVerificacaoAtualizacao { Aceita, AssinaturaInvalida, VersaoNaoNova };
// The content against the signature file: signed by the key, and naming a
// version newer than the installed one.
TVerificacaoAtualizacao VerificarAtualizacao(std::string_view conteudo, std::string_view manifestoTexto,
                                             std::string_view chavePublicaBase64, const std::string& versaoInstalada);
// [servidor] chave_atualizacao.
std::string GetChaveAtualizacao();

// ---------------------------------------------------------- installation
// The program's files in its folder, after the running binary's name:
// "pdv" gives new_pdv and old_pdv, "pdv.exe" new_pdv.exe and old_pdv.exe.
struct TNomesExecutavel {
  std::string Atual;
  std::string Novo;
  std::string Antigo;
};
TNomesExecutavel NomesExecutavel(const std::string& nomeAtual);
// The running binary's file name (from /proc/self/exe), "pdv" when unknown.
std::string NomeExecutavelEmExecucao();
// Where the update is fetched from: GetURLArquivos() + "/atualizacao/new_pdv.exe"
// (and the same + ".sig" for its signature).
std::string UrlAtualizacao();

enum class TResultadoInstalacao {
  Instalado,
  SemArquivo,          // no regular file of the new program (a link is removed)
  AssinaturaInvalida,  // the file failed the check and was deleted
  VersaoNaoNova,       // signed, but not newer than the installed one; deleted
  FalhaRenomear,       // the old program could not be set aside; nothing changed
  FalhaInstalar,       // the new one could not take its place; the old one is back
};

// Installs <pasta>/<Novo> in place of <pasta>/<Atual> when it is a regular
// file (never followed through a link) whose content VerificarAtualizacao
// accepts: the bytes that were checked are written to a new file beside it,
// the previous <Antigo> is removed, <Atual> becomes <Antigo>, and the checked
// copy becomes <Atual> (made executable like the old one); <Novo> is then
// removed, and conf.ini [geral] versao becomes the signed version. A failed
// second rename puts the old program back. A file that
// fails the check is deleted. renomear replaces rename(2) (a seam for
// tests); true when done.
using TRenomear = std::function<bool(const std::string& de, const std::string& para)>;
TResultadoInstalacao InstalarAtualizacao(const std::string& pasta, const TNomesExecutavel& nomes,
                                         std::string_view manifestoTexto, std::string_view chavePublicaBase64,
                                         const std::string& versaoInstalada, const TRenomear& renomear = {});

#endif
