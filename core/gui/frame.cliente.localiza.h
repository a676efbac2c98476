// The person lookup that screens embed for a customer or a salesperson: a
// code field and the person's name beside it. The host calls Localizar
// when the code field is left: an empty code opens the people search, a
// code is checked against the local table.
#ifndef CORE_FRAME_CLIENTE_LOCALIZA_H
#define CORE_FRAME_CLIENTE_LOCALIZA_H

#include <QWidget>
#include <cstdint>
#include <memory>

class QLabel;
class QLineEdit;

namespace Ui {
class TframePessoaGet;
}

class TframePessoaGet : public QWidget {
  Q_OBJECT
 public:
  explicit TframePessoaGet(QWidget* parent = nullptr);
  ~TframePessoaGet() override;

  // True when the code names an active person (the name is shown); false
  // with the name cleared and the code selected otherwise.
  bool Localizar();
  // The code as an integer; 0 when empty or not a number.
  // The server id of the code typed or picked; 0 for the 18-character key
  // of a customer registered here and not yet synchronised, or for
  // anything that is not a number.
  int64_t GetPessoaId() const;

  // The search lists staff only (salesperson frames).
  void SetApenasColaboradores(bool v) { apenasColaboradores_ = v; }
  bool ApenasColaboradores() const { return apenasColaboradores_; }

  QLineEdit* CampoCodigo() const;
  QLineEdit* CampoNome() const;
  QLabel* Rotulo() const;

 signals:
  // Localizar found the person of the code.
  void pessoaLocalizada();

 protected:
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  void edt_nameEnter();

  std::unique_ptr<Ui::TframePessoaGet> ui;
  bool apenasColaboradores_ = false;
};

#endif
