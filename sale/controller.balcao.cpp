/*
 * Runs the counter grid: keys become steps on the current row, and the rows live in memory between
 * a load from venda_itens and a post. A code typed on a row goes through the product lookup, which
 * writes the row, and the sale is then reloaded; an edited quantity, discount or final price is
 * posted, recalculated, read back and posted again with its discount settled. Each post of a
 * stored row calls back into TBalcao, which recalculates the whole sale and throws EAbortar on
 * failure, so code placed after a post runs only when it succeeded. The row state decides which of
 * these paths a key takes.
 */
#include "controller.balcao.h"

#include <algorithm>

#include "controller.venda.acoes.h"
#include "controller.venda.h"
#include "dialogos.h"
#include "funcoes.h"
#include "model.venda.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "zub.conexao.h"

namespace {

struct TDefinicaoColuna {
  const char* Campo;
  const char* Titulo;
  bool Editavel;
};

// Indexed by TColunaBalcao, so the entries must stay in the order of that enum.
const TDefinicaoColuna kColunas[kBalcaoColunas] = {
    {"produto_id", "Codigo", true},          {"descricao", "Descrição", false},
    {"n_marca", "Marca", false},             {"quantidade", "Qtde", true},
    {"valor_unitario", "Valor Unitario", false}, {"aliq_desconto", "Desconto(%)", true},
    {"valor_final", "Valor Final", true},    {"vl_produtos", "Sub-Total", false},
    {"defaultvalue", "Default", false},      {"entrega", "Entrega", true},
};

// Trimmed, so a return value of blanks counts as no choice.
std::string Retorno(std::string TSessao::*campo) { return Trim(Sessao->Ler(Sessao->*campo)); }

// Run before a dialog opens, so that closing it without a choice cannot pass off an earlier choice
// as the new one.
void LimparRetorno() {
  std::lock_guard l(Sessao->Trava());
  Sessao->RetornoId.clear();
  Sessao->RetornoComplemento.clear();
}

// Counts the sale's rows of whatever status, unlike Abrir, which loads only the open ones;
// AdicionarNaLinha compares the count before and after a lookup.
int64_t ContarItens(int64_t vendaId) {
  TConexao c;
  c.Query.SQL.Add("select count(*) n from venda_itens where hibrido_venda_id = :venda");
  c.Query.ParamByName("venda") = vendaId;
  c.Query.Open();
  return c.Query.FieldByName("n").AsInteger();
}

void ApagarItem(int64_t hibridoId) {
  TConexao c;
  c.Query_exec.SQL.Add("delete from venda_itens where hibrido_id = :id");
  c.Query_exec.ParamByName("id") = hibridoId;
  c.Query_exec.ExecSQL();
}

}  // namespace

// coluna must be a valid column here and in TituloColunaBalcao; only ColunaBalcaoEditavel accepts
// -1 or a number past the end, answering false.
const char* CampoColunaBalcao(int coluna) { return kColunas[coluna].Campo; }
const char* TituloColunaBalcao(int coluna) { return kColunas[coluna].Titulo; }
bool ColunaBalcaoEditavel(int coluna) { return coluna >= 0 && coluna < kBalcaoColunas && kColunas[coluna].Editavel; }

// ------------------------------------------------------------ TItensBalcao

void TItensBalcao::Abrir(int64_t vendaId) {
  TConexao c;
  c.Query.SQL.Add("select * from venda_itens ")
      .Add(" where hibrido_venda_id = :venda")
      .Add(" and (status is null  or status = 'rascunho' )")
      .Add(" order by hibrido_id");
  c.Query.ParamByName("venda") = vendaId;
  c.Query.Open();
  TJsonArray lidas = TConexao::DataSetParaJsonArray(c.Query);
  vendaId_ = vendaId;
  linhas_.clear();
  for (int i = 0; i < lidas.Count(); ++i) linhas_.push_back(lidas.O(i));
  // With no rows this gives -1, the value that the other methods take as no current row.
  atual_ = static_cast<int>(linhas_.size()) - 1;
  estado_ = TEstado::Navegando;
  alterados_.clear();
  Notificar();
}

