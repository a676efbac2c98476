/*
 * Takes the counted amounts on one page, closes the till through a background call and, when the
 * outcome asks for it, shows a comparison on a second page of the same dialog. Confirmar reads the
 * fields and starts the call, ConcluirFechamento handles the reply, and Enviar and ConcluirEnvio
 * do the same for the remarks. caixa_, valores_ and CaixaServidorId, set by Confirmar, carry the
 * till from one step to the next. aguardando_ marks a call in progress and turns away a second
 * one.
 */
#include "uf_fechamentoCaixa.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QRegularExpressionValidator>

#include "dialogos.h"
#include "gui.entertab.h"
#include "gui.segundoplano.h"
#include "ui_uf_fechamentoCaixa.h"

namespace {

const QColor kVermelhoClaro(252, 181, 181);
const QColor kVerdeClaro(204, 237, 218);

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

Tf_fechamentoCaixa::Tf_fechamentoCaixa(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tf_fechamentoCaixa>()) {
  ui->setupUi(this);
  // Numbers with "," for decimals, up to 9999999999.
  // They start at 0,00 as text, so an untouched field is a zero, not a blank.
  for (QLineEdit* e : {ui->edt_efetivo, ui->edt_vale, ui->edt_debito, ui->edt_credito}) {
    // The pattern also lets through an empty text or a lone ",", so the fields still have to be
    // read by LerValoresFechamento. The dialog field given as parent owns the validator.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("^[0-9]{0,10}(,[0-9]{0,2})?$"), e));
    e->setPlaceholderText(QString());
    e->setText(QStringLiteral("0,00"));
  }
  // Enter presses the focused button of the comparison page, as Space does.
  for (QPushButton* b : {ui->bt_enviar, ui->bt_fechar}) b->installEventFilter(this);
  ui->paginas->setCurrentWidget(ui->pag_valores);
  ui->lbl_aguarde->setVisible(false);
  addAction(ui->ac_confirma);
  new TEnterTab(this);
  connect(ui->ac_confirma, &QAction::triggered, this, &Tf_fechamentoCaixa::Confirmar);
  connect(ui->bt_confirma, &QPushButton::clicked, this, &Tf_fechamentoCaixa::Confirmar);
  connect(ui->bt_cancelar, &QPushButton::clicked, this, &QDialog::reject);
  connect(ui->bt_enviar, &QPushButton::clicked, this, &Tf_fechamentoCaixa::Enviar);
  connect(ui->bt_fechar, &QPushButton::clicked, this, &QDialog::accept);
}

Tf_fechamentoCaixa::~Tf_fechamentoCaixa() {
  // Override cursors are a stack of the whole application: destroyed during a wait, the dialog
  // must pop its own or the wait cursor would stay.
  if (aguardando_) QApplication::restoreOverrideCursor();
}

void Tf_fechamentoCaixa::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (ui->paginas->currentWidget() == ui->pag_valores) {
    ui->edt_efetivo->setFocus();
    ui->edt_efetivo->selectAll();  // what is typed replaces the 0,00
  }
}

bool Tf_fechamentoCaixa::eventFilter(QObject* alvo, QEvent* e) {
  return EnterApertaBotao(alvo, e) || QDialog::eventFilter(alvo, e);
}

void Tf_fechamentoCaixa::closeEvent(QCloseEvent* e) { QDialog::closeEvent(e); }

void Tf_fechamentoCaixa::Confirmar() {
  // The page is checked because Aguardar(false) enables ac_confirma again, and the action belongs
  // to the whole dialog: on the comparison page it would otherwise close the till a second time.
  if (aguardando_ || ui->paginas->currentWidget() != ui->pag_valores) return;
  try {
    caixa_ = CaixaParaFechar();
    if (!caixa_) return;
    // Kept for Enviar, which sends the remarks under this id.
    CaixaServidorId = std::to_string(caixa_->ServidorId);
    valores_ = LerValoresFechamento(ui->edt_efetivo->text().toStdString(), ui->edt_vale->text().toStdString(),
                                    ui->edt_debito->text().toStdString(), ui->edt_credito->text().toStdString(),
                                    ui->mm_observacao->toPlainText().toStdString());
  } catch (const EAbortar&) {
    return;
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
    return;
  }
  Aguardar(true);
  int id = caixa_->ServidorId;
  // The worker gets copies of the id and the amounts, so it doesn't read the dialog's members from
  // another thread.
  TValoresFechamento v = valores_;
  ExecutarEmSegundoPlano<TResultadoFechamento>(
      this, [id, v] { return FecharCaixaServidor(id, v); },
      [this](const TResultadoFechamento& r) { ConcluirFechamento(r); });
}

