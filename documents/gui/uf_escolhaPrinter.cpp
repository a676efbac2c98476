#include "uf_escolhaPrinter.h"

#include "formatacao.h"
#include "formularios.qt.h"
#include "funcoes.h"
#include "ui_uf_escolhaPrinter.h"

namespace {

int PosicaoValida(int64_t posicao, int itens) { return posicao >= 0 && posicao < itens ? static_cast<int>(posicao) : 0; }

}  // namespace

Tf_escolhaPrinter::Tf_escolhaPrinter(int modeloPadrao, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tf_escolhaPrinter>()) {
  ui->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
  ui->cbModelo->setCurrentIndex(PosicaoValida(modeloPadrao, ui->cbModelo->count()));
  addAction(ui->ac_sair);
  connect(ui->ac_sair, &QAction::triggered, this, &QDialog::reject);
  connect(ui->cbModelo, &QComboBox::activated, this, &Tf_escolhaPrinter::ModeloSelecionado);
  connect(ui->btImprimir, &QPushButton::clicked, this, &Tf_escolhaPrinter::Imprimir);
}

Tf_escolhaPrinter::~Tf_escolhaPrinter() = default;

void Tf_escolhaPrinter::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  ui->cbModelo->setCurrentIndex(
      PosicaoValida(StrToIntDef(LerConfIni("default_print", "printer"), 0), ui->cbModelo->count()));
  ui->clVisualizar->setChecked(StrToIntDef(LerConfIni("default_print", "visualizar"), 0) != 0);
  ui->btImprimir->setFocus();
}

// Only a choice of the operator's updates the box: one remembered from the
// last time leaves it as it was.
void Tf_escolhaPrinter::ModeloSelecionado(int posicao) { ui->clVisualizar->setEnabled(posicao != 0); }

void Tf_escolhaPrinter::Imprimir() {
  modelo_ = ui->cbModelo->currentIndex();
  if (ui->clVisualizar->isEnabled()) visualizar_ = ui->clVisualizar->isChecked();
  accept();
  GravarConfIni("default_print", "printer", std::to_string(modelo_));
  GravarConfIni("default_print", "visualizar", ui->clVisualizar->isChecked() ? "-1" : "0");
}

TJsonObject Tf_escolhaPrinter::Escolha() const {
  TJsonObject escolha;
  escolha.Put("modelo", modelo_);
  escolha.Put("visualizar", visualizar_);
  return escolha;
}

TJsonObject Tf_escolhaPrinter::Escolher(int modeloPadrao) {
  Tf_escolhaPrinter form(modeloPadrao);
  CentralizarNaJanelaPrincipal(&form);
  form.exec();
  return form.Escolha();
}
