// Quick registration of a customer at the checkout: name, nickname,
// optional CPF, WhatsApp phone with its country and birth date, written
// at once to the local tables and queued for the server.
#ifndef CORE_VIEW_CLIENTE_H
#define CORE_VIEW_CLIENTE_H

#include <QDialog>
#include <memory>

class TEnterTab;

namespace Ui {
class Tf_clienteRapido;
}

class Tf_clienteRapido : public QDialog {
  Q_OBJECT
 public:
  explicit Tf_clienteRapido(QWidget* parent = nullptr);
  ~Tf_clienteRapido() override;

  // The opener's phone, kept when the form is shown.
  void DefinirWhatsApp(const QString& fone);
  QString Nome() const;

 protected:
  void showEvent(QShowEvent* evento) override;
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  void acSalvarExecute();

  std::unique_ptr<Ui::Tf_clienteRapido> ui;
  TEnterTab* enterTab_;
};

#endif
