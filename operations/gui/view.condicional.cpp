/*
 * Edits one open conditional or reservation, held as JSON in DadosCondicional. A server reply that
 * parses replaces the whole record, and CarregarDados then refills the header fields and the three
 * lists from it, so the screen is not patched piece by piece. Typed codes, the product search and
 * removals each build a short-lived TCondicional that takes its id from the ed_id field, which
 * means CarregarDados must have run before any request. Requests run with ocupado_ set, which
 * turns away a second one, and closing raises parar_, whose address the remote calls hold.
 */
#include "view.condicional.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "controller.condicional.h"
#include "dialogos.h"
#include "formatacao.h"
#include "gui.condicional.h"
#include "model.condicional.telas.h"
#include "talmera_pdv.sessao.h"
#include "ui_view.condicional.h"

namespace {

using T = TTipoColunaJson;

// The first text of each entry is the key the model reads from a row, so it must match what
// Pendentes writes; a key renamed on one side only leaves its column without a value.
std::vector<TColunaJson> ColunasPendentes() {
  return {{"seq", "Seq", T::Numero, "", 40},          {"data_registro", "Data Registo", T::Data, "", 120},
          {"produto_id", "Cod. Produto", T::Numero, "", 90}, {"quantidade", "Qtde", T::Numero, Sessao->GetMascaraQuantidade(), 60},
          {"descricao", "Descrição", T::Texto, "", 320}, {"status", "Status", T::Texto, "", 90},
          {"valor", "Valor", T::Numero, Sessao->GetMascaraUnitario(true), 90}};
}
// Rows built by Devolvidos also carry id, gradeamento_id and data_registro, which have no column
// here.
std::vector<TColunaJson> ColunasDevolvidos() {
  return {{"data_estorno", "Data Estorno", T::Data, "", 120},  {"produto_id", "Cod. Produto", T::Numero, "", 90},
          {"quantidade", "Qtde", T::Numero, Sessao->GetMascaraQuantidade(), 60}, {"descricao", "Descrição", T::Texto, "", 320},
          {"status", "Status", T::Texto, "", 90},               {"valor", "Valor", T::Numero, Sessao->GetMascaraUnitario(true), 90}};
}
// venda_id must stay the last entry: ReimprimirVenda takes the last column as the one that reacts
// to a click, index 6 of these seven.
std::vector<TColunaJson> ColunasFaturados() {
  return {{"produto_id", "Id Produto", T::Numero, "", 80},     {"quantidade", "Qtde", T::Numero, Sessao->GetMascaraQuantidade(), 60},
          {"descricao", "Descrição", T::Texto, "", 280},        {"valor", "Valor", T::Numero, Sessao->GetMascaraUnitario(true), 90},
          {"data_venda", "Data Venda", T::Data, "", 120},       {"data_registro", "Data Registro", T::Data, "", 120},
          {"venda_id", "Venda ID", T::Numero, "", 80}};
}

// The server's arrays as the three lists hold them.
TJsonArray Pendentes(TJsonArray itens) {
  TJsonArray r;
  for (int i = 0; i < itens.Count(); ++i) {
    // l refers to the row already placed inside r, so the Put calls below fill the list that is
    // returned.
    TJsonObject o = itens.O(i), l = r.AddObject();
    // The number is the position, not a stored value: after the second of three items is removed,
    // the next load numbers the remaining two 1 and 2.
    l.Put("seq", i + 1);
    // No column shows id, but RemoverItem sends it to say which item to remove.
    for (const char* k : {"id", "produto_id", "gradeamento_id", "descricao", "quantidade", "status"}) l.Put(k, o.Ler(k));
    // The server names the price differently in each list (valor_final here, valor for returned
    // items, valor_unitario for invoiced ones); all three grids read it as "valor".
    l.Put("valor", o.Ler("valor_final"));
    l.Put("data_registro", o.Ler("data_inclusao"));
  }
  return r;
}
TJsonArray Devolvidos(TJsonArray itens) {
  TJsonArray r;
  for (int i = 0; i < itens.Count(); ++i) {
    TJsonObject o = itens.O(i), l = r.AddObject();
    for (const char* k : {"produto_id", "gradeamento_id", "id", "descricao", "quantidade", "status", "valor", "data_estorno"})
      l.Put(k, o.Ler(k));
    l.Put("data_registro", o.Ler("data_inclusao"));
  }
  return r;
}
TJsonArray Faturados(TJsonArray itens) {
  TJsonArray r;
  for (int i = 0; i < itens.Count(); ++i) {
    TJsonObject o = itens.O(i), l = r.AddObject();
    for (const char* k : {"id", "produto_id", "quantidade", "descricao", "status", "venda_id"}) l.Put(k, o.Ler(k));
    l.Put("valor", o.Ler("valor_unitario"));
    l.Put("data_registro", o.Ler("data_inclusao"));
    l.Put("data_venda", o.Ler("data_emissao"));
    // Invoiced items bring the variant as grade_id; it is stored under the name the other two
    // lists use.
    l.Put("gradeamento_id", o.Ler("grade_id"));
  }
  return r;
}

// Tells a list of candidates from an updated record by the first and last characters alone. "[]"
// passes, a single "[" fails on size, and a blank before the bracket would make the text count as
// a record.
bool EhArray(const std::string& t) { return t.size() > 1 && t.front() == '[' && t.back() == ']'; }

}  // namespace