// Runs the follow-up in the free function of the same name, hence the "::". An abort or error
// leaves comparar false, and r.Desfecho alone then decides whether the dialog closes.
void Tf_fechamentoCaixa::ConcluirFechamento(const TResultadoFechamento& r) {
  Aguardar(false);
  bool comparar = false;
  try {
    comparar = ::ConcluirFechamento(*caixa_, valores_, r);
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
  // Emitted on success, abort and error alike, before the page changes or the dialog closes.
  emit respostaTratada();
  if (comparar) {
    TJsonValor resultado = r.Previa.Retorno.Ler("resultado");
    // A "resultado" that isn't an object becomes an empty one, so the comparison page is still
    // filled and shown.
    MostrarComparacao(resultado.IsObject() ? resultado.AsObject() : TJsonObject());
  } else if (r.Desfecho != TDesfechoFechamento::Recusado) {
    accept();
  }
}

void Tf_fechamentoCaixa::MostrarComparacao(TJsonObject resultado) {
  std::array<TLinhaPrevia, 4> linhas = LinhasPrevia(resultado);
  // The three arrays share one order, cash, debit, credit, vale, which has to match the rows of
  // LinhasPrevia. It differs from the order of the typed fields, where vale comes second.
  QLabel* esperados[4] = {ui->pnl_esperado_dinheiro, ui->pnl_esperado_debito, ui->pnl_esperado_credito,
                          ui->pnl_esperado_vale};
  QLabel* informados[4] = {ui->pnl_informado_dinheiro, ui->pnl_informado_debito, ui->pnl_informado_credito,
                           ui->pnl_informado_vale};
  QLabel* situacoes[4] = {ui->pnl_status_dinheiro, ui->pnl_status_debito, ui->pnl_status_credito,
                          ui->pnl_status_vale};
  for (int i = 0; i < 4; ++i) {
    esperados[i]->setText(Q(linhas[i].Esperado));
    informados[i]->setText(Q(linhas[i].Informado));
    QPalette p = situacoes[i]->palette();
    p.setColor(QPalette::Window, linhas[i].Comparacao.Igual ? kVerdeClaro : kVermelhoClaro);
    situacoes[i]->setPalette(p);
    situacoes[i]->setText(Q(linhas[i].Comparacao.Status));
  }
  ui->paginas->setCurrentWidget(ui->pag_comparacao);
  ui->mm_consideracoes->setFocus();
}

void Tf_fechamentoCaixa::CompararValores(QLabel* Painel, Currency Esperado, Currency Informado) {
  // The "::" picks the free function; without it the name would resolve to this method.
  TComparacao c = ::CompararValores(Esperado, Informado);
  QPalette p = Painel->palette();
  p.setColor(QPalette::Window, c.Igual ? kVerdeClaro : kVermelhoClaro);
  Painel->setPalette(p);
  Painel->setText(Q(c.Status));
}

void Tf_fechamentoCaixa::Enviar() {
  if (aguardando_) return;
  std::string obs = ui->mm_consideracoes->toPlainText().toStdString();
  // Trim serves the blank test; the remarks go out as typed.
  if (Trim(obs).empty()) {
    dialogos().Informacao("Nenhuma Informação para ser enviado");
    return;
  }
  Aguardar(true);
  std::string id = CaixaServidorId;
  ExecutarEmSegundoPlano<TRespostaCaixa>(
      this, [id, obs] { return EnviarConsideracoes(id, obs); },
      [this](const TRespostaCaixa& r) { ConcluirEnvio(r); });
}

void Tf_fechamentoCaixa::ConcluirEnvio(const TRespostaCaixa& r) {
  Aguardar(false);
  emit respostaTratada();
  if (r.Ok) {
    dialogos().Aviso("Informativo enviado com sucesso");
    accept();
    return;
  }
  // The dialog stays open with the remarks in place, so they can be sent again.
  dialogos().Erro(MensagemFalhaConsideracoes(r));
}

// Calls must come in pairs, true then false, since each one pushes or pops one override cursor.
// The waiting label appears for a wait on the values page; sending remarks shows the cursor alone.
void Tf_fechamentoCaixa::Aguardar(bool sim) {
  aguardando_ = sim;
  ui->bt_confirma->setEnabled(!sim);
  ui->ac_confirma->setEnabled(!sim);
  ui->bt_enviar->setEnabled(!sim);
  ui->lbl_aguarde->setVisible(sim && ui->paginas->currentWidget() == ui->pag_valores);
  if (sim)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}