void TItensBalcao::Fechar() {
  vendaId_ = 0;
  linhas_.clear();
  atual_ = -1;
  estado_ = TEstado::Fechado;
  alterados_.clear();
  Notificar();
}

void TItensBalcao::Notificar() {
  if (AoMudar) AoMudar();
}

TJsonValor TItensBalcao::Campo(const std::string& nome) const {
  if (atual_ < 0) return {};
  return linhas_[static_cast<size_t>(atual_)].Ler(nome);
}

// Does nothing when an edit is already open, so original_ keeps the values from before the first
// change and Cancelar can go back to them.
void TItensBalcao::Editar() {
  if (EmEdicao() || atual_ < 0) return;
  original_ = linhas_[static_cast<size_t>(atual_)].Clonar();
  alterados_.clear();
  estado_ = TEstado::Editando;
  Notificar();
}

// Editar opens a stored row and leaves an appended one as it is, so the same call serves both. The
// name is recorded because Postar writes only the recorded columns.
template <class T>
void TItensBalcao::DefinirCampo(const std::string& nome, T valor) {
  Editar();
  if (atual_ < 0) return;
  linhas_[static_cast<size_t>(atual_)].Put(nome, valor);
  alterados_.insert(nome);
  Notificar();
}

void TItensBalcao::Definir(const std::string& nome, double valor) { DefinirCampo(nome, valor); }
void TItensBalcao::Definir(const std::string& nome, int64_t valor) { DefinirCampo(nome, valor); }
void TItensBalcao::Definir(const std::string& nome, const std::string& valor) { DefinirCampo(nome, valor); }

void TItensBalcao::Anexar() {
  if (estado_ == TEstado::Fechado) return;
  // Settles the open row first: an appended row still there is dropped, which keeps it to one at
  // most, and a failed post throws here, before the new row is added.
  Sair();
  TJsonObject nova;
  nova.Put("hibrido_venda_id", vendaId_);
  linhas_.push_back(nova);
  atual_ = static_cast<int>(linhas_.size()) - 1;
  alterados_.clear();
  estado_ = TEstado::Inserindo;
  Notificar();
}

void TItensBalcao::Cancelar() {
  if (estado_ == TEstado::Inserindo) {
    // The appended row is both the last and the current one, so removing the last element is
    // enough.
    linhas_.pop_back();
    atual_ = static_cast<int>(linhas_.size()) - 1;
  } else if (estado_ == TEstado::Editando) {
    linhas_[static_cast<size_t>(atual_)] = original_;
  } else {
    return;
  }
  estado_ = TEstado::Navegando;
  alterados_.clear();
  Notificar();
}

void TItensBalcao::Sair() {
  // An edit that changed nothing is cancelled instead of posted, which spares a write and the
  // recalculation of the sale.
  if (estado_ == TEstado::Inserindo || (estado_ == TEstado::Editando && !Modificado()))
    Cancelar();
  else if (estado_ == TEstado::Editando)
    Postar();
}

void TItensBalcao::MoverPara(int linha) {
  if (linhas_.empty()) return;
  // Asking for the row that is already current leaves its edit open.
  if (linha != atual_) Sair();
  atual_ = std::clamp(linha, 0, static_cast<int>(linhas_.size()) - 1);
  Notificar();
}

