// The photo browser of the product screen: the product's photos one at a
// time in the host's image control, with its previous and next buttons
// enabled as the position allows; default.jpg of the image root when the
// product has none or a photo cannot be read.
#ifndef SALE_UFINDIMAGENS_H
#define SALE_UFINDIMAGENS_H

#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QPixmap;

class TShowImage {
 public:
  // Lists the product's photos and shows the first one.
  TShowImage(QAbstractButton* anterior, QLabel* imagem, const std::string& produtoId, QAbstractButton* proxima);
  TShowImage(const TShowImage&) = delete;
  TShowImage& operator=(const TShowImage&) = delete;

  void Mostrar();
  void Anterior();
  void Proxima();

  QAbstractButton* BotaoAnterior;
  QAbstractButton* BotaoProxima;
  std::vector<std::string> Arquivos;  // the photo folder's files
  QLabel* Imagem;
  int Indice = 0;
  std::string PastaProduto;
  std::string PastaImagens;

  // The file last shown ("" when nothing could be shown).
  const std::string& ArquivoMostrado() const { return mostrado_; }

 private:
  void Carregar(const std::string& arquivo);
  void CarregarPadrao();
  void Exibir(const QPixmap& foto);

  std::string mostrado_;
};

#endif
