/*
 * Edits the closing terms of a pre-sale and leaves calculating, saving and concluding to
 * preVenda_. Leaving a field copies the fields into the calculation, recalculates, redraws and
 * moves the focus to the field the model names; choosing a term follows a similar path through
 * SelecionarPrazo. While mostrando_ is set, the screen's own redraw is not taken for input.
 * Closing without concluding passes through closeEvent, which saves first.
 */
#include "ufrmFechaPreVenda.h"

#include <QAction>
#include <QCloseEvent>
#include <QShowEvent>
#include <QTimer>
#include <cstdlib>

#include "dialogos.h"
#include "funcoes.h"
#include "gui.campos.fechamento.h"
#include "gui.entertab.h"
#include "sessao.mascaras.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "ui_ufrmFechaPreVenda.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The position of each edit in this list decides its role, so the order must follow the members of
// TCamposFechamento.
TCamposFechamento Campos(Ui::TfrmFechaPreVenda& ui) {
  return {ui.ed_entrega, ui.ed_AliqDesconto, ui.ed_valorDesconto, ui.ed_Aliqacrescimo, ui.ed_acrescimo,
          ui.ed_valorEntrada};
}

}  // namespace

TfrmFechaPreVenda::TfrmFechaPreVenda(int64_t vendaId, double totalSemPromocao, double totalPromocao,
                                     QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmFechaPreVenda>()) {
  ui->setupUi(this);
  preVenda_.VendaId = vendaId;
  preVenda_.TotalSemPromocao = totalSemPromocao;
  preVenda_.TotalPromocao = totalPromocao;

  acConcluir = new QAction(QStringLiteral("Concluir(F6)"), this);
  acConcluir->setShortcut(QKeySequence(Qt::Key_F6));
  acFechar = new QAction(QStringLiteral("Fechar"), this);
  acFechar->setShortcut(QKeySequence(Qt::Key_Escape));
  for (QAction* a : {acConcluir, acFechar}) {
    // With the window context the keys work whichever control has the focus.
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
  }
  connect(acConcluir, &QAction::triggered, this, [this] { acConcluirExecute(); });
  connect(acFechar, &QAction::triggered, this, [this] { close(); });
  connect(ui->btConcluir, &QPushButton::clicked, acConcluir, &QAction::trigger);
  connect(ui->btFechar, &QPushButton::clicked, acFechar, &QAction::trigger);

  // Enter moves on everywhere but in the note, where it breaks the line.
  auto* enter = new TEnterTab(this);
  enter->Ignorar(ui->mObs);

  PrepararGradePrazos(ui->gridPrazo, [this](int linha) {
    // Redrawing the grid can itself change the current row, and a negative row means that none is
    // selected.
    if (mostrando_ || linha < 0) return;
    Focar(preVenda_.SelecionarPrazo(linha));
    Mostrar();
  });
  // The note is not among these: it takes no part in the calculation, and AplicarCampos reads it
  // along with the fields.
  for (QLineEdit* e : {ui->ed_entrega, ui->ed_AliqDesconto, ui->ed_valorDesconto, ui->ed_Aliqacrescimo,
                       ui->ed_acrescimo, ui->ed_valorEntrada})
    connect(e, &QLineEdit::editingFinished, this, [this] { CampoSaiu(); });
}

TfrmFechaPreVenda::~TfrmFechaPreVenda() = default;

void TfrmFechaPreVenda::AbrirModal(const TJsonObject& a) {
  AbrirFechamentoModal<TfrmFechaPreVenda>(a);
}

void TfrmFechaPreVenda::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous() || exibido_) return;
  exibido_ = true;
  FormShow();
}

void TfrmFechaPreVenda::FormShow() {
  try {
    preVenda_.Carregar();
  } catch (const EAbortar&) {
    preVenda_.Concluida = true;  // nothing to keep on a sale that is gone
    // The dialog is still being shown here, so the rejection waits until the event loop runs.
    QTimer::singleShot(0, this, [this] { QDialog::reject(); });
    return;
  }
  ui->mObs->setPlainText(Q(preVenda_.Observacao));
  Mostrar();
  ui->gridPrazo->setFocus(Qt::OtherFocusReason);
}

// A value the operator changed is typed input; an unchanged one leaves the
// calculation as it was.
void TfrmFechaPreVenda::AplicarCampos() {
  Campos(*ui).Aplicar(preVenda_.Calculo);
  preVenda_.Observacao = ui->mObs->toPlainText().toStdString();
}

void TfrmFechaPreVenda::CampoSaiu() {
  if (mostrando_) return;
  AplicarCampos();
  // The fields are redrawn before the focus moves, so the operator lands on a field that already
  // has its recalculated text.
  TCampoFechamento foco = preVenda_.Calcular();
  Mostrar();
  Focar(foco);
}

void TfrmFechaPreVenda::Focar(TCampoFechamento campo) {
  Campos(*ui).Focar(campo);
}

void TfrmFechaPreVenda::Mostrar() {
  // Held until the grid is rebuilt, so that neither the term callback nor CampoSaiu reacts to
  // half-drawn values.
  mostrando_ = true;
  const TCalculoFechamento& c = preVenda_.Calculo;
  const TPrazoFechamento* p = preVenda_.Prazo();
  Campos(*ui).Mostrar(c, p);
  ui->lTotalGeral->setText(Q(FormatarTotalizador(preVenda_.TotalSemPromocao, true)));
  ui->lPromocao->setText(Q(FormatarTotalizador(preVenda_.TotalPromocao, true)));
  ui->lDesconto->setText(Q(FormatarTotalizador(c.DescontoPrazo)));
  ui->lTotalPagar->setText(Q(FormatarTotalizador(c.ValorCrediario, true)));
  MostrarGradePrazos(ui->gridPrazo, preVenda_.Prazos, preVenda_.PrazoAtual);
  mostrando_ = false;
}

void TfrmFechaPreVenda::acConcluirExecute() {
  // F6 does not take the focus out of the field being edited, so CampoSaiu may not have read its
  // text yet.
  AplicarCampos();
  try {
    preVenda_.Concluir();
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(std::string("Erro :") + e.what());
  }
  // Concluida decides, not the lack of an exception: after an abort or an error the dialog stays
  // open and is redrawn for another try.
  if (preVenda_.Concluida) {
    SincronizacaoPendente = true;
    accept();
    return;
  }
  Mostrar();
}

// Sent through close() so that closeEvent gets to save; the base reject() alone would not be sure
// to do that.
void TfrmFechaPreVenda::reject() { close(); }

void TfrmFechaPreVenda::closeEvent(QCloseEvent* e) {
  if (!preVenda_.Concluida) {
    AplicarCampos();
    try {
      preVenda_.SalvarAoFechar();
    } catch (const std::exception& ex) {
      dialogos().Erro(std::string("Erro :") + ex.what());
    }
  }
  // A failed save is reported but does not keep the dialog open. The base reject() is called by
  // name because the override above would call close() again.
  e->accept();
  QDialog::reject();
}
