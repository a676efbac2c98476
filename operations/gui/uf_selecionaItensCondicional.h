// The items of a conditional that go into the sale: all ticked at first;
// the operator unticks what the customer gives back instead of buying, and
// "Confirmar" (F6) writes the ticked ones into the draft with its header.
#ifndef OPERATIONS_GUI_UF_SELECIONAITENSCONDICIONAL_H
#define OPERATIONS_GUI_UF_SELECIONAITENSCONDICIONAL_H

#include <QDialog>
#include <memory>

#include "jsonpack.h"
#include "model.condicional.faturar.h"

class TModeloLinhasJson;

namespace Ui {
class Tf_selecionaItensCondicional;
}

class Tf_selecionaItensCondicional : public QDialog {
  Q_OBJECT
 public:
  explicit Tf_selecionaItensCondicional(TImportacaoCondicional importacao, QWidget* parent = nullptr);
  ~Tf_selecionaItensCondicional() override;

  int64_t HibridoVendaId = 0;
  double QuantidadeSelecionada = 0;
  bool Importado = false;

  TJsonArray Itens() const;
  void AtualizarContadores();

  // The whole import of the sale screen's Ctrl+I (arguments venda_id and
  // balcao): the checks, the prompt, this screen.
  static void AbrirModal(const TJsonObject& argumentos);

 protected:
  void showEvent(QShowEvent* e) override;
  void reject() override;

 private:
  void MarcarTodos(bool marcar);
  void Confirmar();
  void Inserir();

  std::unique_ptr<Ui::Tf_selecionaItensCondicional> ui;
  TImportacaoCondicional importacao_;
  TModeloLinhasJson* itens_;
};

#endif
