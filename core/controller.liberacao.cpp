/*
 * Lets a restricted operation go ahead once an operator, a supervisor or the server has released
 * it. tLiberacao::Executar may first check the logged-in operator, then opens a modal window
 * driven by TDialogoLiberacao. There the release comes from a plain confirmation, from a card or
 * password checked against the local tables, or from a remote request that TPermissaoWait posts
 * and polls on its own thread. The outcome lands in Liberado. Memo holds the text that is logged
 * and Linhas the text sent to the server, so lines are added to both together. The waiting thread
 * reaches the window through posted functions, and its results are read after it is joined.
 */
#include "controller.liberacao.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "dialogos.h"
#include "formatacao.h"
#include "funcoes.h"
#include "funcoes.servidor.h"
#include "jsonpack.h"
#include "model.request.http.h"
#include "sqlquery.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "zub.conexao.h"

namespace {

// Number of the remote release in the failure messages of the server.
constexpr int kNumeroFalha = 5;

struct TTipoInfo {
  const char* descricao;  // tipo_liberacao, blanks included
  const char* nome;       // flag
};

// Indexed by Tipo, so the position is the kind's number: inserting or reordering an entry would
// change what every later number means. The two empty pairs hold the places of kinds 7 and 8. The
// blanks around some texts go unchanged into the log and the remote request.
const TTipoInfo kTipos[] = {
    {"Ctrl + A ", "ctrl_a"},
    {"Remoção Item da venda", "item_removido"},
    {"Cancelar Venda", "venda_inutilizada"},
    {"Desconto", "desconto"},
    {"Limite Credito", "limite_credito"},
    {"Inadimplencia", "inadimplencia"},
    {" Produto Sem Saldo", "produto_sem_saldo"},
    {"", ""},
    {"", ""},
    {" Dispensa de Juros e Multa", "dispensa_juros_multa"},
    {" Divergencia Pré-venda", "divergencia_pre_venda"},
    {" Permitir Venda Sem Pré-Venda Iniciada", "venda_sem_pre_venda"},
};

// Kinds answered by a flag of the level rather than by a resource.
bool TipoPorNivel(uint8_t tipo) {
  switch (tipo) {
    case 4: case 5: case 6: case 7: case 9: case 10: case 11: return true;
    default: return false;
  }
}

// Guards the id below, which the waiting thread writes when the server answers and the dialog
// clears before each new request.
std::mutex travaPendente;
std::string permissaoPendenteId;

void DefinirPermissaoPendenteId(const std::string& id) {
  std::lock_guard l(travaPendente);
  permissaoPendenteId = id;
}

// Set for as long as Executar has its window open, null otherwise.
tLiberacao* liberacaoEmExibicao = nullptr;

// Equal texts, compared in a time that does not depend on where they differ.
bool IguaisTempoConstante(const std::string& a, const std::string& b) {
  // CRYPTO_memcmp reads the same number of bytes from both buffers, so different lengths must be
  // ruled out first.
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Overwrites a secret before letting it go.
void Apagar(std::string& s) {
  // A plain memset just before the clear could be dropped by the optimizer as a dead store;
  // OPENSSL_cleanse is not.
  if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
  s.clear();
}

std::string Juntar(const std::vector<std::string>& linhas) {
  std::string t;
  for (size_t i = 0; i < linhas.size(); ++i) {
    // The break goes between lines, not after the last: "a", "", "b" give "a\n\nb", and an empty
    // list gives an empty text.
    if (i) t += '\n';
    t += linhas[i];
  }
  return t;
}

// A business request of kind 5 with the operator's token.
void PrepararRequisicao(TRequisicao& r, const std::string& metodo) {
  r.UrlBase = GetURLBase(5);
  r.Token = ObterTokenJWT();
  r.Metodo = metodo;
}

// Puts the memo and Linhas back as they were when a grant could not be
// recorded.
struct TDesfazerLinhas {
  // Keeps sizes, not copies, which is enough because lines are only appended while a grant is
  // being made. It must be built before the first of those lines. With 4 lines in the memo and 6
  // in Linhas, a grant that adds 3 leaves 7 and 9, and Desfazer cuts them back to 4 and 6.
  tLiberacao& l;
  size_t memo, linhas;
  TDesfazerLinhas(tLiberacao& x) : l(x), memo(x.Dialogo().Memo.size()), linhas(x.Linhas.size()) {}
  void Desfazer() {
    l.Dialogo().Memo.resize(memo);
    l.Linhas.resize(linhas);
  }
};

}  // namespace

std::string PermissaoPendenteId() {
  std::lock_guard l(travaPendente);
  return permissaoPendenteId;
}

tLiberacao* LiberacaoEmExibicao() { return liberacaoEmExibicao; }

// ------------------------------------------------------------ tLiberacao

tLiberacao::tLiberacao() : dialogo_(std::make_unique<TDialogoLiberacao>(*this)) {
  // The shop's name goes into Linhas alone: the remote approver sees it, while the memo, and so
  // the log, does not get it from here. Without a session the name stays empty.
  std::string loja;
  if (Sessao) loja = Sessao->Ler(Sessao->NomeResumido);
  Linhas.push_back("Loja: " + loja);
  Linhas.push_back("");
}

tLiberacao::~tLiberacao() = default;

// Pads the label with dots up to largura in the memo only. "Forma Liberacao" has 15 characters, so
// a width of 20 gives "Forma Liberacao.....: Automatica" there and "Forma Liberacao: Automatica"
// in Linhas. A longer label is not cut. The test for a positive width comes before the cast, which
// would turn a negative one into a huge number.
void tLiberacao::AdicionarLinha(const std::string& rotulo, const std::string& valor, int largura) {
  size_t tamanho = TamanhoUtf8(rotulo);
  std::string pontos = largura > 0 && static_cast<size_t>(largura) > tamanho
                           ? std::string(static_cast<size_t>(largura) - tamanho, '.')
                           : std::string();
  dialogo_->Memo.push_back(rotulo + pontos + ": " + valor);
  Linhas.push_back(rotulo + ": " + valor);
  dialogo_->Atualizar();
}

void tLiberacao::AdicionarLinhaEmBranco() {
  dialogo_->Memo.push_back("");
  Linhas.push_back("");
  dialogo_->Atualizar();
}

// A kind past the end of the table gives an empty text instead of reading outside it.
std::string tLiberacao::GetDescricaoTipo() const { return Tipo < std::size(kTipos) ? kTipos[Tipo].descricao : ""; }

std::string tLiberacao::GetNomeTipo() const { return Tipo < std::size(kTipos) ? kTipos[Tipo].nome : ""; }

void tLiberacao::Executar() {
  // A request run again starts from nothing: a grant of the last run must
  // not let Esc through this one.
  Liberado = false;
  LiberadoSemDialogo = false;
  // When the setting demands a password, the operator's own level is not looked at and the window
  // opens asking for credentials. Otherwise a level that passes only sets LiberadoSemDialogo,
  // which makes FormShow present the confirmation page; the window opens either way.
  if (!Sessao->GetExigirLiberacaoSenha()) {
    if (Sessao->GetNivelUsuario("") == "1")
      LiberadoSemDialogo = true;
    else
      VerificarRegra(true);
  }
  Liberado = false;
  // The window is opened by name, with no object passed, so LiberacaoEmExibicao is what leads to
  // this request. The previous pointer is put back on both ways out, so a request opened from
  // within another does not lose the outer one and no pointer to a finished request remains.
  tLiberacao* anterior = liberacaoEmExibicao;
  liberacaoEmExibicao = this;
  try {
    // Without the window nothing can be granted; say why in the log.
    if (!dialogos().AbrirModal("TfrmLiberacao")) ::GravarLog("Liberação: tela TfrmLiberacao não registrada");
  } catch (...) {
    liberacaoEmExibicao = anterior;
    throw;
  }
  liberacaoEmExibicao = anterior;
}

void tLiberacao::VerificarRegra(bool modoOperador) {
  Liberado = false;
  // Kinds 0, 1, 2 and 8 are checked as a resource path and verb, with {p} passed literally as part
  // of the path. The kinds of TipoPorNivel pass empty texts, because ValidarUsuario then asks
  // VerificarNivel and does not use them.
  switch (Tipo) {
    case 0: ValidarUsuario("/vendas/ctrl-a", "get", modoOperador); break;
    case 1: ValidarUsuario("/vendas/{p}/item/{p}", "delete", modoOperador); break;
    case 2: ValidarUsuario("/vendas/{p}", "delete", modoOperador); break;
    case 8: ValidarUsuario("/vendas/{p}/vercusto", "get", modoOperador); break;
    default:
      if (TipoPorNivel(Tipo))
        ValidarUsuario("", "", modoOperador);
      else
        dialogos().Informacao("Regra não identificada, contate suporte");
  }
}

// Finds one user, then checks in order that it exists, is active, has the right password and has
// the level. The user is the session's own in operator mode, the card's owner when a card was
// read, and otherwise the typed name. Only the typed name needs a password. Each refusal shows its
// message and leaves Liberado false.
void tLiberacao::ValidarUsuario(const std::string& url, const std::string& metodo, bool modoOperador) {
  TDialogoLiberacao& d = *dialogo_;
  // A card code wins over a typed user name when both are filled in.
  bool porCartao = !modoOperador && !Trim(d.Cartao).empty();

  TSQLQuery q(dm->Conector());
  // The left join keeps a user that has no schema row, so that user is reported as inactive
  // further down rather than as not found.
  q.SQL.Add("select u.id, us.nivel_id, us.ativo, u.ativo ativo_usuario, us.usuario_id schema_usuario_id,")
      .Add("       u.chavecartao, u.senha, u.nome_completo nome")
      .Add("from usuarios u")
      .Add("left join usuario_schema us on us.usuario_id = u.id");
  if (modoOperador) {
    q.SQL.Add("where u.id = :id");
    q.ParamByName(":id") = Sessao->GetUsuarioId();
  } else if (porCartao) {
    // The reader types the card's code; the table keeps it in Base64.
    q.SQL.Add("where trim(u.chavecartao) = :chave");
    std::string chave = CodificarBase64(Trim(d.Cartao));
    q.ParamByName(":chave") = chave;
    Apagar(chave);
  } else {
    q.SQL.Add("where trim(u.usuario) = :usuario");
    q.ParamByName(":usuario") = Trim(d.Usuario);
  }
  // The first schema row, as the session's level lookup takes it.
  q.SQL.Add("order by u.hibrido_id, us.hibrido_id");
  q.Open();
  q.LimparParametros();

  if (q.IsEmpty()) {
    dialogos().Informacao("Usuario não localizado");
    return;
  }
  std::string id = q.FieldByName("id").AsString();
  std::string nivel = Trim(q.FieldByName("nivel_id").AsString());
  std::string nome = q.FieldByName("nome").AsString();
  // Only an active user of an active schema row may act here.
  bool inativo = LowerCase(Trim(q.FieldByName("ativo").AsString())) == "false" ||
                 LowerCase(Trim(q.FieldByName("ativo_usuario").AsString())) == "false" ||
                 q.FieldByName("schema_usuario_id").IsNull();
  if (inativo) {
    dialogos().Informacao("Usuario Inativo");
    return;
  }
  if (!modoOperador && !porCartao) {
    // Only the stored hash is lowered here, so the comparison relies on MD5Texto returning
    // lower-case digits.
    std::string digitada = MD5Texto(d.Senha);
    std::string guardada = LowerCase(q.FieldByName("senha").AsString());
    bool confere = IguaisTempoConstante(digitada, guardada);
    Apagar(digitada);
    Apagar(guardada);
    if (!confere) {
      dialogos().Informacao("Senha Invalida");
      return;
    }
  }

  // VerificarNivel already passes level 1, so the test below matters for the kinds answered by a
  // resource. VerificarNivel may also show a message of its own before the general refusal.
  bool permitido = TipoPorNivel(Tipo) ? VerificarNivel(nivel) : Sessao->VerificarPermissao(url, metodo, nivel);
  // The unrestricted level. The operator's own check only ever decides the
  // automatic grant; Liberado is left to the dialog.
  if (nivel == "1") permitido = true;
  // Leaves before any line or log record is written: if the operator confirms, acAvancarExecute
  // writes them.
  if (modoOperador) {
    LiberadoSemDialogo = permitido;
    return;
  }
  Liberado = permitido;
  if (!Liberado) {
    dialogos().Informacao(nome + " não possui nivel de permissão: ");
    return;
  }
  // Taken before the blank lines, so that undoing removes them too.
  TDesfazerLinhas desfazer(*this);
  AdicionarLinhaEmBranco();
  AdicionarLinhaEmBranco();
  AdicionarLinha("Forma Liberacao", d.OpcaoCartao ? "Através de cartão" : "Através de Usuario e Senha", 20);
  try {
    // Comes after the lines because the record stores the memo as it stands. The id is that of the
    // user who releases, not of the operator who asked.
    GravarLog(id);
  } catch (...) {
    // Not recorded, not granted.
    Liberado = false;
    desfazer.Desfazer();
    throw;
  }
}

// Answers for the kinds of TipoPorNivel from the columns of the level's row. A level with no row
// is refused with a message.
bool tLiberacao::VerificarNivel(const std::string& nivelId) {
  std::string nivel = Trim(nivelId);
  if (nivel == "1") return true;
  TSQLQuery q(dm->Conector());
  q.SQL.Add("select * from nivel where id = :id order by hibrido_id");
  q.ParamByName(":id") = nivel;
  q.Open();
  if (q.IsEmpty()) {
    dialogos().Informacao("Nivel de permissão não localizado");
    return false;
  }
  // The column must hold exactly "true" once trimmed; "True" or an empty value counts as no.
  auto flag = [&](const char* coluna) { return Trim(q.FieldByName(coluna).AsString()) == "true"; };
  switch (Tipo) {
    case 6: return flag("permitir_venda_sem_saldo");
    case 4: return flag("permitir_limite_excedido");
    case 5: return flag("permitir_venda_inadimplente");
    case 9: return flag("dispensar_juros");
    case 10: return flag("permitir_divergencia_itens");
    case 11: return flag("permitir_venda_sem_pre_venda");
    // This kind needs both the credit limit flag and the overdue flag. The first one missing is
    // the one reported.
    case 7: {
      if (!flag("permitir_limite_excedido")) {
        dialogos().Aviso("Usuario não possui permissão para Limite excedido");
        return false;
      }
      if (!flag("permitir_venda_inadimplente")) {
        dialogos().Aviso("Usuario não possui permissão para Liberar Vendas com crediario em atraso");
        return false;
      }
      return true;
    }
    default: return false;
  }
}

// Inside tLiberacao this hides the free function of the same name, hence the :: on calls meant for
// the text log. Failures are left to propagate, because both callers withdraw the grant when the
// record cannot be written.
void tLiberacao::GravarLog(const std::string& liberadorId) {
  TJsonObject o;
  o.Put("usuario_requerente_id", Sessao->GetUsuarioId());
  o.Put("usuario_liberacao_id", liberadorId);
  o.Put("text", Juntar(dialogo_->Memo));
  o.Put("tabela", Tabela);
  o.Put("acao", "A");
  o.Put("tipo_liberacao", GetDescricaoTipo());
  o.Put("referente", Referente);
  o.Put("hash", Hash);
  o.Put("flag", GetNomeTipo());
  TConexao c;
  c.Inserir("log_hibrido", o);
}

// -------------------------------------------------------- TPermissaoWait

TPermissaoWait::TPermissaoWait(std::string corpo, std::chrono::milliseconds intervalo,
                               std::function<void(const std::string&)> aoMudarStatus,
                               std::function<void()> aoTerminar)
    : corpo_(std::move(corpo)),
      intervalo_(intervalo),
      aoMudarStatus_(std::move(aoMudarStatus)),
      aoTerminar_(std::move(aoTerminar)) {}

// The thread must be stopped and joined first: destroying a std::thread that is still joinable
// ends the program.
TPermissaoWait::~TPermissaoWait() {
  Encerrar();
  Esperar();
}

// Call once per object, since assigning over a running std::thread also ends the program.
void TPermissaoWait::Iniciar() { thread_ = std::thread([this] { Execute(); }); }

// Ends the wait and tells the caller whether it was the one to end it. Cancel, answer and failure
// may race, and only the one that gets true may settle the outcome. The notice wakes Execute from
// its pause at once.
bool TPermissaoWait::Encerrar() {
  std::lock_guard l(trava_);
  bool estava = aguardando_;
  aguardando_ = false;
  acordar_.notify_all();
  return estava;
}

bool TPermissaoWait::Aguardando() const {
  std::lock_guard l(trava_);
  return aguardando_;
}

void TPermissaoWait::Esperar() {
  if (thread_.joinable()) thread_.join();
}

// Runs on the waiting thread: posts the request, publishes its id, then counts and polls until
// somebody calls Encerrar. Exceptions are caught here because one leaving a thread's function
// would end the program.
void TPermissaoWait::Execute() {
  try {
    TRequisicao r;
    PrepararRequisicao(r, "post");
    r.Complemento = "auth/permission";
    r.Corpo = corpo_;
    if (!r.Executar()) {
      if (Encerrar()) Mensagem = MensagemFalha(r, kNumeroFalha);
    } else {
      std::string id = Trim(r.Retorno.Ler("id").AsString());
      // Published even if the operator gave up during the post, so that EnviarCancelamento finds
      // the id after the join.
      DefinirPermissaoPendenteId(id);
      int passo = 0, segundos = 0;
      while (Aguardando()) {
        // The first six rounds only count and pause; polling starts in the seventh, after six
        // intervals, and repeats in each later round. The number shown counts rounds, so it
        // matches seconds only when the interval is one second.
        if (++passo >= 7) Consultar(id);
        // Consultar may just have ended the wait, and no further status should then be shown.
        if (!Aguardando()) break;
        StatusTexto = "Aguardando Resposta (" + std::to_string(++segundos) + "s)  ";
        if (aoMudarStatus_) aoMudarStatus_(StatusTexto);
        std::unique_lock l(trava_);
        // The predicate covers a stop that came before the pause began and wakes without cause.
        // The lock is released at the end of each round, before Aguardando takes it again.
        acordar_.wait_for(l, intervalo_, [this] { return !aguardando_; });
      }
    }
  } catch (const std::exception& e) {
    GravarLog("Liberação remota: " + TrechoParaLog(e.what()));
    if (Encerrar()) Mensagem = e.what();
  }
  Encerrar();
  // Set after the results are in place, because the dialog's loop stops on Terminou. The callback
  // comes last, to wake that loop so it looks.
  terminou_ = true;
  if (aoTerminar_) aoTerminar_();
}

// One poll. A failed request ends the wait with its message and is not retried. A status other
// than authorized or denied changes nothing, so the next round asks again.
void TPermissaoWait::Consultar(const std::string& id) {
  TRequisicao r;
  PrepararRequisicao(r, "get");
  r.Endpoint = "auth/permission";
  r.Complemento = CodificarSegmento(id);
  if (!r.Executar()) {
    if (Encerrar()) Mensagem = MensagemFalha(r, kNumeroFalha);
    return;
  }
  std::string status = r.Retorno.Ler("status").AsString();
  std::string autorizador = r.Retorno.Ler("n_autorizador").AsString();
  std::string meio = r.Retorno.Ler("meio_liberacao").AsString();
  std::string s = LowerCase(status);
  if (s == "autorizado") {
    if (!Encerrar()) return;  // the operator gave up first
    MeioLiberacao = meio;
    Mensagem = status + " por " + autorizador + " via " + meio;
    Liberado = true;
  } else if (s == "negado") {
    if (Encerrar()) Mensagem = "Negado por : " + autorizador;
  }
}

// ----------------------------------------------------- TDialogoLiberacao

TDialogoLiberacao::TDialogoLiberacao(tLiberacao& liberacao) : liberacao_(liberacao) {
  // Anything but "cartao" in conf.ini, a missing entry included, starts with user and password.
  OpcaoCartao = LowerCase(Trim(LerConfIni("liberacao", "tipo"))) == "cartao";
}

TDialogoLiberacao::~TDialogoLiberacao() {
  // The thread's callbacks use this object, so it has to finish before the members go.
  if (espera_) {
    espera_->Encerrar();
    espera_->Esperar();
  }
  ApagarSegredos();
}

void TDialogoLiberacao::Ligar(TJanelaLiberacao* janela) { janela_ = janela; }

void TDialogoLiberacao::Atualizar() {
  if (janela_) janela_->Atualizar();
}

void TDialogoLiberacao::Focar(TCampoLiberacao campo) {
  if (janela_) janela_->Focar(campo);
}

void TDialogoLiberacao::ApagarSegredos() {
  Apagar(Senha);
  Apagar(Cartao);
}

void TDialogoLiberacao::FormShow() {
  exibido_ = true;
  // The confirmation page appears only when Executar found that the operator's own level is
  // enough.
  confirmacao_ = liberacao_.LiberadoSemDialogo;
  if (confirmacao_) {
    Atualizar();
    Focar(TCampoLiberacao::Principal);
  } else {
    TrocarOpcao(OpcaoCartao);
  }
}

void TDialogoLiberacao::TrocarOpcao(bool cartao) {
  OpcaoCartao = cartao;
  // Switching drops whatever was typed, so a card code cannot remain behind and take precedence
  // over a user name. Focus moves only once the window has been shown.
  ApagarSegredos();
  Usuario.clear();
  Atualizar();
  if (exibido_) Focar(cartao ? TCampoLiberacao::Cartao : TCampoLiberacao::Usuario);
}

void TDialogoLiberacao::acAvancarExecute() {
  // Only the confirmation page grants without credentials.
  if (!confirmacao_ || aguardando_) return;
  // Confirms an automatic release. The line is added before the record is written, since the
  // record stores the memo. If writing fails, both the grant and the line are taken back and the
  // window stays open; EAbortar does so without a message.
  TDesfazerLinhas desfazer(liberacao_);
  liberacao_.Liberado = true;
  liberacao_.AdicionarLinha("Forma Liberacao", "Automatica", 20);
  try {
    liberacao_.GravarLog(std::to_string(Sessao->GetUsuarioId()));
  } catch (const EAbortar&) {
    liberacao_.Liberado = false;
    desfazer.Desfazer();
    Atualizar();
    return;
  } catch (const std::exception& e) {
    liberacao_.Liberado = false;
    desfazer.Desfazer();
    Atualizar();
    dialogos().Erro(e.what());
    return;
  }
  FecharJanela();
}

void TDialogoLiberacao::acLIberacaoExecute() {
  if (aguardando_) return;
  if (Trim(Cartao).empty() && Trim(Usuario).empty()) {
    dialogos().Informacao("Usuario não informado");
    return;
  }
  try {
    // The result comes back in Liberado; refusals have already shown their own message.
    liberacao_.VerificarRegra(false);
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    liberacao_.Liberado = false;
    dialogos().Erro(e.what());
  }
  // The password and the card's code are not kept past their check.
  ApagarSegredos();
  Atualizar();
  if (liberacao_.Liberado) {
    FecharJanela();
    return;
  }
  // The user name is kept, so after a refusal only the password has to be typed again.
  Focar(OpcaoCartao ? TCampoLiberacao::Cartao : TCampoLiberacao::Senha);
}

std::string TDialogoLiberacao::CorpoRequisicao() {
  TJsonObject corpo;
  corpo.Put("empresa_id", Sessao->GetEmpresaId());
  corpo.Put("tabela", liberacao_.Tabela);
  corpo.Put("requerente_id", Sessao->GetUsuarioId());
  // Sends Linhas, which carries the shop's name and no padding dots, rather than the memo.
  corpo.Put("text", Juntar(liberacao_.Linhas));
  corpo.Put("acao", "A");
  corpo.Put("tipo_liberacao", liberacao_.GetDescricaoTipo());
  corpo.Put("status", "pendente");
  corpo.Put("schemaInfoID", Sessao->GetSchemaInfoId());
  return corpo.Stringify();
}

void TDialogoLiberacao::acRedeExecute() {
  // The window goes on handling clicks while Aguardar runs below, so this method can be entered
  // again before it returns. It also does nothing on the confirmation page.
  if (aguardando_ || espera_ || confirmacao_) return;
  std::string corpo;
  try {
    corpo = CorpoRequisicao();
  } catch (const EAbortar&) {
    return;
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
    return;
  }
  // A new request: an id left by the last one must never be cancelled or
  // polled in its place.
  DefinirPermissaoPendenteId("");
  liberacao_.Mensagem.clear();
  cancelado_ = false;
  fecharAoTerminar_ = false;
  aguardando_ = true;
  StatusEspera = "Aguardando Resposta ";
  Atualizar();

  // The callbacks run on the waiting thread, so they use this copy of the pointer and leave the
  // dialog's fields to the function posted to the window.
  TJanelaLiberacao* janela = janela_;
  auto aoMudarStatus = [this, janela](const std::string& texto) {
    if (!janela) return;
    janela->Postar([this, texto] {
      // A text posted just before the end may run after the wait is over and must not overwrite
      // the reset status.
      if (!aguardando_) return;
      StatusEspera = texto;
      Atualizar();
    });
  };
  auto aoTerminar = [janela] {
    if (janela) janela->Postar([] {});  // wakes the waiting loop
  };
  espera_ = std::make_unique<TPermissaoWait>(corpo, IntervaloEspera, aoMudarStatus, aoTerminar);
  espera_->Iniciar();
  if (janela) janela->Aguardar([this] { return espera_->Terminou(); });
  // Joins the thread before its results are read. Without a window, this is where the whole wait
  // takes place.
  espera_->Esperar();

  liberacao_.Mensagem = espera_->Mensagem;
  bool liberado = espera_->Liberado;
  std::string meio = espera_->MeioLiberacao;
  espera_.reset();
  aguardando_ = false;
  StatusEspera = "Aguardando Resposta ";

  // Checked before the result: a cancelled request is withdrawn on the server and the window
  // closes without a message.
  if (cancelado_) {
    EnviarCancelamento();
    Atualizar();
    FecharJanela();
    return;
  }
  if (liberado) {
    liberacao_.AdicionarLinha("Forma Liberacao", meio, 20);
    liberacao_.Liberado = true;
  }
  Atualizar();
  if (!liberacao_.Mensagem.empty() && !liberacao_.Liberado) {
    dialogos().Erro(liberacao_.Mensagem);
  } else if (liberacao_.Liberado) {
    dialogos().Informacao(liberacao_.Mensagem);
    FecharJanela();
    return;
  }
  // Reached when the operator asked to close after the wait had already ended: the refusal or
  // failure is shown first, then the window closes.
  if (fecharAoTerminar_) FecharJanela();
}

void TDialogoLiberacao::CancelarPermissao() {
  if (!espera_) return;
  // The request is cancelled on the server after the thread has finished,
  // so that a request whose id was still on its way is cancelled as well.
  if (espera_->Encerrar()) cancelado_ = true;
  fecharAoTerminar_ = true;
}

void TDialogoLiberacao::EnviarCancelamento() {
  std::string id = PermissaoPendenteId();
  // The id is empty when the post failed or brought none back, and then there is nothing to
  // cancel.
  if (id.empty()) return;
  try {
    TRequisicao r;
    PrepararRequisicao(r, "put");
    r.Endpoint = "auth/permission/" + CodificarSegmento(id);
    r.Corpo = R"({"status":"cancelado"})";
    r.AdicionarHeader("motivo", "cancelamento via api ");
    r.Executar();
  } catch (const std::exception&) {
    // A cancellation that fails is left to the server's own expiry.
  }
}

void TDialogoLiberacao::acFecharExecute() {
  if (espera_) {
    CancelarPermissao();
    return;  // closes once the thread has finished
  }
  FecharJanela();
}

// Remembers the chosen option for the next dialog, whose constructor reads it. A failed write is
// only logged, so it cannot keep the window from closing.
void TDialogoLiberacao::FormCloseQuery() {
  try {
    GravarConfIni("liberacao", "tipo", OpcaoCartao ? "cartao" : "senha");
  } catch (const std::exception& e) {
    ::GravarLog(std::string("Liberação: tipo não gravado no conf.ini: ") + e.what());
  } catch (...) {
    ::GravarLog("Liberação: tipo não gravado no conf.ini");
  }
}

void TDialogoLiberacao::FecharJanela() {
  FormCloseQuery();
  ApagarSegredos();
  // Closing comes last, once the option is saved and the secrets are wiped.
  if (janela_) janela_->Fechar();
}
