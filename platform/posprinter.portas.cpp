/*
 * Builds the list of printer ports by scanning /dev and /dev/usb and then asking CUPS for its
 * queues, joined in that fixed order. A source that is absent adds nothing, so the rest is still
 * offered.
 */
#include "posprinter.portas.h"

#include <cups/cups.h>

#include <algorithm>
#include <filesystem>

namespace {

bool ComecaCom(const std::string& s, const char* prefixo) { return s.rfind(prefixo, 0) == 0; }

// The devices of the folder whose names start with one of the prefixes.
std::vector<std::string> Dispositivos(const char* pasta, std::initializer_list<const char*> prefixos, size_t limite) {
  std::vector<std::string> achados;
  // With ec, a folder that cannot be opened, such as a missing /dev/usb, gives an empty loop
  // instead of an exception.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(pasta, ec)) {
    std::string nome = e.path().filename().string();
    for (const char* p : prefixos)
      if (ComecaCom(nome, p) && nome.size() > std::char_traits<char>::length(p)) achados.push_back(e.path().string());
  }
  std::sort(achados.begin(), achados.end());
  // The order is by text (ttyACM0, ttyS10, ttyS2, ttyUSB0), so the cut drops names from the end of
  // that order.
  if (achados.size() > limite) achados.resize(limite);
  return achados;
}

std::vector<std::string> FilasCups(int tempoLimiteMs) {
  std::vector<std::string> filas;
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, tempoLimiteMs, nullptr);
  if (!http) return filas;
  cups_dest_t* destinos = nullptr;
  int n = cupsGetDests2(http, &destinos);
  // An entry with an instance is a saved set of options for a queue, not another queue, so it is
  // skipped.
  for (int i = 0; i < n; ++i)
    if (!destinos[i].instance) filas.push_back(std::string("RAW:") + destinos[i].name);
  cupsFreeDests(n, destinos);
  httpClose(http);
  std::sort(filas.begin(), filas.end());
  return filas;
}

}  // namespace

std::vector<std::string> ListarPortasImpressora(int tempoLimiteCupsMs) {
  std::vector<std::string> portas = Dispositivos("/dev", {"ttyS", "ttyUSB", "ttyACM"}, kMaximoPortasSerie);
  for (const auto& p : Dispositivos("/dev/usb", {"lp"}, 64)) portas.push_back(p);
  for (const auto& p : Dispositivos("/dev", {"lp"}, 64)) portas.push_back(p);
  for (const auto& p : FilasCups(tempoLimiteCupsMs)) portas.push_back(p);
  return portas;
}

std::vector<std::string> ExemplosPortaImpressora(const std::string& arquivo, const std::string& rede) {
  return {"LPT1", "\\\\localhost\\Epson", arquivo, rede};
}
