/*
 * Finds people in the local pessoas table, checks a chosen code and registers new customers before
 * the server has given them an id. CadastroRapido checks the typed data first, then looks the
 * phone up among known people and waiting registrations, and finally picks a free offline key and
 * writes person, phone and queue entry in one transaction. That key ties the two rows together
 * until an id exists. Dialog answers travel through session fields, which are cleared before the
 * modal form opens and read after it closes.
 */
#include "model.pessoa.h"

#include <stdexcept>

#include "dialogos.h"
#include "formatacao.h"
#include "funcoes.fila.h"
#include "funcoes.h"
#include "jsonpack.h"
#include "sqlconector.h"
#include "sqlquery.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "zub.conexao.h"

namespace {

// A registration at a minute whose key is taken moves on to the next free
// minute; a day of registrations at one terminal within one minute is
// beyond any checkout.
constexpr int kMinutosParaChaveLivre = 24 * 60;

// "(:fone0,:fone1)" with the numbers bound.
std::string ListaFones(TSQLQuery& q, const std::vector<std::string>& fones) {
  // The list needs at least one number: an empty one would give "()", which is not a valid SQL
  // list. CadastroRapido keeps to this by skipping both phone lookups when there is nothing to
  // compare.
  std::string lista;
  for (size_t i = 0; i < fones.size(); ++i) {
    std::string nome = "fone" + std::to_string(i);
    lista += (i ? ",:" : ":") + nome;
    q.ParamByName(nome) = fones[i];
  }
  return "(" + lista + ")";
}

// People who already have one of these phones, as the confirmation lists them.
TJsonArray DuplicadosConhecidos(TConexao& c, const std::vector<std::string>& fones, const std::string& pais) {
  // This is the connection's own Query, so restarting it drops whatever result it held. The rows
  // are copied into JSON for that reason, and the list outlives the connection.
  TSQLQuery& q = c.Query;
  q.Reiniciar();
  q.SQL.Add("select p.id, p.nome, p.codigooff, p.fantasia, p.apelido  ")
      .Add("from pessoas p ")
      .Add("   join pessoas_fone pf ")
      .Add("   on pf.pessoa_id = p.id ")
      .Add("where ")
      .Add("    pf.fone in" + ListaFones(q, fones))
      .Add("and pf.codigo_pais  = :codigo_pais");
  q.ParamByName("codigo_pais") = pais;
  q.Open();
  TJsonArray registros;
  for (q.First(); !q.Eof(); q.Next()) {
    TJsonObject r = registros.AddObject();
    r.Put("id", q.FieldByName("id").AsInteger());
    r.Put("razao", q.FieldByName("nome").AsString());
    r.Put("fantasia", q.FieldByName("fantasia").AsString());
    r.Put("apelido", q.FieldByName("apelido").AsString());
  }
  return registros;
}

// A registration of this terminal with one of these phones still waits for
// the server's copy.
bool PendenteSincronizacao(TConexao& c, const std::vector<std::string>& fones, const std::string& pais) {
  TSQLQuery& q = c.Query;
  q.Reiniciar();
  // The join goes through codigooff because a waiting person has a null id, which pessoa_id could
  // never equal. The same null is what marks the registration as still waiting.
  q.SQL.Add("select p.id, p.nome, p.codigooff  ")
      .Add("from pessoas p ")
      .Add("   join pessoas_fone pf ")
      .Add("   on pf.codigooff = p.codigooff ")
      .Add("where ")
      .Add("    pf.fone in" + ListaFones(q, fones))
      .Add("and pf.codigo_pais  = :codigo_pais")
      .Add(" and p.id is null ");
  q.ParamByName("codigo_pais") = pais;
  q.Open();
  return !q.IsEmpty();
}

// Both tables are searched, since a phone row may hold a key that no person row has. The parameter
// appears in both halves of the union and is bound once.
bool CodigoEmUso(TConexao& c, const std::string& codigo) {
  TSQLQuery& q = c.Query;
  q.Reiniciar();
  q.SQL.Add("select 1 from pessoas where codigooff = :codigooff")
      .Add(" union all ")
      .Add("select 1 from pessoas_fone where codigooff = :codigooff");
  q.ParamByName("codigooff") = codigo;
  q.Open();
  return !q.IsEmpty();
}

// The key of this minute, or of the first later minute that no person or
// phone of the table holds. Call inside the registration's transaction.
std::string CodigoOfflineLivre(TConexao& c, int pdvId) {
  TPartesData agora = DecodeDateTime(Now());
  // Seconds and milliseconds are dropped because the key stops at the minute. Adding i/1440 of a
  // day then moves exactly i minutes on, across midnight too: when 23:59 is taken, the next key
  // ends in 0000 and carries the following day's date.
  agora.segundo = 0;
  agora.milissegundo = 0;
  TDateTime minuto = EncodeDateTime(agora);
  for (int i = 0; i < kMinutosParaChaveLivre; ++i) {
    std::string codigo = MontarCodigoOffline(pdvId, minuto + i / (24.0 * 60.0));
    if (!CodigoEmUso(c, codigo)) return codigo;
  }
  throw std::runtime_error("Não há código livre para o cadastro do cliente neste PDV");
}

}  // namespace

