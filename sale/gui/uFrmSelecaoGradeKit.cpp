/*
 * Runs the dialog that completes a kit's rows before the sale takes them. TModeloKit turns the
 * JSON rows into grid cells and reads them again at each repaint, so a change to a row needs only
 * a notice to the view. The row's button and the Enter key both end in acButtonExecute, which
 * works on the grid's current row. Confirming passes through ValidarKit, and only a valid kit sets
 * Confirmado, leaves its mark in the session and closes the dialog.
 */
#include "uFrmSelecaoGradeKit.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

#include "dialogos.h"
#include "formatacao.h"
#include "model.selecao.grade.kit.h"
#include "talmera_pdv.sessao.h"
#include "ui_uFrmSelecaoGradeKit.h"

// The kit rows as the grid shows them; the first column carries the row's
// state: done (no grade needed or variant chosen) or still waiting.
class TModeloKit : public QAbstractTableModel {
 public:
  // The two icons are taken from the application's style once, because data() runs again at each
  // repaint.
  TModeloKit(TJsonArray itens, std::string mascaraValor, QObject* pai)
      : QAbstractTableModel(pai), itens_(std::move(itens)), mascaraValor_(std::move(mascaraValor)) {
    QStyle* estilo = QApplication::style();
    pronto_ = estilo->standardIcon(QStyle::SP_DialogApplyButton);
    pendente_ = estilo->standardIcon(QStyle::SP_MessageBoxWarning);
  }

  // The column of the buttons, which is the last of the seven. It has to agree with columnCount(),
  // the titles in headerData() and the widths in the constructor; data() returns nothing for it.
  static constexpr int kColunaBotao = 6;

  int rowCount(const QModelIndex& = QModelIndex()) const override { return itens_.Count(); }
  int columnCount(const QModelIndex& = QModelIndex()) const override { return 7; }

  QVariant data(const QModelIndex& indice, int papel) const override {
    if (!indice.isValid()) return {};
    TJsonObject linha = itens_.O(indice.row());
    // The state is worked out from the row each time and stored nowhere, so the icon can't
    // disagree with the row's contents.
    if (papel == Qt::DecorationRole && indice.column() == 0) return LinhaKitSemGrade(linha) ? pendente_ : pronto_;
    if (papel == Qt::TextAlignmentRole && (indice.column() == 1 || indice.column() == 5))
      return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (papel != Qt::DisplayRole) return {};
    switch (indice.column()) {
      case 0: return QString::fromStdString(linha.S("kit"));
      case 1: return QString::number(linha.I("produto_id"));
      case 2: return QString::fromStdString(linha.S("descricao"));
      case 3: return QString::fromStdString(linha.S("unidade"));
      case 4: return QString::fromStdString(linha.S("n_marca"));
      case 5: return QString::fromStdString(FormatFloat(mascaraValor_, linha.F("valor")));
      default: return {};
    }
  }

  QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override {
    static const char* const titulos[] = {"Kit", "Produto ID", "Descrição", "UN", "Marca", "Valor", ""};
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole) return QString::fromUtf8(titulos[secao]);
    return QAbstractTableModel::headerData(secao, orientacao, papel);
  }

  // Announces columns 0 to 6 together, so the icon in the first column is drawn again along with
  // the row's texts.
  void LinhaAlterada(int linha) { emit dataChanged(index(linha, 0), index(linha, columnCount() - 1)); }
  void Recarregar() {
    beginResetModel();
    endResetModel();
  }

 private:
  TJsonArray itens_;
  std::string mascaraValor_;
  QIcon pronto_;
  QIcon pendente_;
};

