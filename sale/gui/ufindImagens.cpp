/*
 * Steps through a product's photos in a label supplied by the host, moving Indice over a file list
 * read once at construction. Anterior and Proxima shift the index, and Mostrar loads that file and
 * sets both buttons. No signals are connected here, so the host has to call the two methods
 * itself.
 */
#include "ufindImagens.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPixmap>

#include "model.produto.imagens.h"

TShowImage::TShowImage(QAbstractButton* anterior, QLabel* imagem, const std::string& produtoId,
                       QAbstractButton* proxima)
    : BotaoAnterior(anterior), BotaoProxima(proxima), Imagem(imagem) {
  BotaoAnterior->setEnabled(false);
  BotaoProxima->setEnabled(false);
  PastaImagens = ::PastaImagens();
  PastaProduto = PastaProdutoImagens(produtoId);
  Arquivos = ListarFotosProduto(PastaProduto);
  // Without photos Mostrar is skipped, so both buttons stay disabled as set above.
  if (Arquivos.empty())
    CarregarPadrao();
  else
    Mostrar();
}

void TShowImage::Mostrar() {
  const int total = static_cast<int>(Arquivos.size());
  if (Indice >= 0 && Indice < total) Carregar(PastaProduto + Arquivos[Indice]);
  TBotoesFoto b = EstadoBotoesFoto(Indice, total);
  BotaoAnterior->setEnabled(b.Anterior);
  BotaoProxima->setEnabled(b.Proxima);
}

void TShowImage::Anterior() {
  if (Indice <= 0) return;
  --Indice;
  Mostrar();
}

void TShowImage::Proxima() {
  // The cast comes before the subtraction: an empty list gives -1 and returns, where an unsigned 0
  // - 1 would wrap round.
  if (Indice >= static_cast<int>(Arquivos.size()) - 1) return;
  ++Indice;
  Mostrar();
}

void TShowImage::Carregar(const std::string& arquivo) {
  QPixmap foto;
  if (!foto.load(QString::fromStdString(arquivo))) {
    CarregarPadrao();
    return;
  }
  Exibir(foto);
  mostrado_ = arquivo;
}

// Fitted to the control, keeping the photo's proportions.
void TShowImage::Exibir(const QPixmap& foto) {
  QSize area = Imagem->contentsRect().size();
  // A control not yet laid out can have almost no area; the photo is then set unscaled rather than
  // shrunk to a few pixels.
  if (area.width() < 8 || area.height() < 8)
    Imagem->setPixmap(foto);
  else
    Imagem->setPixmap(foto.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// A missing default.jpg leaves the image empty.
void TShowImage::CarregarPadrao() {
  QPixmap padrao;
  const std::string arquivo = PastaImagens + kImagemPadrao;
  if (padrao.load(QString::fromStdString(arquivo))) {
    Exibir(padrao);
    mostrado_ = arquivo;
  } else {
    Imagem->clear();
    mostrado_.clear();
  }
}
