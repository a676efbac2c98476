// The return of goods without their sale: the customer and the salesperson,
// each piece by its product code and value ("Inserir"), the total, and
// "Gravar" (F6), which saves it on the server and prints its receipt; Esc
// asks before dropping what was entered.
#ifndef OPERATIONS_UFRMDEVOLUCAOSEMORIGEM_H
#define OPERATIONS_UFRMDEVOLUCAOSEMORIGEM_H

#include <QDialog>
#include <memory>

#include "model.devolucao.semorigem.h"

class TEnterTab;

namespace Ui {
class TfrmDevolucaoSemOrigem;
}

class TfrmDevolucaoSemOrigem : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmDevolucaoSemOrigem(QWidget* parent = nullptr);
  ~TfrmDevolucaoSemOrigem() override;

  TDevolucaoSemOrigem Devolucao;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* evento) override;
  void reject() override;

 private:
  void EnterNoCodigo();
  void BuscarProduto(const std::string& codigo, const std::string& grade);
  void Inserir();
  void Gravar();
  void MostrarItens();
  bool ValidarPessoa(class TframePessoaGet* frame);

  std::unique_ptr<Ui::TfrmDevolucaoSemOrigem> ui;
  TEnterTab* enterTab_ = nullptr;
  bool gravando_ = false;
  bool fechando_ = false;
};

#endif
