/*
 * Breaks a sale down into what each item cost and what it sold for, with three totals. AbrirModal
 * builds the dialog, gives it the sale's id and runs it; the first show event then creates the
 * grid model, loads the analysis and fills grid and labels. VendaId must be set before the dialog
 * is shown, since it is read just once.
 */
#include "uf_vendaCusto.h"

#include <QFont>
#include <QHeaderView>
#include <QShowEvent>

#include "dialogos.h"
#include "formularios.qt.h"
#include "gui.modelo.consulta.h"
#include "model.vendaCusto.h"
#include "talmera_pdv.sessao.h"
#include "ui_uf_vendaCusto.h"

Tf_vendaCusto::Tf_vendaCusto(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tf_vendaCusto>()) {
  ui->setupUi(this);
  for (QLabel* l : {ui->lblTotalVenda, ui->lblTotalCusto, ui->lblTotalLucro}) {
    QFont f = l->font();
    f.setPointSize(14);
    f.setBold(true);
    l->setFont(f);
  }
}

Tf_vendaCusto::~Tf_vendaCusto() = default;

void Tf_vendaCusto::AbrirModal(const TJsonObject& argumentos) {
  auto form = std::make_unique<Tf_vendaCusto>();
  form->VendaId = ArgumentoId(argumentos, "VendaId");
  CentralizarNaJanelaPrincipal(form.get());
  form->exec();
}

void Tf_vendaCusto::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, as when a minimised window returns.
  // Filling again would add a second model to the dialog.
  if (e->spontaneous() || exibido_) return;
  exibido_ = true;
  try {
    FormShow();
  } catch (const EAbortar&) {
  } catch (const std::exception& erro) {
    dialogos().Erro(erro.what());
  }
}

void Tf_vendaCusto::FormShow() {
  const std::string mascara = Sessao->GetMascaraTotalizador(true);
  qItens_ = new TModeloConsulta({{"produto_id", "Produto ID", true, 90, TTipoColunaGrid::Numero},
                                 {"descricao", QString::fromUtf8("Descrição"), true, 0},
                                 {"valor_final", "Sub Total", true, 120, TTipoColunaGrid::Numero, mascara},
                                 {"custo", "Custo", true, 120, TTipoColunaGrid::Numero, mascara},
                                 {"lucro", "Lucro Bruto", true, 120, TTipoColunaGrid::Numero, mascara}},
                                this);
  ConfigurarGrid(ui->gridItens, qItens_, *qItens_);
  // Section 1 is the description; the index follows the column order above, as do the values
  // pushed for each row below.
  ui->gridItens->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  TAnaliseCusto a = CarregarAnaliseCusto(VendaId);
  std::vector<std::vector<TValorSQL>> linhas;
  for (const TItemCusto& i : a.Itens) linhas.push_back({i.ProdutoId, i.Descricao, i.ValorFinal, i.Custo, i.Lucro});
  qItens_->CarregarLinhas(std::move(linhas));
  auto dinheiro = [&](Currency v) { return QString::fromStdString(FormatFloat(mascara, CurrencyParaDouble(v))); };
  ui->lblTotalVenda->setText(dinheiro(a.TotalVenda));
  ui->lblTotalCusto->setText(dinheiro(a.TotalCusto));
  ui->lblTotalLucro->setText(dinheiro(a.TotalLucro()));
  ui->gridItens->setFocus();
}
