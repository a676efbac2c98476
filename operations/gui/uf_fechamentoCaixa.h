// The till closing dialog: the operator types the amounts counted, Confirma
// (F6) closes the till on the server (off the screen's thread) and shows the
// expected values beside the informed ones; a till the server cannot be
// reached for is closed here and queued. "Enviar" sends final remarks.
#ifndef OPERATIONS_UF_FECHAMENTOCAIXA_H
#define OPERATIONS_UF_FECHAMENTOCAIXA_H

#include <QDialog>
#include <memory>
#include <optional>
#include <string>

#include "controller.caixa.h"

class QLabel;

namespace Ui {
class Tf_fechamentoCaixa;
}

class Tf_fechamentoCaixa : public QDialog {
  Q_OBJECT
 public:
  explicit Tf_fechamentoCaixa(QWidget* parent = nullptr);
  ~Tf_fechamentoCaixa() override;

  std::string CaixaServidorId;  // the server id of the till being closed

  // Colours the status panel (light green when equal at two decimals,
  // light red otherwise) and writes its status.
  static void CompararValores(QLabel* Painel, Currency Esperado, Currency Informado);

  bool Aguardando() const { return aguardando_; }

 signals:
  void respostaTratada();

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void Confirmar();
  void ConcluirFechamento(const TResultadoFechamento& r);
  void MostrarComparacao(TJsonObject resultado);
  void Enviar();
  void ConcluirEnvio(const TRespostaCaixa& r);
  void Aguardar(bool sim);

  std::unique_ptr<Ui::Tf_fechamentoCaixa> ui;
  std::optional<TCaixaFechamento> caixa_;
  TValoresFechamento valores_;
  bool aguardando_ = false;
};

#endif
