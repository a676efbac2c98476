// The product information screen: description, brand, reference, barcode
// and stock, the product's photos, its price in every table, its stock at
// the other branches and, on request and with a supervisor's release, its
// cost from the server. Requests run off the screen's thread.
#ifndef SALE_UF_PRODUTOINFOSHOW_H
#define SALE_UF_PRODUTOINFOSHOW_H

#include <QDialog>
#include <atomic>
#include <memory>
#include <string>

#include "jsonpack.h"
#include "talmera_pdv.sessao.h"

class TConsultaEstoqueFiliais;
class TModeloConsulta;
class TShowImage;
struct TRespostaServidor;

namespace Ui {
class Tf_produtoInfo;
}

class Tf_produtoInfo : public QDialog {
  Q_OBJECT
 public:
  // info: what the opener read of the product (TSessao.CarregarInfoProduto).
  Tf_produtoInfo(std::string produtoId, const TInfoProduto& info, QWidget* parent = nullptr);
  ~Tf_produtoInfo() override;

  // Argument produto_id: filled from TSessao.CarregarInfoProduto, shown
  // modally, freed.
  static void AbrirModal(const TJsonObject& argumentos);

  const TShowImage* Imagens() const { return imagens_.get(); }
  const TConsultaEstoqueFiliais* Estoque() const { return estoque_; }
  bool AguardandoCusto() const { return aguardandoCusto_; }

 signals:
  void custoTratado();

 protected:
  void showEvent(QShowEvent* evento) override;
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  void Preencher(const TInfoProduto& info);
  void VerCusto();
  void MostrarCusto(const TRespostaServidor& resposta);

  std::unique_ptr<Ui::Tf_produtoInfo> ui;
  std::string produtoId_;
  std::unique_ptr<TShowImage> imagens_;
  TModeloConsulta* precos_;
  TConsultaEstoqueFiliais* estoque_;
  std::shared_ptr<std::atomic<bool>> cancelar_;
  bool aguardandoCusto_ = false;
};

#endif
