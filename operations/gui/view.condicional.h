// The editing screen of one conditional sale or reservation: its header,
// its pending, given-back and invoiced items and its observation. Items are
// added by code (or by the product search, F3) and removed (Delete) on the
// server, and the screen shows what the server answers; F6 saves the
// observation and prints the receipt.
#ifndef OPERATIONS_GUI_VIEW_CONDICIONAL_H
#define OPERATIONS_GUI_VIEW_CONDICIONAL_H

#include <QDialog>
#include <atomic>
#include <memory>
#include <string>

#include "jsonpack.h"

class TModeloLinhasJson;

namespace Ui {
class Tf_condicional;
}

class Tf_condicional : public QDialog {
  Q_OBJECT
 public:
  explicit Tf_condicional(TJsonObject dados, QWidget* parent = nullptr);
  ~Tf_condicional() override;

  TJsonObject DadosCondicional;

  void CarregarDados(bool posicionarNoFim);
  void AdicionarProduto(const std::string& codigo, const std::string& grade);
  bool Ocupado() const { return ocupado_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;

 private:
  void RemoverItem();
  void Gravar();
  void BuscarProduto();
  void ReimprimirVenda(const QModelIndex& indice);
  int64_t IdCondicional() const;
  void Exibir(const std::string& retorno);

  std::unique_ptr<Ui::Tf_condicional> ui;
  TModeloLinhasJson* itens_;
  TModeloLinhasJson* devolvidos_;
  TModeloLinhasJson* faturados_;
  bool ocupado_ = false;
  std::atomic<bool> parar_{false};
};

#endif