// Builds and connects the screen but shows no data; the record is only moved into the member here
// and reaches the fields in showEvent.
Tf_condicional::Tf_condicional(TJsonObject dados, QWidget* parent)
    : QDialog(parent), DadosCondicional(std::move(dados)), ui(std::make_unique<Ui::Tf_condicional>()) {
  ui->setupUi(this);
  SemBotaoPadrao(this);
  itens_ = new TModeloLinhasJson(ColunasPendentes(), this);
  devolvidos_ = new TModeloLinhasJson(ColunasDevolvidos(), this);
  faturados_ = new TModeloLinhasJson(ColunasFaturados(), this);
  ConfigurarGradeJson(ui->DBGrid1, itens_, ColunasPendentes());
  ConfigurarGradeJson(ui->DBGrid2, devolvidos_, ColunasDevolvidos());
  ConfigurarGradeJson(ui->DBGrid3, faturados_, ColunasFaturados());
  ui->ed_descricao->setFocusPolicy(Qt::NoFocus);
  addActions({ui->ac_gravar, ui->ac_cancelar, ui->ac_sair, ui->Action2, ui->Action3});
  // Delete belongs to the pending list: in the code edit it deletes text.
  ui->Action2->setShortcutContext(Qt::WidgetShortcut);
  // A widget-context shortcut fires only when a widget that holds the action has the focus, so the
  // grid needs the action in its own list besides the dialog's.
  ui->DBGrid1->addAction(ui->Action2);
  connect(ui->ac_gravar, &QAction::triggered, this, &Tf_condicional::Gravar);
  connect(ui->btGravar, &QPushButton::clicked, this, &Tf_condicional::Gravar);
  connect(ui->ac_cancelar, &QAction::triggered, this, &QDialog::reject);
  connect(ui->btCancelar, &QPushButton::clicked, this, &QDialog::reject);
  connect(ui->ac_sair, &QAction::triggered, this, &QDialog::reject);
  connect(ui->btSair, &QPushButton::clicked, this, &QDialog::reject);
  connect(ui->Action2, &QAction::triggered, this, &Tf_condicional::RemoverItem);
  connect(ui->Action3, &QAction::triggered, this, &Tf_condicional::BuscarProduto);
  connect(ui->btBuscar, &QPushButton::clicked, this, &Tf_condicional::BuscarProduto);
  // A blank code is ignored. The empty second argument means no variant has been chosen, which
  // lets AdicionarProduto offer a choice if the server answers with several.
  connect(ui->ed_ProdutoID, &QLineEdit::returnPressed, this, [this] {
    std::string codigo = Trim(ui->ed_ProdutoID->text().toStdString());
    if (!codigo.empty()) AdicionarProduto(codigo, "");
  });
  connect(ui->DBGrid3, &QTableView::clicked, this, &Tf_condicional::ReimprimirVenda);
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and only this side
// includes the generated header.
Tf_condicional::~Tf_condicional() = default;

void Tf_condicional::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  setWindowTitle("Talmera : Condicional");
  ui->PageControl1->setCurrentIndex(0);
  CarregarDados(false);
}

// Accept, reject and the close box all end here, so the flag is up before the window goes away,
// whichever way it closes.
void Tf_condicional::done(int r) {
  parar_ = true;
  QDialog::done(r);
}

// Gives 0 when the field is blank or not a number.
int64_t Tf_condicional::IdCondicional() const { return StrToIntDef(ui->ed_id->text().toStdString(), 0); }