void TItensBalcao::Postar() {
  if (!EmEdicao()) return;
  TJsonObject linha = linhas_[static_cast<size_t>(atual_)];
  if (linha.Ler("produto_id").AsInteger() != 0) {
    linha.Put("vl_produtos", Arredondar(-1, linha.Ler("quantidade").AsNumber() * linha.Ler("valor_final").AsNumber()));
    // Nobody typed this column, so it is recorded here to be among those written: quantity 3 at a
    // final price of 9.90 stores 29.70.
    alterados_.insert("vl_produtos");
  }
  // The appended row stays in Inserindo with its values in memory, and AposPostar is not called
  // for it.
  if (estado_ == TEstado::Inserindo) {
    Notificar();
    return;
  }
  TJsonObject alteracao;
  alteracao.Put("hibrido_id", linha.Ler("hibrido_id"));
  for (const std::string& nome : alterados_)
    if (nome != "produto_id" && nome != "hibrido_id") alteracao.Put(nome, linha.Ler(nome));
  std::string erro;
  try {
    // Makes a failed write raise within this block, so that its message can be caught and handed
    // to AposPostar.
    TConexao::TFalhasLevantam levantar;
    TConexao c;
    c.Atualizar("venda_itens", alteracao);
  } catch (const std::exception& e) {
    erro = e.what();
  }
  // The edit is closed before AposPostar, which may reload the sale or throw: in both cases the
  // row is no longer in edit.
  estado_ = TEstado::Navegando;
  alterados_.clear();
  if (AposPostar) AposPostar(erro);
  // Read after AposPostar so that the row shows what the recalculation stored, not only what was
  // typed. If AposPostar throws, this is not reached.
  LerLinha(atual_);
  Notificar();
}

void TItensBalcao::LerLinha(int i) {
  // AposPostar may have reloaded the rows, so the index is checked again. A row no longer in the
  // table keeps its values in memory.
  if (i < 0 || i >= RecordCount()) return;
  TConexao c;
  c.Query.SQL.Add("select * from venda_itens where hibrido_id = :id");
  c.Query.ParamByName("id") = linhas_[static_cast<size_t>(i)].Ler("hibrido_id").AsInteger();
  c.Query.Open();
  if (!c.Query.IsEmpty()) linhas_[static_cast<size_t>(i)] = TConexao::RegistroParaJson(c.Query);
}

// ----------------------------------------------------------------- TBalcao

TBalcao::TBalcao(TVendaTela& venda, TItensBalcao& itens, TTelaBalcao& tela)
    : venda_(venda), itens_(itens), tela_(tela) {
  // The grid's rows keep a pointer to this object from here on, so no row may be posted after it
  // is destroyed.
  itens_.AposPostar = [this](const std::string& erro) { qbalcaoitensAfterPost(erro); };
}

bool TBalcao::gridBalcaoKeyDown(TTeclaBalcao tecla) {
  int coluna = tela_.ColunaSelecionada();
  switch (tecla) {
    case TTeclaBalcao::CtrlF2:
      tela_.AlterarVendedor();
      return true;
    case TTeclaBalcao::Enter:
      switch (coluna) {
        case kBalcaoCodigo:
          PesquisarProdutoBalcao();
          break;
        case kBalcaoQtde:
          ConfirmarQuantidadeBalcao();
          break;
        case kBalcaoDesconto:
          ConfirmarDescontoBalcao();
          break;
        case kBalcaoValorFinal:
          ConfirmarValorFinalBalcao();
          break;
        default:
          NovoItemBalcao();
      }
      tela_.FocarGrade();
      return true;
    case TTeclaBalcao::Esquerda:
    case TTeclaBalcao::Direita:
    case TTeclaBalcao::Cima:
    case TTeclaBalcao::Baixo:
      // Column 0 is the code, which only Enter looks up, and -1 is no column; moving off either
      // settles nothing.
      if (itens_.EmEdicao() && coluna > 0) AplicarEdicaoBalcao();
      return false;
    case TTeclaBalcao::Delete:
      // While a row is in edit the key is taken but deletes nothing; CtrlDelete is the one that
      // drops the edit first.
      if (!itens_.EmEdicao() && itens_.RecordCount() > 0) ExcluirLinhaBalcao();
      return true;
    case TTeclaBalcao::CtrlDelete:
      // The appended row was never written: dropping it is all there is.
      if (itens_.Estado() == TItensBalcao::TEstado::Inserindo) {
        itens_.Cancelar();
        return true;
      }
      itens_.Cancelar();
      if (itens_.RecordCount() > 0) ExcluirLinhaBalcao();
      return true;
    case TTeclaBalcao::Outra:
      return false;
  }
  return false;
}

