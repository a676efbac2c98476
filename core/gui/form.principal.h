// The operator's home screen after login: who and where the terminal is,
// the background synchronisation of the session with its status in the
// footer, and the doors to the program's areas. Closing it (after "Sair do
// Sistema?") stops the synchronisation and ends the run.
#ifndef CORE_FORM_PRINCIPAL_H
#define CORE_FORM_PRINCIPAL_H

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
  // The same from any thread: posted to the user-interface thread. The
  // sync may post a line per imported row; the footer draws at most the
  // newest line per frame, and the last line posted is the last one drawn.
  void PostarStatus(const std::string& texto, bool falha);

  // Shortest time between two drawings of posted lines: one screen frame.
  static constexpr int kIntervaloQuadroMs = 16;

  // The sale screen's window mode from the printer settings' janela:
  // 0 normal, 1 maximised, 2 no border and full screen, other values leave
  // the screen as designed.
  static void AplicarModoJanela(QWidget* tela, int janela);

 signals:
  void fechada();
  // Each status the sync posted (and each one shown directly), in order,
  // drawn or not.
  void statusMostrado(const QString& texto, bool falha);
  // Each status the footer actually drew.
  void statusDesenhado(const QString& texto, bool falha);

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
  void ReceberLinhas(const std::vector<std::pair<std::string, bool>>& linhas);
  void DesenharPendente();
  void DesenharStatus(const QString& texto, bool falha);

  std::unique_ptr<Ui::TfrmPrincipal> ui;
  std::unique_ptr<TEntregaStatus> rodape_;
  std::unique_ptr<TSincDownload> sinc_;
  QMenu* PopupMenu1 = nullptr;
  QString textoLoja_;
  // The newest posted line not drawn yet, and the frame clock.
  QString pendente_;
  bool pendenteFalha_ = false;
  bool temPendente_ = false;
  QTimer quadro_;
  QElapsedTimer desdeDesenho_;
  int corAtual_ = -1;  // -1 nothing drawn yet, 0 white, 1 red
  bool mostrado_ = false;
  bool fechando_ = false;
};

#endif
