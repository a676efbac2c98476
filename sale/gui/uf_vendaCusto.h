// Cost against price of the open draft sale, item by item, with the totals
// "Total Venda", "Total Custo" and "Total Lucro" (model.vendaCusto). Esc
// closes it.
//
// Opened by name as "Tf_vendaCusto" with VendaId (the draft's hibrido_id),
// once the cost-view release was granted.
#ifndef SALE_UF_VENDACUSTO_H
#define SALE_UF_VENDACUSTO_H

#include <QDialog>
#include <memory>
#include <string>

#include "jsonpack.h"

namespace Ui {
class Tf_vendaCusto;
}
class TModeloConsulta;

class Tf_vendaCusto : public QDialog {
  Q_OBJECT
 public:
  explicit Tf_vendaCusto(QWidget* parent = nullptr);
  ~Tf_vendaCusto() override;

  int64_t VendaId = 0;

  TModeloConsulta* Itens() const { return qItens_; }
  static void AbrirModal(const TJsonObject& argumentos);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void FormShow();

  std::unique_ptr<Ui::Tf_vendaCusto> ui;
  TModeloConsulta* qItens_ = nullptr;
  bool exibido_ = false;
};

#endif
