// The operator's home screen after login: who and where the terminal is,
// the background synchronisation of the session with its status in the
// footer, and the doors to the program's areas. Closing it (after "Sair do
// Sistema?") stops the synchronisation and ends the run.
#ifndef CORE_FORM_PRINCIPAL_H
#define CORE_FORM_PRINCIPAL_H

#include <QColor>
#include <QWidget>
#include <memory>
#include <string>

class TSincDownload;
class TEntregaStatus;
class QMenu;

namespace Ui {
class TfrmPrincipal;
}

class TfrmPrincipal : public QWidget {
  Q_OBJECT
 public:
  // The band of the header and the footer, and the footer's text colours.
  static inline const QColor kCorFaixa{0, 95, 140};
  static inline const QColor kCorTexto{255, 255, 255};
  static inline const QColor kCorFalha{255, 64, 64};

  explicit TfrmPrincipal(QWidget* parent = nullptr);
  ~TfrmPrincipal() override;

  // Shows the window modally: returns once it has closed.
  void MostrarModal();

  // The synchronisation status in the footer (user-interface thread):
  // the text and two blanks, red when falha, white otherwise.
  void MostrarStatus(const QString& texto, bool falha);
  // The same from any thread: posted to the user-interface thread.
  void PostarStatus(const std::string& texto, bool falha);

  // The sale screen's window mode from the printer settings' janela:
  // 0 normal, 1 maximised, 2 no border and full screen, other values leave
  // the screen as designed.
  static void AplicarModoJanela(QWidget* tela, int janela);

 signals:
  void fechada();
  // Each status the footer showed, in order.
  void statusMostrado(const QString& texto, bool falha);

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void FormShow();
  void IniciarSincronizacao();
  void PararSincronizacao();
  void ac_vendaExecute();
  void AbrirTela(const char* nomeClasse);
  void Action1Execute();
  void AjustarTextoLoja();

  std::unique_ptr<Ui::TfrmPrincipal> ui;
  std::unique_ptr<TEntregaStatus> rodape_;
  std::unique_ptr<TSincDownload> sinc_;
  QMenu* PopupMenu1 = nullptr;
  QString textoLoja_;
  bool mostrado_ = false;
  bool fechando_ = false;
};

#endif
