/*
 * Builds the window from its generated form and hands out its widgets, so derived screens never
 * touch the form class itself.
 */
#include "uf_base.h"

#include <QHeaderView>

#include "ui_uf_base.h"

TForm1::TForm1(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TForm1>()) {
  ui->setupUi(this);
  ui->b_Inativar->setVisible(false);
  ui->grid->horizontalHeader()->setHighlightSections(false);
  MostrarContagem(0);
}

// Defined here, where the form class is complete, as unique_ptr needs that to delete it.
TForm1::~TForm1() = default;

QPushButton* TForm1::BotaoNovo() const { return ui->b_novo; }
QPushButton* TForm1::BotaoEditar() const { return ui->b_editar; }
QPushButton* TForm1::BotaoInativar() const { return ui->b_Inativar; }
QPushButton* TForm1::BotaoLocalizar() const { return ui->b_localizar; }
QHBoxLayout* TForm1::BarraBotoes() const { return ui->layoutBotoes; }
QVBoxLayout* TForm1::PainelFiltros() const { return ui->layoutFiltros; }
QTableWidget* TForm1::Grade() const { return ui->grid; }
// Any index other than 0 gives the second panel.
QLabel* TForm1::PainelStatus(int i) const { return i == 0 ? ui->lbl_status0 : ui->lbl_status1; }

void TForm1::MostrarContagem(int linhas) {
  ui->lbl_status0->setText("Registro(s) Encontrado(s):" + QString::number(linhas));
}
