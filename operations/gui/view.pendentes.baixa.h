// The pending checkout sales: the sales still to be received, listed from
// the server, ticked (Space or a click on the box) and paid together with
// "Baixar" (F6); "Atualizar" (F5) reloads, "Imprimir Venda" prints the
// current one, Esc leaves. On the list screens' base; a thin form over
// TControllerPendentes.
#ifndef OPERATIONS_VIEW_PENDENTES_BAIXA_H
#define OPERATIONS_VIEW_PENDENTES_BAIXA_H

#include "controller.crediario.h"
#include "uf_base.h"

class QPushButton;

class Tf_pendente : public TForm1 {
  Q_OBJECT
 public:
  explicit Tf_pendente(QWidget* parent = nullptr);

  TControllerPendentes& Controller() { return pendentes_; }
  QPushButton* BotaoBaixar() const { return baixar_; }

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* evento) override;
  void done(int r) override;

 private:
  void CarregarPendentes();
  void MostrarVendas();
  void LerMarcas();
  void Baixar();
  void ImprimirVenda();
  void AtualizarAcoes();
  int LinhaAtual() const;

  TControllerPendentes pendentes_;
  QPushButton* atualizar_ = nullptr;
  QPushButton* imprimir_ = nullptr;
  QPushButton* baixar_ = nullptr;
  QPushButton* sair_ = nullptr;
  bool carregado_ = false;
  bool fecharAoTerminar_ = false;
};

#endif
