/*
 * Marks the items of a conditional that come back and sends them to the server.
 * CarregarCondicional has to run first: it keeps the id that Devolver uses and fills the rows. A
 * scanned code or a ticked box sets "devolver" on a row and adds the row's whole quantity to
 * QuantidadeSelecionada, a running sum that both ways of marking must keep in step with the rows.
 * A successful return closes the dialog.
 */
#include "view.condicional.extorno.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "controller.condicional.h"
#include "dialogos.h"
#include "formatacao.h"
#include "gui.condicional.h"
#include "model.condicional.telas.h"
#include "talmera_pdv.sessao.h"
#include "ui_view.condicional.extorno.h"

namespace {

// The tick column is bound to "devolver", the same key LocalizarItem sets and AtualizarContadores
// passes on for counting.
std::vector<TColunaJson> Colunas() {
  using T = TTipoColunaJson;
  return {{"devolver", "", T::Marca, "", 30},
          {"produto_id", "Produto ID", T::Numero, "", 90},
          {"descricao", "Descrição", T::Texto, "", 330},
          {"quantidade", "Qtde", T::Numero, Sessao->GetMascaraQuantidade(), 70},
          {"valor_unitario", "Valor ", T::Numero, Sessao->GetMascaraUnitario(true), 90},
          {"data_inclusao", "Data", T::Data, "", 120}};
}

}  // namespace

Tf_condicionalExtorno::Tf_condicionalExtorno(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tf_condicionalExtorno>()) {
  ui->setupUi(this);
  SemBotaoPadrao(this);
  itens_ = new TModeloLinhasJson(Colunas(), this);
  ConfigurarGradeJson(ui->DBGrid1, itens_, Colunas());
  addActions({ui->ac_devolver, ui->ac_sair});
  connect(ui->ac_devolver, &QAction::triggered, this, &Tf_condicionalExtorno::Devolver);
  connect(ui->btDevolver, &QPushButton::clicked, this, &Tf_condicionalExtorno::Devolver);
  connect(ui->ac_sair, &QAction::triggered, this, &QDialog::reject);
  connect(ui->btSair, &QPushButton::clicked, this, &QDialog::reject);
  connect(ui->ed_codigo, &QLineEdit::returnPressed, this, [this] {
    if (Trim(ui->ed_codigo->text().toStdString()).empty()) return;
    // A code that was found is cleared for the next scan; one that was not is left selected, so
    // the next scan overwrites it.
    if (LocalizarItem())
      ui->ed_codigo->clear();
    else
      ui->ed_codigo->selectAll();
    ui->ed_codigo->setFocus();
  });
  // Ticks made in the grid arrive here. Ticking a row of 3 adds 3 and unticking it takes 3 away;
  // LocalizarItem does its own adding because it writes the mark straight into the row.
  connect(itens_, &TModeloLinhasJson::marcaAlterada, this, [this](int linha, bool marcada) {
    double q = itens_->Linha(linha).F("quantidade");
    QuantidadeSelecionada += marcada ? q : -q;
    AtualizarContadores();
  });
}

Tf_condicionalExtorno::~Tf_condicionalExtorno() = default;

TJsonArray Tf_condicionalExtorno::Itens() const { return itens_->Linhas(); }

void Tf_condicionalExtorno::done(int r) {
  parar_ = true;
  QDialog::done(r);
}

void Tf_condicionalExtorno::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  ui->ed_codigo->setFocus();
}

// On an abort or an error linhas stays empty, so the grid and the counters are emptied and do not
// keep the rows of an earlier conditional.
void Tf_condicionalExtorno::CarregarCondicional(const std::string& idTexto) {
  CondicionalId = idTexto;
  TCondicional c;
  c.Remoto = RemotoDaTela(&parar_);
  // Text that is not a number gives id 0.
  c.Id = StrToIntDef(Trim(idTexto), 0);
  TJsonArray linhas;
  try {
    TRequisicaoEmCurso emCurso(ocupado_, {ui->btDevolver, ui->ed_codigo}, {ui->ac_devolver});
    if (c.CarregarItensFaturar()) linhas = LinhasDevolucao(c.Dados.A("itens"));
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
  itens_->Carregar(linhas);
  // The sum is kept by adding and subtracting, so it has to restart whenever the rows are
  // replaced.
  QuantidadeSelecionada = 0;
  if (itens_->rowCount() > 0) ui->DBGrid1->setCurrentIndex(itens_->index(0, 0));
  AtualizarContadores();
}

bool Tf_condicionalExtorno::LocalizarItem() {
  TJsonArray linhas = itens_->Linhas();
  // The result is a row index, and a negative one means no match.
  int i = LocalizarItemDevolucao(linhas, ui->ed_codigo->text().toStdString());
  if (i < 0) {
    dialogos().Informacao("Produto não localizado");
  } else {
    // The row object is shared with the model, so the mark is already in its data; Atualizar makes
    // the grid show it.
    linhas.O(i).Put("devolver", true);
    QuantidadeSelecionada += linhas.O(i).F("quantidade");
    itens_->Atualizar();
  }
  // The selection returns to the first row whether or not the code was found.
  if (itens_->rowCount() > 0) ui->DBGrid1->setCurrentIndex(itens_->index(0, 0));
  AtualizarContadores();
  return i >= 0;
}

void Tf_condicionalExtorno::AtualizarContadores() {
  const std::string mascara = Sessao->GetMascaraQuantidade();
  TContagem c = ContarQuantidades(itens_->Linhas(), "devolver");
  // Pending is what remains of the total: with 10 units in all and 3 selected, it shows 7.
  ui->lblPendente->setText(QString::fromStdString("Total Itens Pendente: " + FormatFloat(mascara, c.Total - QuantidadeSelecionada)));
  ui->lblSelecionado->setText(QString::fromStdString("Total Itens Seleciona: " + FormatFloat(mascara, QuantidadeSelecionada)));
}

void Tf_condicionalExtorno::Devolver() {
  if (ocupado_) return;
  bool devolvido = false;
  {
    TRequisicaoEmCurso emCurso(ocupado_, {ui->btDevolver}, {ui->ac_devolver});
    TCondicional c;
    c.Remoto = RemotoDaTela(&parar_);
    c.Id = StrToIntDef(Trim(CondicionalId), 0);
    try {
      // The whole list goes, unmarked rows included; the "devolver" mark in each row tells which
      // ones return.
      devolvido = c.Devolver(itens_->Linhas());
    } catch (const EAbortar&) {
    } catch (const std::exception& e) {
      dialogos().Erro(e.what());
    }
  }
  // Closes only on success, so after a failure the marks are still there for another attempt.
  if (devolvido) accept();
}
