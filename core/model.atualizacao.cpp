#include "model.atualizacao.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "formatacao.h"
#include "funcoes.h"
#include "model.request.http.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kIntervaloProgresso = std::chrono::milliseconds(100);

struct TLiberaCurl {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};

// Where the body goes, with what the progress callback needs.
struct TTransferencia {
  std::function<bool(const char*, size_t)> escrever;
  const std::function<void(const TProgressoDownload&)>* progresso = nullptr;
  const std::atomic<bool>* cancelar = nullptr;
  CURL* curl = nullptr;
  bool cancelado = false;
  bool falhaEscrita = false;
  int64_t limite = 0;
  int64_t recebidos = 0;
  bool excedeu = false;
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
  if (status < 200 || status > 299) return tamanho * n;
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
  p.Segundos = tempo / 1000000;
  return p;
}

int AoProgredir(void* p, curl_off_t total, curl_off_t baixados, curl_off_t, curl_off_t) {
  auto* t = static_cast<TTransferencia*>(p);
  if (RequisicaoCancelada(t->cancelar)) {
    t->cancelado = true;
    return 1;
  }
  if (t->progresso && *t->progresso && baixados > 0) {
    auto agora = std::chrono::steady_clock::now();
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
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

  CURLcode rc = ExecutarCurl(c, t.cancelar);
  r.Status = static_cast<int>(StatusAtual(c));
  r.Cancelado = t.cancelado || rc == CURLE_ABORTED_BY_CALLBACK;
  const bool sucesso = r.Status >= 200 && r.Status <= 299;
  curl_off_t baixados = 0;
  curl_easy_getinfo(c, CURLINFO_SIZE_DOWNLOAD_T, &baixados);
  r.Iniciou = sucesso;
  if (t.excedeu) {
    r.Erro = "arquivo acima do limite de " + std::to_string(t.limite) + " bytes";
    return r;
  }
  if (rc != CURLE_OK) {
    r.Erro = t.falhaEscrita ? "falha ao gravar o arquivo" : (erroCurl[0] ? erroCurl : curl_easy_strerror(rc));
    return r;
  }
  if (!sucesso) {
    r.Erro = "status " + std::to_string(r.Status);
    return r;
  }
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
  fd = mkstemp(modelo.data());
  return fd < 0 ? "" : modelo;
}

}  // namespace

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
  bool gravado = std::fflush(f) == 0 && fsync(fileno(f)) == 0;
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
  if (r.Ok) texto = std::move(corpo);
  return r;
}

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


bool VerificarAssinaturaArquivo(const std::string& arquivo, std::string_view assinaturaBase64,
                                std::string_view chavePublicaBase64) {
  std::string der, assinatura;
  if (!DecodificarBase64(chavePublicaBase64, der) || !DecodificarBase64(assinaturaBase64, assinatura)) return false;
  std::ifstream f(arquivo, std::ios::binary);
  if (!f) return false;
  std::string dados((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) return false;

  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> chave(d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size())),
                                                             EVP_PKEY_free);
  if (!chave || EVP_PKEY_id(chave.get()) != EVP_PKEY_ED25519) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, chave.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(assinatura.data()), assinatura.size(),
                          reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) == 1;
}

std::string GetChaveAtualizacao() { return Trim(LerConfIni("servidor", "chave_atualizacao")); }

// ---------------------------------------------------------- installation

TNomesExecutavel NomesExecutavel(const std::string& nomeAtual) {
  std::string nome = nomeAtual.empty() ? "pdv" : nomeAtual;
  return {nome, "new_" + nome, "old_" + nome};
}

std::string NomeExecutavelEmExecucao() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec || p.filename().empty()) return "pdv";
  return p.filename().string();
}

std::string UrlAtualizacao() { return GetURLArquivos() + "/atualizacao/new_pdv.exe"; }

TResultadoInstalacao InstalarAtualizacao(const std::string& pasta, const TNomesExecutavel& nomes,
                                         std::string_view assinaturaBase64, std::string_view chavePublicaBase64,
                                         const TRenomear& renomear) {
  auto renomearArquivo = [&renomear](const std::string& de, const std::string& para) {
    if (renomear) return renomear(de, para);
    std::error_code ec;
    fs::rename(de, para, ec);
    return !ec;
  };
  const fs::path dir(pasta);
  const std::string atual = (dir / nomes.Atual).string();
  const std::string novo = (dir / nomes.Novo).string();
  const std::string antigo = (dir / nomes.Antigo).string();
  std::error_code ec;

  if (!fs::is_regular_file(novo, ec)) return TResultadoInstalacao::SemArquivo;
  if (!VerificarAssinaturaArquivo(novo, assinaturaBase64, chavePublicaBase64)) {
    fs::remove(novo, ec);
    GravarLog("Atualização recusada: a assinatura de " + nomes.Novo + " não confere");
    return TResultadoInstalacao::AssinaturaInvalida;
  }

  // The new program runs with the old one's permissions (at least u+x).
  fs::perms permissoes = fs::status(atual, ec).permissions();
  if (ec || permissoes == fs::perms::unknown) permissoes = fs::perms::owner_all | fs::perms::group_read |
                                                            fs::perms::group_exec | fs::perms::others_read |
                                                            fs::perms::others_exec;
  fs::permissions(novo, permissoes | fs::perms::owner_exec, ec);

  if (fs::exists(antigo, ec)) fs::remove(antigo, ec);
  if (!fs::exists(atual, ec) || !renomearArquivo(atual, antigo)) {
    GravarLog("Atualização não instalada: não foi possível renomear " + nomes.Atual);
    return TResultadoInstalacao::FalhaRenomear;
  }
  if (!renomearArquivo(novo, atual)) {
    bool devolvido = renomearArquivo(antigo, atual);
    GravarLog("Atualização não instalada: não foi possível renomear " + nomes.Novo +
              (devolvido ? "; o programa anterior foi mantido" : "; o programa anterior ficou como " + nomes.Antigo));
    return TResultadoInstalacao::FalhaInstalar;
  }
  return TResultadoInstalacao::Instalado;
}