// posicionarNoFim chooses the pending row left selected: with five rows, true selects row 4 and
// false row 0. The first load uses false, and a reload after a server reply uses true.
void Tf_condicional::CarregarDados(bool posicionarNoFim) {
  TJsonObject& d = DadosCondicional;
  ui->ed_emissao->setText(QString::fromStdString(DataServidorLocal(d.Ler("data_emissao").AsString())));
  ui->ed_vendedor->setText(QString::fromStdString(CodigoENome(d.Ler("vendedor_id").AsInteger(), d.Ler("n_vendedor").AsString())));
  ui->ed_cliente->setText(QString::fromStdString(CodigoENome(d.Ler("cliente_id").AsInteger(), d.Ler("n_cliente").AsString())));
  ui->ed_status->setText(QString::fromStdString(d.Ler("status").AsString()));
  ui->ed_id->setText(QString::fromStdString(d.Ler("id").AsString()));
  ui->ed_unidade->setText(QString::fromStdString(CodigoENome(d.Ler("empresa_id").AsInteger(), d.Ler("nomeunidade").AsString())));
  ui->mmObservacao->setPlainText(QString::fromStdString(d.Ler("observacao").AsString()));
  // Only 1 is titled as a conditional; other values are titled as a reservation.
  setWindowTitle(d.Ler("tipo_operacao").AsInteger() == 1 ? "Talmera : Condicional " : "Talmera : Reserva ");
  // A key that is absent or holds something other than an array gives an empty list, so rows from
  // an earlier record do not stay on screen.
  auto lista = [&](const char* chave) {
    TJsonValor v = d.Ler(chave);
    return v.IsArray() ? v.AsArray() : TJsonArray();
  };
  itens_->Carregar(Pendentes(lista("itens")));
  devolvidos_->Carregar(Devolvidos(lista("devolvido")));
  faturados_->Carregar(Faturados(lista("faturado")));
  int n = itens_->rowCount();
  if (n > 0) ui->DBGrid1->setCurrentIndex(itens_->index(posicionarNoFim ? n - 1 : 0, 0));
  if (devolvidos_->rowCount() > 0) ui->DBGrid2->setCurrentIndex(devolvidos_->index(0, 0));
  if (faturados_->rowCount() > 0) ui->DBGrid3->setCurrentIndex(faturados_->index(0, 0));
  // Counts pending rows, not units: two rows of 3 units each show 2.
  ui->ed_pecas->setText(QString::number(n));
  // The total is the server's own total_pendente, not a sum of the rows, so it is as recent as the
  // last reply.
  ui->ed_total->setText(QString::fromStdString(
      FormatFloat(Sessao->GetMascaraTotalizador(true), d.Ler("total_pendente").AsNumber())));
  ui->ed_ProdutoID->setFocus();
}

// Parses into a separate object first, so a reply that is not a JSON object leaves the record, the
// lists and the typed code as they were.
void Tf_condicional::Exibir(const std::string& retorno) {
  TJsonObject novo;
  if (!TJsonObject::TentarParse(retorno, novo)) return;
  DadosCondicional = novo;
  // Must come after the assignment, since CarregarDados reads the member.
  CarregarDados(true);
  ui->ed_ProdutoID->clear();
  ui->ed_descricao->clear();
}

// Handles three outcomes of AdicionarItem. False clears the code; an array in Retorno means a
// choice is needed, so the picker opens and the chosen product and variant go out in a second
// call; any other reply is the updated record and goes to Exibir.
void Tf_condicional::AdicionarProduto(const std::string& codigo, const std::string& grade) {
  if (ocupado_) return;
  TRequisicaoEmCurso emCurso(ocupado_, {ui->ed_ProdutoID, ui->btGravar, ui->btBuscar},
                             {ui->ac_gravar, ui->Action2, ui->Action3});
  TCondicional c;
  c.Remoto = RemotoDaTela(&parar_);
  c.Id = IdCondicional();
  try {
    if (!c.AdicionarItem(codigo, grade, false)) {
      ui->ed_ProdutoID->clear();
    } else if (EhArray(c.Retorno)) {
      {
        // The session's return fields are shared between screens. Clearing them first means a
        // picker closed without a choice reads back as empty, not as an earlier choice. The block
        // drops the lock before the modal opens, so it is not held while the operator decides.
        std::lock_guard l(Sessao->Trava());
        Sessao->RetornoId.clear();
        Sessao->RetornoComplemento.clear();
      }
      TJsonArray candidatos;
      TJsonArray::TentarParse(c.Retorno, candidatos);
      dialogos().AbrirModal(kTelaCondicionalGrade, TJsonObject().Put("itens", candidatos));
      std::string produto, variante;
      {
        std::lock_guard l(Sessao->Trava());
        produto = Sessao->RetornoId;
        variante = Sessao->RetornoComplemento;
      }
      // With nothing picked, no second call is made and the typed code stays in the field.
      if (!produto.empty()) {
        if (c.AdicionarItem(produto, variante, false))
          Exibir(c.Retorno);
        else
          ui->ed_ProdutoID->clear();
      }
    } else {
      Exibir(c.Retorno);
    }
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    // EAbortar ends the request without a message; only other failures are shown.
    dialogos().Erro(e.what());
  }
  // emCurso is still alive at this point, and a disabled field cannot take the focus, so the field
  // is enabled by hand first.
  ui->ed_ProdutoID->setEnabled(true);
  ui->ed_ProdutoID->setFocus();
}