// ------------------------------------------------------------------ search

void TPessoa::MontarPesquisa(TSQLQuery& q) const {
  q.Reiniciar();
  q.SQL.Add("select p.id, p.nome , p.fantasia , p.cpf_cnpj, p.codigooff ")
      .Add(" from pessoas p ")
      .Add(" where 1  = 1 ");
  // An id overrides the other filters, the active one included, so an inactive person is still
  // found by id. The "1 = 1" above lets each filter start with "and", whichever comes first.
  if (!Id.empty()) {
    q.SQL.Add(" and p.id = :id");
    q.ParamByName("id") = Id;
  } else {
    if (!Fantasia.empty()) {
      q.SQL.Add(" and p.fantasia like :fantasia escape '\\'");
      q.ParamByName("fantasia") = PadraoPesquisa(Fantasia);
    }
    if (!Nome.empty()) {
      q.SQL.Add(" and p.nome like :nome escape '\\'");
      q.ParamByName("nome") = PadraoPesquisa(Nome);
    }
    if (!CpfCnpj.empty()) {
      q.SQL.Add(" and p.cpf_cnpj like :cpf_cnpj escape '\\'");
      q.ParamByName("cpf_cnpj") = PadraoPesquisa(CpfCnpj);
    }
    // ativo is compared as text, and this filter is present in every search without an id: with
    // Ativo false the search lists the inactive people, not everybody.
    q.SQL.Add(" and p.ativo =:ativo");
    q.ParamByName("ativo") = Ativo ? "true" : "false";
    if (Colaborador) q.SQL.Add(" and p.colaborador = 'true'");
    if (EmpresaRegistroId > 0) {
      q.SQL.Add(" and p.empresa_registro_id = :empresa_registro_id");
      q.ParamByName("empresa_registro_id") = std::to_string(EmpresaRegistroId);
    }
    if (!Fone.empty()) {
      // An exists test, rather than a join, keeps a person with several matching phones on one
      // row. The filter is reduced to its digits, so "(11) 3333" searches for %113333%.
      q.SQL.Add(" and exists (select 1 from pessoas_fone pf  where pf.pessoa_id = p.id  and pf.fone like :fone")
          .Add(" ) ");
      q.ParamByName("fone") = "%" + SomenteNumeros(Fone) + "%";
    }
  }
  q.SQL.Add(" order by p.nome");
}

void TPessoa::Pesquisar(TConexao* conexao) const {
  if (!conexao) return;
  try {
    MontarPesquisa(conexao->Query);
    conexao->Query.Open();
  } catch (const std::exception& e) {
    // The screen keeps what its grid shows; the cause goes to the log.
    GravarLog(std::string("Pesquisa de pessoas: ") + e.what());
  }
}

// -------------------------------------------------------------- code check

bool TPessoa::Validar(const std::string& codigo) {
  TConexao c;
  TSQLQuery& q = c.Query;
  q.Reiniciar();
  // Someone whose name is null or blank is left out here and therefore gets the same "invalid"
  // message as an unknown id.
  q.SQL.Add("select nome, ativo from pessoas where id = :id and trim(nome) <> '' ");
  q.ParamByName("id") = codigo;
  q.Open();
  if (q.IsEmpty()) {
    dialogos().Erro(kMsgRegistroInvalido);
    return false;
  }
  // The text "false", in upper or lower case, is what blocks a person; an empty value passes as
  // active. Nome is assigned after this test, so a refused code leaves it as it was.
  if (LowerCase(q.FieldByName("ativo").AsString()) == "false") {
    dialogos().Erro(kMsgCadastroInativado);
    return false;
  }
  Nome = q.FieldByName("nome").AsString();
  return true;
}

