// The people search dialog: three filter fields searched after a typing
// pause, a result grid, and (in pick mode) the chosen person handed back
// in TSessao.RetornoId: its server id, or the offline key of a customer
// registered here and not yet synchronised.
#ifndef CORE_VIEW_FILTROS_CLIENTE_H
#define CORE_VIEW_FILTROS_CLIENTE_H

#include <QDialog>
#include <memory>

class TConexao;
class TModeloConsulta;
class TTimerDigitacao;

namespace Ui {
class TfrmFiltroCliente;
}

class TfrmFiltroCliente : public QDialog {
  Q_OBJECT
 public:
  // apenasColaboradores lists staff only and hides the two "new" buttons.
  explicit TfrmFiltroCliente(bool modoSelecao = false, bool apenasColaboradores = false, QWidget* parent = nullptr);
  ~TfrmFiltroCliente() override;

  TTimerDigitacao* TimerDigitacao() const { return timer_; }
  const TModeloConsulta* Resultado() const { return modelo_; }

 protected:
  void showEvent(QShowEvent* evento) override;
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  void ac_filtrarExecute();
  void acNovoRapidoExecute();
  void DBGrid1DblClick();
  void IrParaGrid();

  std::unique_ptr<Ui::TfrmFiltroCliente> ui;
  std::unique_ptr<TConexao> Conexao;
  TModeloConsulta* modelo_;
  TTimerDigitacao* timer_;
  bool ModoSelecao;
  bool ApenasColaboradores;
};

#endif