// Sets no busy state of its own: AdicionarProduto, called at the end, returns at once if ocupado_
// is already set.
void Tf_condicional::BuscarProduto() {
  if (ocupado_) return;
  {
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId.clear();
    Sessao->RetornoComplemento.clear();
  }
  // The search gets the record's price table; a blank or non-numeric value goes as 0.
  dialogos().AbrirModal("Tf_produtosPesquisa", TJsonObject().Put("TabelaPrecoId", StrToIntDef(DadosCondicional.Ler("tabela_preco_id").AsString(), 0)));
  std::string produto, variante;
  {
    std::lock_guard l(Sessao->Trava());
    produto = Sessao->RetornoId;
    variante = Sessao->RetornoComplemento;
  }
  if (!produto.empty()) AdicionarProduto(produto, variante);
}

void Tf_condicional::RemoverItem() {
  // The action also belongs to the dialog, so the focus is checked again here: the item is removed
  // only from the pending list itself.
  if (ocupado_ || !ui->DBGrid1->hasFocus() || itens_->rowCount() == 0) return;
  QModelIndex atual = ui->DBGrid1->currentIndex();
  if (!atual.isValid()) return;
  if (!dialogos().Perguntar("Deletar Registro?", TTipoMensagem::Aviso)) return;
  TRequisicaoEmCurso emCurso(ocupado_, {ui->btGravar, ui->btBuscar}, {ui->ac_gravar, ui->Action2, ui->Action3});
  TCondicional c;
  c.Remoto = RemotoDaTela(&parar_);
  c.Id = IdCondicional();
  try {
    // Identifies the item by the id kept in the row, not by its Seq number, which changes between
    // loads. When the call returns false the list stays as it is.
    if (c.RemoverItem(itens_->Linha(atual.row()).I("id"))) Exibir(c.Retorno);
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
}

// Sends only the observation, since items already went to the server one by one as they were added
// or removed. A failure leaves gravado false and the dialog open with the text intact.
void Tf_condicional::Gravar() {
  if (ocupado_) return;
  bool gravado = false;
  {
    TRequisicaoEmCurso emCurso(ocupado_, {ui->btGravar, ui->btBuscar}, {ui->ac_gravar, ui->Action2, ui->Action3});
    TCondicional c;
    c.Remoto = RemotoDaTela(&parar_);
    c.Id = IdCondicional();
    c.Observacao = ui->mmObservacao->toPlainText().toStdString();
    try {
      gravado = c.SalvarObservacao();
    } catch (const EAbortar&) {
    } catch (const std::exception& e) {
      dialogos().Erro(e.what());
    }
  }
  // Outside the block, so the busy state has ended before the dialog closes.
  if (gravado) accept();
}

// Only the "Venda ID" column reprints.
void Tf_condicional::ReimprimirVenda(const QModelIndex& indice) {
  if (ocupado_ || !indice.isValid() || indice.column() != faturados_->columnCount() - 1) return;
  int64_t venda = faturados_->Linha(indice.row()).I("venda_id");
  // A row without a positive sale number has nothing to reprint.
  if (venda <= 0) return;
  TRequisicaoEmCurso emCurso(ocupado_, {ui->btGravar}, {ui->ac_gravar});
  ReimprimirVendaFaturada(venda, RemotoDaTela(&parar_));
}