void TBalcao::NovoItemBalcao() {
  tela_.SelecionarColuna(kBalcaoCodigo);
  itens_.Anexar();
}

bool TBalcao::AdicionarNaLinha(const std::string& codigo, int64_t itemId) {
  int tabela = tela_.TabelaPrecoId();
  int64_t antes = itemId > 0 ? ContarItens(itens_.VendaId()) : 0;
  bool gravou = false;
  try {
    venda_.VendaId = itens_.VendaId();
    // A tabela of 0 means none is chosen and goes on as -1.
    gravou = venda_.AdicionarItem(codigo, tabela > 0 ? tabela : -1, itemId).Recarregar;
  } catch (const EAbortar&) {
    return false;
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
    return false;
  }
  // A kit writes rows of its own; the row it was typed on gives way to them.
  if (gravou && itemId > 0 && ContarItens(itens_.VendaId()) > antes) ApagarItem(itemId);
  return gravou;
}

// Outside an edit Enter only moves on, to the quantity or to a first row. In an edit, a code of 0
// opens the product search, and the code found or typed then goes through the lookup.
void TBalcao::PesquisarProdutoBalcao() {
  if (!itens_.EmEdicao()) {
    if (itens_.RecordCount() > 0)
      tela_.SelecionarColuna(kBalcaoQtde);
    else
      NovoItemBalcao();
    return;
  }
  // Kept because the reload below may leave another row current; MoverPara then returns to this
  // one.
  int linha = itens_.RecNo();
  // An appended row has no hibrido_id yet, and 0 asks the lookup for a new row.
  int64_t itemId = itens_.Estado() == TItensBalcao::TEstado::Inserindo ? 0 : itens_.I("hibrido_id");
  int64_t codigo = itens_.I("produto_id");
  if (codigo == 0) {
    LimparRetorno();
    dialogos().AbrirModal("Tf_produtosPesquisa", TJsonObject().Put("TabelaPrecoId", tela_.TabelaPrecoId()));
    std::string escolhido = Retorno(&TSessao::RetornoId);
    if (escolhido.empty()) {
      tela_.SelecionarColuna(kBalcaoCodigo);
      return;
    }
    codigo = StrToIntDef(escolhido, 0);
    itens_.Definir("produto_id", codigo);
    int64_t grade = StrToIntDef(Retorno(&TSessao::RetornoComplemento), 0);
    if (grade > 0) itens_.Definir("grade_id", grade);
    // The variant reaches the lookup through RetornoComplemento, still set.
    if (codigo == 0) {
      tela_.SelecionarColuna(kBalcaoCodigo);
      return;
    }
  }
  if (!AdicionarNaLinha(std::to_string(codigo), itemId)) {
    tela_.SelecionarColuna(kBalcaoCodigo);
    // A refused code leaves the row in edit, ready for another one.
    itens_.Editar();
    return;
  }
  tela_.CarregarVenda();
  itens_.MoverPara(linha);
  tela_.SelecionarColuna(kBalcaoQtde);
}

// Enter walks from quantity to discount, to final price and then to a new row. If the post throws,
// the selection stays where it was.
void TBalcao::ConfirmarQuantidadeBalcao() {
  AplicarEdicaoBalcao();
  tela_.SelecionarColuna(kBalcaoDesconto);
}

void TBalcao::ConfirmarDescontoBalcao() {
  AplicarEdicaoBalcao();
  tela_.SelecionarColuna(kBalcaoValorFinal);
}

void TBalcao::ConfirmarValorFinalBalcao() {
  AplicarEdicaoBalcao();
  NovoItemBalcao();
}

