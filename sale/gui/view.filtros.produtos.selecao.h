// The chooser of one product's grade variants: its opener hands it the
// variants; double-click or Enter hands the product and the variant back
// in TSessao.RetornoId / RetornoComplemento.
#ifndef SALE_VIEW_FILTROS_PRODUTOS_SELECAO_H
#define SALE_VIEW_FILTROS_PRODUTOS_SELECAO_H

#include <QDialog>
#include <memory>

#include "jsonpack.h"

class QLabel;
class TModeloConsulta;

namespace Ui {
class Tf_produtosPesquisaSelecao;
}

class Tf_produtosPesquisaSelecao : public QDialog {
  Q_OBJECT
 public:
  explicit Tf_produtosPesquisaSelecao(QWidget* parent = nullptr);
  explicit Tf_produtosPesquisaSelecao(TJsonArray variantes, QWidget* parent = nullptr);
  ~Tf_produtosPesquisaSelecao() override;

  // One object per variant (produto_id, descricao, gradeamento_id, n_marca,
  // saldo_gerencial, medida_descricao, n_grade_1, n_grade_2, valor); sets
  // the status count.
  void Carregar(TJsonArray variantes);
  const TModeloConsulta* Resultado() const { return modelo_; }

 protected:
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  void DBGrid1DblClick();

  std::unique_ptr<Ui::Tf_produtosPesquisaSelecao> ui;
  TModeloConsulta* modelo_;
  QLabel* lblRegistros_;
};

#endif
