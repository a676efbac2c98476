#include "funcoes.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

std::string VersaoAtual;
bool ModoTeste = false;

namespace {

std::mutex travaPasta;
std::string pastaPrograma = "./";

// One lock per log file, so that lines of the sync thread and of the
// user-interface thread are never lost or interleaved.
std::mutex& TravaDoArquivo(const std::string& caminho) {
  static std::mutex travaMapa;
  static std::map<std::string, std::unique_ptr<std::mutex>> travas;
  std::lock_guard l(travaMapa);
  auto& m = travas[caminho];
  if (!m) m = std::make_unique<std::mutex>();
  return *m;
}

void AcrescentarLinha(const std::string& caminho, const std::string& texto) {
  std::lock_guard l(TravaDoArquivo(caminho));
  std::ofstream f(caminho, std::ios::app | std::ios::binary);
  if (!f) return;  // a log that cannot be written must not stop the program
  f << FormatDateTime("dd-mm-yyyy hh:nn:ss", Now()) << ' ' << texto << "\n";
}

}  // namespace

std::string PastaExecutavel() {
  std::lock_guard l(travaPasta);
  return pastaPrograma;
}

void DefinirPastaExecutavel(const std::string& pasta) {
  std::string p = pasta.empty() ? "." : pasta;
  if (p.back() != '/') p += '/';
  std::lock_guard l(travaPasta);
  pastaPrograma = p;
}

void GravarLog(const std::string& texto, const std::string& nomeArquivo) {
  std::string nome = nomeArquivo.empty() ? "log" : nomeArquivo;
  AcrescentarLinha(PastaExecutavel() + nome + ".txt", texto);
}

void GravarLogRequisicao(const std::string& texto) { GravarLog(texto, "log_request"); }