void TBalcao::AplicarEdicaoBalcao() {
  // The appended row has no product yet: there is nothing to settle.
  if (itens_.Estado() != TItensBalcao::TEstado::Editando) return;
  // The first post stores what was typed and brings the row back recalculated; the prices below
  // are read from that row, and the second post stores the discount worked out from them.
  itens_.Postar();
  itens_.Editar();
  double final = itens_.F("valor_final");
  double unitario = itens_.F("valor_unitario");
  // A final price above valor becomes the new base price: with valor 10 and final 12, the unit
  // price, valor and the taxable value all become 12 with no discount.
  if (final > itens_.F("valor")) {  // the salesperson raised the price
    itens_.Definir("vl_desconto", 0.0);
    itens_.Definir("valor_unitario", final);
    itens_.Definir("valor", final);
    itens_.Definir("aliq_desconto", 0.0);
    itens_.Definir("tributavel_valor", final);
  } else {
    // This is the discount of one unit; RecalcularLinhaBalcao then replaces vl_desconto with that
    // of the whole quantity. Unit 10, final 9 and quantity 3 give 1 here and 3 there.
    double desconto = unitario - final;
    itens_.Definir("vl_desconto", desconto);
    itens_.Definir("aliq_desconto", CalcularAliquota(desconto, unitario));
  }
  RecalcularLinhaBalcao();
  itens_.Postar();
}

void TBalcao::RecalcularLinhaBalcao() {
  double final = itens_.F("valor_final"), unitario = itens_.F("valor_unitario"), quantidade = itens_.F("quantidade");
  if (final < unitario) {
    itens_.Definir("vl_desconto", Arredondar(-1, (unitario - final) * quantidade));
  } else {
    // Also clears the negative discount that AplicarEdicaoBalcao sets when the final price lies
    // above the unit price but not above valor.
    itens_.Definir("vl_desconto", 0.0);
    itens_.Definir("aliq_desconto", 0.0);
  }
  itens_.Definir("vl_produtos", Arredondar(-1, final * quantidade));
}

void TBalcao::qbalcaoitensAfterPost(const std::string& erroEscrita) {
  std::string erro = erroEscrita;
  try {
    RecalcularItens(itens_.VendaId());
  } catch (const std::exception& e) {
    // The write error came first and is kept over one from the recalculation.
    if (erro.empty()) erro = e.what();
  }
  if (!erro.empty()) {
    dialogos().Erro("Erro :" + erro);
    tela_.CarregarVenda();
    // Stops the caller too, so that AplicarEdicaoBalcao does not go on to edit a row that has just
    // been reloaded.
    throw EAbortar();
  }
  // The totals are enough here, since Postar reads the posted row back itself.
  tela_.CarregarItens();
}

bool TBalcao::ExcluirLinhaBalcao() {
  // An appended row is not in the table, so there is nothing to delete.
  if (itens_.RecordCount() == 0 || itens_.Estado() == TItensBalcao::TEstado::Inserindo) return false;
  if (!dialogos().Perguntar("Deletar Este Registro?")) return false;
  bool removida = ExcluirLinhaVenda(itens_.VendaId(), itens_.I("hibrido_id"), itens_.Campo("hash_kit").AsString());
  tela_.CarregarVenda();
  return removida;
}

// -------------------------------------------------------- a counter sale

int64_t IniciarVendaBalcao() {
  if (Sessao->GetActiveCheckout() && !Sessao->PossuiCaixaAberto()) return 0;
  LimparRetorno();
  dialogos().AbrirModal(kTelaTipoDocumento);
  int tipo = static_cast<int>(StrToIntDef(Retorno(&TSessao::RetornoId), 0));
  // Cleared again so that the document type is not read as the answer of the next dialog.
  LimparRetorno();
  if (tipo != kTipoDAV && tipo != kTipoOrcamento) return 0;
  return TVendaTela::InserirVenda("", tipo, 1);
}
