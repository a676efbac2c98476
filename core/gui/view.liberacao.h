// The release dialog: the request's detail memo, the card or user and
// password inputs, the waiting panel of a remote request, and the buttons.
// A thin window over TDialogoLiberacao (controller.liberacao), which holds
// every rule; opened by name ("TfrmLiberacao") while tLiberacao::Executar
// runs.
#ifndef CORE_VIEW_LIBERACAO_H
#define CORE_VIEW_LIBERACAO_H

#include <QDialog>
#include <memory>
#include <string>

#include "controller.liberacao.h"
#include "jsonpack.h"

namespace Ui {
class TfrmLiberacao;
}

class TfrmLiberacao : public QDialog, public TJanelaLiberacao {
  Q_OBJECT
 public:
  explicit TfrmLiberacao(TDialogoLiberacao& dialogo, QWidget* parent = nullptr);
  ~TfrmLiberacao() override;

  // The screen of the request being executed, shown modally and centred on
  // the main window.
  static void AbrirModal(const TJsonObject& argumentos);

  void Atualizar() override;
  void Focar(TCampoLiberacao campo) override;
  void Fechar() override;
  void Aguardar(const std::function<bool()>& pronto) override;
  void Postar(std::function<void()> chamada) override;

 protected:
  void showEvent(QShowEvent* e) override;
  // Esc and the window's close button run "Fechar".
  void reject() override;

 private:
  void btLiberarClick();

  std::unique_ptr<Ui::TfrmLiberacao> ui;
  TDialogoLiberacao& dialogo_;
  bool atualizando_ = false;
};

#endif