// -------------------------------------------------------- quick registration

bool TPessoa::CadastroRapido() {
  // Cleared at the start so that after a refused or failed attempt CodigoOff() is empty instead of
  // returning the previous customer's key.
  codigoOff_.clear();
  std::string digitos = SomenteNumeros(Fone);
  if (Trim(Apelido).empty()) {
    dialogos().Aviso(kMsgApelidoNaoInformado);
    return false;
  }
  bool foneValido = true;
  std::vector<std::string> fones = FonesParaConferir(CodigoPais, digitos, foneValido);
  if (!foneValido) {
    dialogos().Aviso(kMsgTelefoneInvalido);
    return false;
  }
  // The server matches a terminal's registrations by the key that begins
  // with the terminal's own id; without one the key would be no one's.
  int pdvId = Sessao->GetPdvId();
  if (pdvId <= 0) {
    dialogos().Aviso(kMsgPdvSemId);
    return false;
  }
  std::string pais = SomenteNumeros(CodigoPais);

  // The list is empty for countries other than "55", and for them neither the duplicate check nor
  // the pending check runs.
  if (!fones.empty()) {
    TJsonArray duplicados;
    {
      // The inner block ends this connection's scope before the dialog opens, so it is not held
      // while the operator decides.
      TConexao c;
      duplicados = DuplicadosConhecidos(c, fones, pais);
    }
    if (duplicados.Count() > 0) {
      {
        // An earlier confirmation left in the session would otherwise approve this duplicate. The
        // dialog must have opened and must also have left kRetornoConfirmado; anything else counts
        // as declined.
        std::lock_guard l(Sessao->Trava());
        Sessao->RetornoConfirmacao.clear();
      }
      bool aberto = dialogos().AbrirModal("TfrmConfirmaCliente", TJsonObject().Put("pessoas", duplicados));
      if (!aberto || Sessao->Ler(Sessao->RetornoConfirmacao) != kRetornoConfirmado) return false;
    } else {
      TConexao c;
      if (PendenteSincronizacao(c, fones, pais)) {
        dialogos().Informacao(kMsgCadastroPendente);
        return false;
      }
    }
  }

  // Converted after the duplicate question, so an operator who declines finds the date still as
  // typed.
  Nascimento = NascimentoParaISO(Nascimento);

  TConexao c;
  // Opened before the key is chosen, so the search for a free key and the inserts that take it
  // belong to the same transaction. An exception before Confirmar leaves neither the rows nor the
  // queue entry behind.
  TTransacaoSQL transacao(dm->Conector());
  std::string codigo = CodigoOfflineLivre(c, pdvId);

  TJsonObject pessoa;
  pessoa.Put("nome", Nome);
  pessoa.Put("apelido", Apelido);
  pessoa.Put("cpf_cnpj", Cpf);
  pessoa.Put("cliente", true);
  pessoa.Put("codigooff", codigo);
  pessoa.Put("ativo", true);
  pessoa.Put("datacriacao", AgoraISO8601UTC());
  pessoa.Put("dataatualizacao", AgoraISO8601UTC());
  if (!Nascimento.empty()) pessoa.Put("nascimento_fundacao", Nascimento);

  TJsonObject fone;
  // The phone is stored as typed, digits only. The form with the extra 9 serves the lookup alone
  // and is not written.
  fone.Put("fone", digitos);
  fone.Put("tipo", "pessoal");
  fone.Put("ativo", true);
  fone.Put("datacriacao", AgoraISO8601UTC());
  fone.Put("contato", Apelido);
  fone.Put("dataatualizacao", AgoraISO8601UTC());
  fone.Put("codigo_pais", pais);
  fone.Put("codigooff", codigo);

  c.Inserir("pessoas", pessoa);
  c.Inserir("pessoas_fone", fone);
  // The phone list joins the object after both inserts, so it is part of the queued message but
  // not of the data given to the pessoas insert.
  TJsonArray fonesRegistro;
  fonesRegistro.Add(fone);
  pessoa.Put("fones", fonesRegistro);
  GravarFilaSincronizacao(c, "cliente", pessoa);
  transacao.Confirmar();
  // Set after the commit, so CodigoOff() never gives a key whose registration was not written.
  codigoOff_ = codigo;
  return true;
}

// ------------------------------------------------------------------ helpers

