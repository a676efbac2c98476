// The screens that the logic opens by class name through
// dialogos().AbrirModal(...). Each room registers its own screens from its
// gui/ folder (RegistrarFormulariosCore here, RegistrarFormulariosVenda,
// RegistrarFormulariosDocumentos, RegistrarFormulariosOperacoes); the
// program and the form tests call all four once at start-up.
#ifndef CORE_GUI_REGISTRO_H
#define CORE_GUI_REGISTRO_H

#include <map>
#include <string>

void RegistrarFormulariosCore();

// The named argument of a screen opened by name; empty when absent.
inline std::string Argumento(const std::map<std::string, std::string>& argumentos, const std::string& nome) {
  auto it = argumentos.find(nome);
  return it == argumentos.end() ? "" : it->second;
}

#endif
