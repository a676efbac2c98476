// The stand-in back end in this process, on a free loopback port with its
// test control on, and the conf.ini lines that point the terminal at it.
#ifndef TESTS_SUPPORT_SERVIDOR_LOCAL_H
#define TESTS_SUPPORT_SERVIDOR_LOCAL_H

#include <memory>
#include <string>

#include "devserver.h"

// With sefaz, the stand-in tax authority too (devserver::TOpcoes::sefaz).
std::unique_ptr<devserver::TServidor> IniciarServidorLocal(bool sefaz = false);

// Lines of [servidor] (without the header) for development mode: the API
// roots, the file host and the channel key. url replaces the server's own
// address (to aim at a closed port, for example).
std::string LinhasServidorLocal(const devserver::TServidor& servidor, const std::string& url = "");
// The [pdv] section of that terminal, header included.
std::string SecaoTerminal(const devserver::TTerminal& terminal);

#endif
