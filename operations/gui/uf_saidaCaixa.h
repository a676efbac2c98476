// The withdrawal ("sangria") and supply ("suprimento") dialog: who takes or
// brings the money, the amount and a remark; Confirma (F6) records the
// movement on the server, off the screen's thread, and prints its receipt.
#ifndef OPERATIONS_UF_SAIDACAIXA_H
#define OPERATIONS_UF_SAIDACAIXA_H

#include <QDialog>
#include <memory>
#include <string>

struct TRespostaCaixa;

namespace Ui {
class Tf_saidaCaixa;
}

class Tf_saidaCaixa : public QDialog {
  Q_OBJECT
 public:
  // tipo "sangria" or "suprimento"; caixaId the server id of the till.
  Tf_saidaCaixa(const std::string& tipo, const std::string& caixaId, QWidget* parent = nullptr);
  ~Tf_saidaCaixa() override;

  std::string Tipo;
  std::string CaixaId;
  std::string UltimoCodigo;  // the person code when its field was entered

  // A request is on its way (Confirma is off meanwhile).
  bool Aguardando() const { return aguardando_; }

 signals:
  // The server's reply was handled (recorded and printed, or refused).
  void respostaTratada();

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  void Confirmar();
  void Concluir(const TRespostaCaixa& resposta);
  void Aguardar(bool sim);
  bool SairDoCodigo();

  std::unique_ptr<Ui::Tf_saidaCaixa> ui;
  bool aguardando_ = false;
};

#endif
