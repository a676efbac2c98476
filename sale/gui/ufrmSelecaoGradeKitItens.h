// The variants of one kit component with their stock; the chosen one is
// GradeSelecionada and is also handed back in TSessao.RetornoId (the
// product) and RetornoComplemento (the variant).
#ifndef SALE_UFRMSELECAOGRADEKITITENS_H
#define SALE_UFRMSELECAOGRADEKITITENS_H

#include <QDialog>
#include <memory>
#include <string>

#include "jsonpack.h"

class TModeloConsulta;

namespace Ui {
class TfrmSelecaoGradeKitItens;
}

class TfrmSelecaoGradeKitItens : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSelecaoGradeKitItens(QWidget* parent = nullptr);
  // Created and loaded with the product's variants.
  explicit TfrmSelecaoGradeKitItens(const std::string& produtoId, QWidget* parent = nullptr);
  ~TfrmSelecaoGradeKitItens() override;

  // Lists the product's variants; the grade columns take the short names
  // of its grade dimensions. Database errors pass to the caller.
  void Carregar(const std::string& produtoId);

  // The chosen variant; 0 until one is chosen.
  int GradeSelecionada = 0;

  const TModeloConsulta* Resultado() const { return modelo_; }

 protected:
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  void acConfirmaExecute();
  void Mostrar(TJsonArray variantes);

  std::unique_ptr<Ui::TfrmSelecaoGradeKitItens> ui;
  TModeloConsulta* modelo_ = nullptr;
  std::string produtoId_;
};

#endif
