// The login's logic, apart from its form: whether the first
// synchronisation is due and its record once the server confirmed it, the
// operator's check against the local usuarios table, the version check, the
// support files fetched at start-up, and the rules the main window follows
// (main-form role, the check before the sale screen).
#ifndef CORE_MODEL_LOGIN_H
#define CORE_MODEL_LOGIN_H

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "model.atualizacao.h"  // kVersaoPrograma, VersaoInstalada

class TClassLogin {
 public:
  std::string Usuario;      // as typed
  std::string Senha;        // as typed; never logged
  std::string TokenRemoto;  // zub_pdv.token_remoto, read by PrimeiraSincronizacaoPendente

  // True when zub_pdv.primeira_sinc is not exactly "N" (also with no row);
  // reads TokenRemoto.
  bool PrimeiraSincronizacaoPendente();
  // Records the first synchronisation as done (primeira_sinc = 'N' in the
  // terminal's row), only when the server confirmed it.
  void ConcluirPrimeiraSincronizacao(bool confirmada);
  // The operator against usuarios; shows "Usuario não encontrado",
  // "Usuario Inativo" or "Senha Invalida" and gives false, or fills the
  // session's UsuarioId and NomeUsuario and gives true.
  bool Logar();
};

// Start of every login attempt: the typed user and password become the
// session's (for the Basic authorisation of later requests) and the cached
// JWT is dropped, so one operator's token never serves another.
void IniciarTentativaLogin(const std::string& usuario, const std::string& senha);

// Without the terminal's remote token the server cannot be asked for
// anything: shows kMensagemSemToken and gives false.
extern const char* const kMensagemSemToken;
bool TerminalIdentificado(const std::string& tokenRemoto);

// ------------------------------------------------------------ version
// general/pdv/app/version; true with the reply's versao.
bool ConsultarVersao(std::string& versaoServidor);
// When the server's version differs from versao (any difference counts),
// runs atualizar (the self-update window); its outcome is the result, and
// on true versao becomes the installed one (VersaoInstalada, which the
// installation wrote from the signed version). A failed request gives false.
bool VerificarVersao(std::string& versao, const std::function<bool()>& atualizar,
                     const std::function<bool(std::string&)>& consultar = ConsultarVersao);

// ------------------------------------------------------ support files
struct TArquivoApoio {
  std::string Nome;     // "default.jpg", "talmera.bmp", ...
  std::string Destino;  // full path it is saved as
  bool Descompactar = false;
};
// The support files missing from the program folder, in the order they are
// fetched: imagem/default.jpg, talmera.bmp, biblioteca.zip, schemas.zip,
// logos.zip. Creates the imagem folder when missing.
std::vector<TArquivoApoio> ArquivosApoioFaltando();
// Fetches each file of the plan from GetURLArquivos() + "/download/" + name
// and unpacks the archives into the program folder. Failures are logged and
// skipped. An archive writes only data files of its own folder
// (biblioteca/*.txt, schemas/ *.xsd and *.xml, logos/ pictures): it is
// refused whole when an entry, read as extraction writes it, is anything
// else (a shared library, a program, qt.conf, a file at the folder's root or
// in a folder of its own choosing), and when it unpacks past TLimite::Apoio.
void BaixarArquivosApoio(const std::vector<TArquivoApoio>& plano, const std::atomic<bool>* cancelar = nullptr);
// The background picture: bg.png (kept before as oldbg.png) from
// GetURLArquivos() + "/download/bg.png". True when a new one arrived.
bool BaixarImagemFundo(const std::atomic<bool>* cancelar = nullptr);
// The entries of arquivoZip (the support archive named nomeApoio, such as
// "logos.zip") that must not be unpacked into the program folder (empty
// when it may be).
std::vector<std::string> EntradasProibidas(const std::string& arquivoZip, const std::string& nomeApoio);

// -------------------------------------------------------- main window
// conf.ini [Form] frmprincipal exactly "false": the main window is shown
// modally and the login form stays the main form.
bool PrincipalModal();
// The check before the sale screen opens: false (its message shown) when
// another operator's cash register is open on a checkout terminal.
bool ValidarAberturaVenda();

#endif
