// The product search dialog: five filters searched after a typing pause,
// every active variant with a price in the chosen table listed with its
// grade, brand, stock, unit and price, and the picked product (and its
// variant) handed back in TSessao.RetornoId / RetornoComplemento.
#ifndef SALE_VIEW_FILTROS_PRODUTOS_H
#define SALE_VIEW_FILTROS_PRODUTOS_H

#include <QDialog>
#include <memory>

class QLabel;
class TConexao;
class TModeloConsulta;
class TConsultaEstoqueFiliais;
class TTimerDigitacao;

namespace Ui {
class Tf_produtosPesquisa;
}

class Tf_produtosPesquisa : public QDialog {
  Q_OBJECT
 public:
  explicit Tf_produtosPesquisa(int tabelaPrecoId = 0, QWidget* parent = nullptr);
  ~Tf_produtosPesquisa() override;

  // The price table whose prices are listed; set by the opener before
  // showing. 0 takes the terminal's table at the first search.
  int TabelaPrecoId = 0;

  TTimerDigitacao* TimerDigitacao() const { return timer_; }
  const TModeloConsulta* Resultado() const { return modelo_; }
  const TConsultaEstoqueFiliais* Estoque() const { return estoque_; }

 protected:
  void showEvent(QShowEvent* evento) override;
  void done(int resultado) override;
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  void ac_buscarExecute();
  void DBGrid1DblClick();
  void Action1Execute();
  void IrParaGrid();
  bool Navegar(QObject* alvo, int tecla);

  std::unique_ptr<Ui::Tf_produtosPesquisa> ui;
  std::unique_ptr<TConexao> Conexao;
  TModeloConsulta* modelo_;
  TTimerDigitacao* timer_;
  TConsultaEstoqueFiliais* estoque_;
  QLabel* lblRegistros_;
  QLabel* lblDica_;
};

#endif