std::string PadraoPesquisa(std::string_view filtro) {
  std::string padrao = "%";
  for (char ch : filtro) {
    // The typed wildcards and the backslash itself get a backslash in front, matching the escape
    // clause in MontarPesquisa. For example "50% a" becomes %50\%%a%, where the blank has turned
    // into the second, active wildcard.
    if (ch == '\\' || ch == '%' || ch == '_') {
      padrao += '\\';
      padrao += ch;
    } else if (ch == ' ') {
      padrao += '%';
    } else {
      padrao += ch;
    }
  }
  return padrao + "%";
}

std::string MontarCodigoOffline(int pdvId, TDateTime local) {
  return FormatFloat("000000", pdvId) + FormatDateTime("ddmmyyyyhhnn", local);
}

bool EhCodigoOffline(std::string_view codigo) {
  // Six digits of terminal id plus twelve of date and time make eighteen.
  if (codigo.size() != 18) return false;
  for (char ch : codigo)
    if (ch < '0' || ch > '9') return false;
  return true;
}

std::vector<std::string> FonesParaConferir(const std::string& codigoPais, const std::string& digitos,
                                           bool& valido) {
  valido = true;
  std::vector<std::string> fones;
  if (codigoPais != "55") return fones;
  if (digitos.size() < 10) {
    valido = false;
    return fones;
  }
  // A 9 goes in after the two-digit area code: "1133334444" gives "11933334444" first and then
  // itself. The reverse is not tried, so an eleven-digit number is looked up in that one form.
  if (digitos.size() == 10) fones.push_back(digitos.substr(0, 2) + "9" + digitos.substr(2));
  fones.push_back(digitos);
  return fones;
}

std::string NascimentoParaISO(const std::string& nascimento) {
  TDateTime data;
  if (TryStrToDate(nascimento, data)) return FormatDateTime("yyyy-mm-dd", data);
  // Keeps the first five characters and supplies the year, so "12/05/____" is read as 12/05/9999
  // and returned as "9999-05-12". An empty text fails both readings, and the registration then
  // omits the birth date.
  if (TryStrToDate(nascimento.substr(0, 5) + "/9999", data)) return FormatDateTime("yyyy-mm-dd", data);
  return "";
}

const std::vector<TPaisFone>& PaisesFone() {
  static const std::vector<TPaisFone> paises = {
      {"Argentina", "54"}, {"Brasil", "55"}, {"Chile", "56"}, {"Paraguai", "595"}, {"Uruguai", "598"}};
  return paises;
}

// The name must match the list exactly, accents and case included; "uruguai" in lower case falls
// through to "55".
std::string CodigoPaisPorNome(const std::string& pais) {
  for (const auto& p : PaisesFone())
    if (pais == p.Nome) return p.Codigo;
  return "55";
}

bool ConfirmaDuplicar(const std::string& texto) { return LowerCase(Trim(texto)) == "duplicar"; }

std::string RetornoPessoa(const std::string& id, const std::string& codigoOff) {
  return Trim(id).empty() ? codigoOff : id;
}

bool LocalizarPessoa(std::string& codigo, std::string& nome, bool apenasColaboradores) {
  if (codigo.empty()) {
    {
      std::lock_guard l(Sessao->Trava());
      // Clearing the last pick makes a cancelled search leave codigo empty, which ends in false
      // below without a message.
      Sessao->RetornoId.clear();
    }
    dialogos().AbrirModal("TfrmFiltroCliente",
                          TJsonObject().Put("ModoSelecao", true).Put("ApenasColaboradores", apenasColaboradores));
    std::string escolhido = Sessao->Ler(Sessao->RetornoId);
    if (!escolhido.empty()) codigo = escolhido;
  }
  // Emptied before the check so a refused code never keeps the former person's name beside it. The
  // code itself stays as it was given.
  nome.clear();
  if (codigo.empty()) return false;
  TPessoa pessoa;
  if (!pessoa.Validar(codigo)) return false;
  nome = pessoa.Nome;
  return true;
}

int32_t EmpresaFiltroVendedor(const std::string& empresaSelecionada) {
  // Tested before the conversion, because "-1" is also a readable number and would be returned as
  // a company id. "7" gives 7, while an empty selection gives the session's company.
  if (empresaSelecionada == "-1") return 0;
  int64_t id;
  if (TryStrToInt(empresaSelecionada, id)) return static_cast<int32_t>(id);
  return Sessao->GetEmpresaId();
}
