// The stock of one product (or one variant) at the company's branches, as
// the server returned it: branch, stock location, the grade values when
// the product has grades, balance and quantity out on conditional sales,
// the quantities that are not above zero in red. Titles sort the list.
#ifndef SALE_VIEW_FILTROS_ESTOQUE_FILIAIS_H
#define SALE_VIEW_FILTROS_ESTOQUE_FILIAIS_H

#include <QDialog>
#include <memory>
#include <string>

#include "jsonpack.h"

class TModeloConsulta;
class TProxyOrdenacao;

namespace Ui {
class TfrmFiltroEstoqueFiliais;
}

class TfrmFiltroEstoqueFiliais : public QDialog {
  Q_OBJECT
 public:
  // dados: the server's whole reply.
  explicit TfrmFiltroEstoqueFiliais(TJsonObject dados, QWidget* parent = nullptr);
  ~TfrmFiltroEstoqueFiliais() override;

  // Argument dados: the reply.
  static void AbrirModal(const TJsonObject& argumentos);

  const TModeloConsulta* Resultado() const { return modelo_; }

 protected:
  void showEvent(QShowEvent* evento) override;

 private:
  void Preencher();

  std::unique_ptr<Ui::TfrmFiltroEstoqueFiliais> ui;
  TJsonObject dados_;
  TModeloConsulta* modelo_ = nullptr;
  TProxyOrdenacao* proxy_;
  bool preenchido_ = false;
};

#endif
