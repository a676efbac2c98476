/*
 * Starts the in-process back end and writes the settings that lead the terminal to it. The server
 * must be started first, since its address and channel token go into those lines.
 */
#include "servidor_local.h"

std::unique_ptr<devserver::TServidor> IniciarServidorLocal(bool sefaz) {
  devserver::TOpcoes opcoes;
  opcoes.controle = true;
  opcoes.sefaz = sefaz;
  auto servidor = std::make_unique<devserver::TServidor>(opcoes);
  servidor->Iniciar();
  return servidor;
}

std::string LinhasServidorLocal(const devserver::TServidor& servidor, const std::string& url) {
  const std::string base = url.empty() ? servidor.UrlBase() : url;
  // base must not end in a slash, as the API path is appended directly. The token stays the
  // server's own even when url replaces its address.
  return "url_desenvolvimento=" + base + "\n" +
         "url_desenvolvimento_raiz=" + base + "/api/pdv/\n" +
         "url_arquivos=" + base + "\n" +
         "canal_token=" + servidor.CanalToken() + "\n";
}

std::string SecaoTerminal(const devserver::TTerminal& terminal) {
  return "[pdv]\n"
         "token_remoto=" + terminal.token + "\n" +
         "apelido=" + terminal.apelido + "\n" +
         "id=" + std::to_string(terminal.id) + "\n";
}
