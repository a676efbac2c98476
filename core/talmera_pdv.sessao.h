// The one session object of a running terminal: who is logged in, the
// company's identity, the printer settings, the pick dialogs' result slots,
// cached parameters, and the getters that read the terminal's and the
// company's parameters from the local tables.
//
// Lock order: session lock before database lock, never the reverse. Every
// field below is read and written under Trava().
#ifndef CORE_TALMERA_PDV_SESSAO_H
#define CORE_TALMERA_PDV_SESSAO_H

#include <cstdint>
#include <mutex>
#include <string>

#include "jsonpack.h"
#include "relogio.h"

class TSessao {
 public:
  TSessao();

  std::recursive_mutex& Trava() const { return trava_; }

  // ------------------------------------------------------------ fields
  int AcimaDeQuantidade = 0;
  int AcimaDeTabelaId = 0;
  double AcimaDeValor = 0;
  std::string Layout;
  std::string ActiveCheckout;
  std::string RequisitarVendedor;
  std::string TokenJwt;
  std::string Cidade;
  std::string Cnpj;
  std::string RetornoId;
  std::string RetornoComplemento;
  std::string Fantasia;
  std::string NomeResumido;
  std::string RazaoSocial;
  bool Logado = false;
  std::string Senha;
  std::string Usuario;
  std::string NomeUsuario;
  int UsuarioId = 0;
  int CasasDecimaisTotalizador = -1;
  int CasasDecimaisUnitario = -1;
  int CasasDecimaisQuantidade = -1;
  int ArmazenamentoId = -1;
  int ControleEntrega = -1;
  int MoedaPadraoId = -1;
  TJsonObject ConfigImpressora;

  void LimparCache();

  // Thread-safe copies of fields that the sync thread reads.
  bool GetLogado() const;
  void SetLogado(bool v);
  std::string GetTokenJwt() const;
  void SetTokenJwt(const std::string& t);

  // ----------------------------------------------------------- getters
  int GetCasasDecimaisTotalizador();
  int GetCasasDecimaisUnitario();
  int GetCasasDecimaisQuantidade();
  std::string GetCodigoBalanca();

 private:
  mutable std::recursive_mutex trava_;
};

// The session of the run; created by the login form's creation.
extern TSessao* Sessao;

#endif
