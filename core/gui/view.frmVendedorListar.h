// The salesperson search of the sale screen: staff of the chosen company
// (or of all, "Consolidado"), by code or name, searched on every change;
// the pick goes back in TSessao.RetornoId.
#ifndef CORE_VIEW_FRMVENDEDORLISTAR_H
#define CORE_VIEW_FRMVENDEDORLISTAR_H

#include <QDialog>
#include <memory>

class TConexao;
class TEnterTab;
class TModeloConsulta;

namespace Ui {
class TfrmVendedorListar;
}

class TfrmVendedorListar : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmVendedorListar(QWidget* parent = nullptr);
  ~TfrmVendedorListar() override;

  const TModeloConsulta* Resultado() const { return modelo_; }

 protected:
  void showEvent(QShowEvent* evento) override;
  void done(int resultado) override;
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  void Pesquisar();
  void RxDBGrid1DblClick();

  std::unique_ptr<Ui::TfrmVendedorListar> ui;
  std::unique_ptr<TConexao> Conexao;
  TModeloConsulta* modelo_;
  TEnterTab* enterTab_;
};

#endif
