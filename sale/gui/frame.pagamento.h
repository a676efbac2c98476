// The payment panel: the list of kinds, one page per kind, what is missing,
// paid or due as change, and the rows registered. A thin frame over
// TModeloPagamento (model.pagamento), which holds every rule. At the
// keyboard: the arrows choose the kind, Enter goes to its value, Enter on
// the cash value registers it and comes back to the list; on the other
// pages Enter walks the fields and presses "Registrar".
#ifndef SALE_FRAME_PAGAMENTO_H
#define SALE_FRAME_PAGAMENTO_H

#include <QLabel>
#include <QWidget>
#include <memory>

#include "model.pagamento.h"

namespace Ui {
class TframePagamento;
}
class QLineEdit;

// What is missing or due as change, in its big font; drawn smaller only
// when the width the layout gives it cannot hold the whole text, so a long
// amount is never cut.
class TDisplayPagamento : public QLabel {
 public:
  using QLabel::QLabel;
  // The font the text is drawn in at the present width.
  QFont FonteVisivel() const;

 protected:
  void paintEvent(QPaintEvent* evento) override;
};

class TframePagamento : public QWidget {
  Q_OBJECT
 public:
  // Over the caller's model (the closing's), or its own when none is given.
  explicit TframePagamento(QWidget* parent = nullptr, TModeloPagamento* modelo = nullptr);
  ~TframePagamento() override;

  TModeloPagamento& Modelo() { return *modelo_; }

  void Iniciar(int maxParcelas, int clienteId, double valor);
  bool ValidarPagamento(bool trocoEmVale) { return modelo_->ValidarPagamento(trocoEmVale); }
  Currency GetValorQuitado() const { return modelo_->GetValorQuitado(); }
  Currency GetValorTroco() const { return modelo_->GetValorTroco(); }
  Currency GetValorEfetivo() const { return modelo_->GetValorEfetivo(); }
  bool PossuiCartao() const { return modelo_->PossuiCartao(); }
  // The focus on the list of kinds with the first one chosen.
  void FocarFormas();
  void AtualizarDisplay();

 protected:
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  void ListBox1SelectionChange();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void btRegistraChequeClick();
  void Button4Click();
  void VoltarParaFormas();
  void LimparCheque(bool tudo);
  double Valor(QLineEdit* campo);
  QWidget* PrimeiroCampo(int pagina);

  std::unique_ptr<Ui::TframePagamento> ui;
  std::unique_ptr<TModeloPagamento> proprio_;
  TModeloPagamento* modelo_;
};

#endif
