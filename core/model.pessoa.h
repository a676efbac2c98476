// A person of the local pessoas table (customers, staff, suppliers) that
// doubles as a search filter: the people search of the lookup screens, the
// code check of the lookup frames, and the quick registration of a
// customer at the checkout (written locally under the terminal's offline
// key and queued for the server as {"cliente": ...}).
#ifndef CORE_MODEL_PESSOA_H
#define CORE_MODEL_PESSOA_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "relogio.h"

class TConexao;
class TSQLQuery;

class TPessoa {
 public:
  TPessoa() = default;

  std::string Apelido;
  bool Ativo = true;
  std::string CodigoPais;  // "55" Brasil; see CodigoPaisPorNome
  std::string Cpf;         // typed at registration, stored in cpf_cnpj
  std::string CpfCnpj;     // search filter
  int32_t EmpresaRegistroId = 0;
  std::string Fantasia;
  std::string Id;          // exact-match filter; alone when set
  std::string Nascimento;  // "dd/mm/yyyy" as typed; registration rewrites it
  bool Colaborador = false;
  std::string Nome;
  std::string Fone;

  // Puts the people search into q: its lines, in the order the filters are
  // applied, and every typed value bound as a parameter. Text filters match
  // their words in order with anything between them ("mar pe" is
  // %mar%pe%); a "%" or "_" typed is searched as itself.
  void MontarPesquisa(TSQLQuery& q) const;
  // Runs the search on conexao->Query, which stays open with the result
  // (id, nome, fantasia, cpf_cnpj, codigooff by name). Nothing happens
  // without a connection; a failure is logged and the query left as it is.
  void Pesquisar(TConexao* conexao) const;

  // True when the person exists with a name and is active; fills Nome.
  // Otherwise shows "Registro invalido" or "Cadastro esta Inativado".
  // Database errors pass to the caller.
  bool Validar(const std::string& codigo);

  // Registers the customer (Nome, Apelido, Cpf, Fone, CodigoPais,
  // Nascimento) in pessoas and pessoas_fone under a new offline key and
  // queues it, all in one transaction. False, with the message shown, when
  // something must be corrected or the operator declined the duplicate.
  // Database errors pass to the caller with nothing written.
  bool CadastroRapido();

  // The offline key given by the last successful CadastroRapido.
  const std::string& CodigoOff() const { return codigoOff_; }

 private:
  std::string codigoOff_;
};

// Texts the registration shows.
inline constexpr const char* kMsgApelidoNaoInformado = "Apelido não informado";
inline constexpr const char* kMsgTelefoneInvalido = "Telefone invalido formado (ddd)xxxx-xxxx)";
inline constexpr const char* kMsgCadastroPendente =
    "Ja existe um cadastro para este cliente  ainda pendente de sincronização com servidor aguarde a "
    "sincronização ";
inline constexpr const char* kMsgPdvSemId =
    "Este PDV ainda não tem código no servidor: faça a sincronização antes de cadastrar clientes";
inline constexpr const char* kMsgRegistroInvalido = "Registro invalido";
inline constexpr const char* kMsgCadastroInativado = "Cadastro esta Inativado";

// The LIKE pattern of a text filter: "%" + the text with its wildcards and
// the escape character escaped and every blank turned into "%" + "%", for
// use with escape '\'.
std::string PadraoPesquisa(std::string_view filtro);

// The offline key of a registration: the terminal's id with six digits
// followed by the local date and time "ddmmyyyyhhnn" (18 digits).
std::string MontarCodigoOffline(int pdvId, TDateTime local);
// A pick result is an offline key exactly when it has that form.
bool EhCodigoOffline(std::string_view codigo);

// The numbers the registration looks for among known phones: for Brazil
// ("55") a ten-digit number also in its mobile form (a 9 after the area
// code), first; fewer than ten digits is not valid; other countries give
// an empty list and are always valid.
std::vector<std::string> FonesParaConferir(const std::string& codigoPais, const std::string& digitos,
                                           bool& valido);
// "dd/mm/yyyy" as "yyyy-mm-dd"; a day and month alone ("12/05/____") get
// the year 9999; empty when nothing readable.
std::string NascimentoParaISO(const std::string& nascimento);

// The "Pais" choices of the registration and the code stored for each.
struct TPaisFone {
  const char* Nome;
  const char* Codigo;
};
const std::vector<TPaisFone>& PaisesFone();
std::string CodigoPaisPorNome(const std::string& pais);  // "55" when unknown

// The confirmation of a second registration for a phone: the typed text,
// trimmed and in lower case, is "duplicar".
bool ConfirmaDuplicar(const std::string& texto);
// What TfrmConfirmaCliente leaves in TSessao.RetornoConfirmacao when confirmed.
inline constexpr const char* kRetornoConfirmado = "true";

// The pick of the people search: the server id, or the offline key of a
// customer not yet synchronised.
std::string RetornoPessoa(const std::string& id, const std::string& codigoOff);

// The lookup frame's search for the person of a code: an empty code opens
// the people search ("TfrmFiltroCliente") in pick mode and takes its pick;
// a code is then checked with TPessoa.Validar. True with nome filled when
// valid; false with nome empty otherwise (the check showed why).
bool LocalizarPessoa(std::string& codigo, std::string& nome, bool apenasColaboradores);

// The salesperson search's company filter from the company frame's
// selection: 0 (no filter) for "Consolidado", the selection as a number,
// or the session's company when it is not one.
int32_t EmpresaFiltroVendedor(const std::string& empresaSelecionada);

#endif
