// How the current item's product was sold to this customer before: date,
// document, salesperson, quantity, unit price, subtotal and store, from the
// server. The list is asked for at once when the window shows and again by
// "Buscar (F4)" with the date of "A Partir"; the request runs on a worker,
// the window stays live meanwhile and closing it drops the request.
//
// Opened by name as "Tf_historicoItem" with ProdutoId and ClienteId.
#ifndef SALE_UF_HISTORICOITEM_H
#define SALE_UF_HISTORICOITEM_H

#include <QDialog>
#include <atomic>
#include <memory>
#include <string>

#include "jsonpack.h"

namespace Ui {
class Tf_historicoItem;
}
class TModeloConsulta;
class TProxyOrdenacao;
struct TResultadoHistoricoItem;

class Tf_historicoItem : public QDialog {
  Q_OBJECT
 public:
  explicit Tf_historicoItem(QWidget* parent = nullptr);
  ~Tf_historicoItem() override;

  std::string ClienteId;
  std::string ProdutoId;

  TModeloConsulta* Historico() const { return qHitorico_; }
  bool Aguardando() const { return aguardando_; }
  static void AbrirModal(const TJsonObject& argumentos);

 signals:
  // A reply (or a failure) was shown.
  void buscaConcluida();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void Buscar();
  void Concluir(const TResultadoHistoricoItem& r);
  void Aguardar(bool sim);

  std::unique_ptr<Ui::Tf_historicoItem> ui;
  TModeloConsulta* qHitorico_ = nullptr;
  TProxyOrdenacao* ordenacao_ = nullptr;
  bool exibido_ = false;
  bool aguardando_ = false;
  int busca_ = 0;  // the latest search; older replies are dropped
  // Set when the window goes: the request in flight stops.
  std::shared_ptr<std::atomic<bool>> cancelar_ = std::make_shared<std::atomic<bool>>(false);
};

#endif
