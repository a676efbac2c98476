// The company drop-down that several screens embed ("Empresa", relabelled
// by some hosts), optionally with a first entry "Consolidado" (all
// companies, key -1).
#ifndef CORE_FRAME_EMPRESA_H
#define CORE_FRAME_EMPRESA_H

#include <QWidget>
#include <memory>
#include <string>

class QComboBox;
class QLabel;

namespace Ui {
class TFrame1;
}

class TFrame1 : public QWidget {
  Q_OBJECT
 public:
  explicit TFrame1(QWidget* parent = nullptr);
  ~TFrame1() override;

  // Fills the list from the local empresa table and starts on the first
  // real company.
  void CarregarEmpresas(bool comConsolidado);
  // The chosen key as text: "-1" for "Consolidado", "" when nothing is chosen.
  std::string GetEmpresaId() const;
  std::string GetEmpresaSelecionada() const { return GetEmpresaId(); }

  QComboBox* Combo() const;
  QLabel* Rotulo() const;

 signals:
  // The operator chose another company.
  void empresaMudou();

 private:
  std::unique_ptr<Ui::TFrame1> ui;
};

#endif