TfrmSelecaoGradeKit::TfrmSelecaoGradeKit(TJsonArray itens, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmSelecaoGradeKit>()), itens_(std::move(itens)) {
  ui->setupUi(this);
  setWindowTitle("Talmera :: Seleção De Itens");
  modelo_ = new TModeloKit(itens_, Sessao->GetMascaraUnitario(true), this);
  QTableView* grid = ui->DBGrid1;
  grid->setModel(modelo_);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  const int larguras[] = {60, 80, 330, 45, 120, 100, 36};
  for (int c = 0; c < 7; ++c) grid->setColumnWidth(c, larguras[c]);
  grid->horizontalHeader()->setStretchLastSection(false);
  // This has to follow setModel, because the view accepts a widget only for an index of the model
  // it is showing.
  CriarBotoes();
  if (modelo_->rowCount() > 0) grid->setCurrentIndex(modelo_->index(0, 2));

  // Added to the dialog itself, so that the actions' shortcuts work whichever of its controls has
  // the focus.
  for (QAction* a : {ui->acConfirmar, ui->acButton, ui->acFechar}) addAction(a);
  connect(ui->acConfirmar, &QAction::triggered, this, &TfrmSelecaoGradeKit::acConfirmarExecute);
  connect(ui->acButton, &QAction::triggered, this, &TfrmSelecaoGradeKit::acButtonExecute);
  connect(ui->acFechar, &QAction::triggered, this, &QDialog::reject);
  connect(ui->btConfirmar, &QPushButton::clicked, ui->acConfirmar, &QAction::trigger);
  grid->installEventFilter(this);
  grid->setFocus();
}

TfrmSelecaoGradeKit::~TfrmSelecaoGradeKit() = default;

// The "..." cell of every row: a button that chooses that row's grade.
void TfrmSelecaoGradeKit::CriarBotoes() {
  // Each button keeps its row number by value. That holds because the model neither sorts, inserts
  // nor removes rows.
  for (int linha = 0; linha < modelo_->rowCount(); ++linha) {
    auto* botao = new QToolButton(ui->DBGrid1);
    botao->setObjectName(QString("btGrade%1").arg(linha));
    botao->setText(QString::fromStdString(itens_.O(linha).S("button")));
    // Without focus of its own, a clicked button leaves the keyboard in the grid, where
    // eventFilter waits for Enter.
    botao->setFocusPolicy(Qt::NoFocus);
    connect(botao, &QToolButton::clicked, this, [this, linha] {
      // The row is made current first because acButtonExecute takes its row from the grid, not
      // from the button.
      ui->DBGrid1->setCurrentIndex(modelo_->index(linha, 2));
      ui->acButton->trigger();
    });
    ui->DBGrid1->setIndexWidget(modelo_->index(linha, TModeloKit::kColunaBotao), botao);
  }
}

void TfrmSelecaoGradeKit::acButtonExecute() {
  if (modelo_->rowCount() < 1) return;
  QModelIndex atual = ui->DBGrid1->currentIndex();
  // With no current cell the first row is used; the test above has already ruled out an empty
  // list.
  int linha = atual.isValid() ? atual.row() : 0;
  try {
    // The row is redrawn only when the call returns true. An EAbortar ends the choice silently,
    // while other exceptions show their message.
    if (EscolherGradeLinhaKit(itens_.O(linha))) modelo_->LinhaAlterada(linha);
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
  ui->DBGrid1->setFocus();
}

void TfrmSelecaoGradeKit::acConfirmarExecute() {
  bool valido = ValidarKit(itens_);
  // The list goes back to its first row whatever the outcome.
  if (modelo_->rowCount() > 0) ui->DBGrid1->setCurrentIndex(modelo_->index(0, 2));
  // An invalid kit leaves the dialog open and the session's RetornoId untouched.
  if (!valido) return;
  Confirmado = true;
  {
    // The inner block releases the session's lock before accept() runs, so closing the dialog
    // never happens with it held.
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId = kKitConfirmado;
  }
  accept();
}

bool TfrmSelecaoGradeKit::eventFilter(QObject* alvo, QEvent* evento) {
  if (alvo == ui->DBGrid1 && evento->type() == QEvent::KeyPress) {
    int tecla = static_cast<QKeyEvent*>(evento)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      // Returning true ends the key here; otherwise it could go on to the dialog, where Enter can
      // press a default button.
      ui->acButton->trigger();
      return true;
    }
  }
  return QDialog::eventFilter(alvo, evento);
}
