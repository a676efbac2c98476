/*
 * Lays bands out on pages first and draws them afterwards, so each band can print the total number
 * of pages. Incluir places a group's bands at the running height y_, opening pages as they fill,
 * and stores each band with its position. Desenhar then walks the stored pages and gives each band
 * a canvas whose origin is the band's own corner. All groups must be included before drawing.
 * Layout works in millimetres, and only the canvas converts to device pixels.
 */
#include "gui.bandas.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

#include "dialogos.h"
#include "gui.saida.pagina.h"

namespace {

// Advance of one character of DejaVu Sans Mono, in ems.
constexpr double kAvancoMonoEm = 1233.0 / 2048.0;

}  // namespace

// ------------------------------------------------------------ the canvas

TCanvasBanda::TCanvasBanda(QPainter& painter, double pixelsPorMm, QRectF areaMm, int pagina, int paginas)
    : painter_(painter), escala_(pixelsPorMm), area_(areaMm), pagina_(pagina), paginas_(paginas) {}

// Adds the band's corner before scaling. At 10 pixels per mm, y = 10 in a band that starts at 50
// mm lands on pixel 600.
QRectF TCanvasBanda::Px(double x, double y, double largura, double altura) const {
  return QRectF((area_.x() + x) * escala_, (area_.y() + y) * escala_, largura * escala_, altura * escala_);
}

void TCanvasBanda::Fonte(const QFont& fonte) { painter_.setFont(fonte); }

void TCanvasBanda::Texto(double x, double y, double largura, double altura, const QString& texto, int alinhamento) {
  if (texto.isEmpty()) return;
  // The clip set below must end with this text, or it would cut whatever the band draws next.
  painter_.save();
  // Cut at the box's sides; above and below it the glyphs may reach out a little.
  painter_.setClipRect(Px(x, y - altura / 2, largura, altura * 2));
  painter_.drawText(Px(x, y, largura, altura), alinhamento, texto);
  painter_.restore();
}

void TCanvasBanda::Linha(double x1, double y1, double x2, double y2, double espessuraMm, bool tracejada) {
  QPen caneta(Qt::black);
  caneta.setWidthF(espessuraMm * escala_);
  if (tracejada) caneta.setStyle(Qt::DashLine);
  painter_.setPen(caneta);
  painter_.drawLine(Px(x1, y1, 0, 0).topLeft(), Px(x2, y2, 0, 0).topLeft());
  // Puts back a plain black pen, since text is drawn with the current pen and later shapes should
  // not inherit the thickness or dashes.
  painter_.setPen(QPen(Qt::black));
}

void TCanvasBanda::Retangulo(double x, double y, double largura, double altura, double espessuraMm) {
  QPen caneta(Qt::black);
  caneta.setWidthF(espessuraMm * escala_);
  painter_.setPen(caneta);
  painter_.setBrush(Qt::NoBrush);
  painter_.drawRect(Px(x, y, largura, altura));
  painter_.setPen(QPen(Qt::black));
}

// fromRgb ignores the alpha byte, so a colour written as 0xRRGGBB is opaque.
void TCanvasBanda::Preencher(double x, double y, double largura, double altura, uint32_t cor) {
  painter_.fillRect(Px(x, y, largura, altura), QColor::fromRgb(cor));
}

void TCanvasBanda::Imagem(double x, double y, double largura, double altura, const QImage& imagem) {
  if (!imagem.isNull()) painter_.drawImage(Px(x, y, largura, altura), imagem);
}

void TCanvasBanda::TextoVertical(double x, double y, double largura, double altura, const QString& texto) {
  QRectF caixa = Px(x, y, largura, altura);
  painter_.save();
  painter_.translate(caixa.center());
  painter_.rotate(-90);
  // After the turn the axes are swapped, so the box's height becomes the text's width. A box 10
  // wide and 40 tall gives a 40 by 10 rectangle centred on the new origin.
  painter_.drawText(QRectF(-caixa.height() / 2, -caixa.width() / 2, caixa.height(), caixa.width()), Qt::AlignCenter,
                    texto);
  painter_.restore();
}

double TCanvasBanda::LarguraTexto(const QString& texto) const {
  // Measured against the painter's own device, so the width matches what Texto draws at that
  // resolution. Call Fonte first.
  return QFontMetricsF(painter_.font(), painter_.device()).horizontalAdvance(texto) / escala_;
}

// ------------------------------------------------------------ the layout

TRelatorioBandas::TRelatorioBandas(QSizeF areaMm, TBanda rodapePagina)
    : area_(areaMm), rodapePagina_(std::move(rodapePagina)), paginas_(1) {}

// Height left above the page footer, which is reserved on each page. It goes negative after a band
// taller than the page.
double TRelatorioBandas::Livre() const { return area_.height() - rodapePagina_.altura - y_; }

// The small tolerance keeps rounding in the summed heights from pushing out a band that fits
// exactly.
bool TRelatorioBandas::Cabe(double altura) const { return altura <= Livre() + 1e-6; }

void TRelatorioBandas::NovaPagina(const TBanda& cabecalho) {
  paginas_.emplace_back();
  // Must be reset before Colocar, which opens another page only when y_ is above 0; otherwise a
  // tall header could call back here without end.
  y_ = 0;
  if (cabecalho.Existe()) Colocar(cabecalho);
}

void TRelatorioBandas::QuebrarPagina() { NovaPagina({}); }

// A band that does not fit goes to the next page; one taller than a whole
// page is put on a page of its own (and cut there), never looped on.
void TRelatorioBandas::Colocar(const TBanda& banda) {
  if (!banda.Existe()) return;
  if (!Cabe(banda.altura) && y_ > 0) NovaPagina({});
  // The band is copied, but its drawing function runs only in Desenhar, so anything it captures by
  // reference must live until then.
  paginas_.back().push_back({y_, banda});
  y_ += banda.altura;
}

// Each detail is tested together with the column footer, which keeps room for that footer. With
// 100 mm free, a 5 mm header, a 5 mm footer and 20 mm details, four details reach 85; the fifth
// needs 25 of the remaining 15, so the footer goes at 85 and the detail follows the repeated
// header on the next page.
void TRelatorioBandas::Incluir(const TGrupoBandas& g) {
  Colocar(g.titulo);
  if (g.cabecalhoColunas.Existe() && !Cabe(g.cabecalhoColunas.altura + g.rodapeColunas.altura)) NovaPagina({});
  Colocar(g.cabecalhoColunas);
  for (const TBanda& detalhe : g.detalhes) {
    // With a column header, true only if something else is already on the page. This avoids
    // closing a page that holds just the header when a detail is too tall for any page.
    bool sobrePagina = y_ > g.cabecalhoColunas.altura + 1e-6 || !g.cabecalhoColunas.Existe();
    if (!Cabe(detalhe.altura + g.rodapeColunas.altura) && sobrePagina) {
      Colocar(g.rodapeColunas);
      NovaPagina(g.cabecalhoColunas);
    }
    Colocar(detalhe);
  }
  Colocar(g.rodapeColunas);
  Colocar(g.sumario);
  Colocar(g.rodape);
}

void TRelatorioBandas::Desenhar(QPainter& painter, QPagedPaintDevice& dispositivo) const {
  const double escala = dispositivo.logicalDpiX() / 25.4;
  const int total = Paginas();
  auto desenhar = [&](const TBanda& banda, double y, int pagina) {
    // A band with a height but no drawing function acts as blank space.
    if (!banda.desenhar) return;
    TCanvasBanda canvas(painter, escala, QRectF(0, y, area_.width(), banda.altura), pagina, total);
    painter.save();
    painter.setPen(QPen(Qt::black));
    banda.desenhar(canvas);
    painter.restore();
  };
  for (int i = 0; i < total; ++i) {
    // The device already starts on its first page, so a new one is opened only between pages.
    if (i > 0) dispositivo.newPage();
    for (const TColocada& c : paginas_[static_cast<size_t>(i)]) desenhar(c.banda, c.y, i + 1);
    if (rodapePagina_.Existe()) desenhar(rodapePagina_, area_.height() - rodapePagina_.altura, i + 1);
  }
}

QFont TRelatorioBandas::FonteCpi(double cpi, bool negrito) {
  QFont f(QStringLiteral("DejaVu Sans Mono"));
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  // Converts the pitch to a point size: at 10 cpi a character advances 7.2 points, and 7.2 / 0.602
  // gives about 11.96 points.
  f.setPointSizeF(72.0 / cpi / kAvancoMonoEm);
  f.setBold(negrito);
  return f;
}

QFont TRelatorioBandas::FonteArial(double pontos, bool negrito, bool italico) {
  QFont f(QStringLiteral("Arial"));
  f.setStyleHint(QFont::SansSerif);
  f.setPointSizeF(pontos);
  f.setBold(negrito);
  f.setItalic(italico);
  return f;
}

bool ImprimirRelatorioBandas(const TTrabalhoPagina& trabalho, const TRelatorioBandas& relatorio,
                             const std::string& oQue) {
  std::string erro;
  // The drawing may run more than once, as a preview repaints. Desenhar is const and works from
  // the stored layout, so each run gives the same pages.
  bool ok = ImprimirPaginas(
      trabalho, [&](QPainter& painter, QPagedPaintDevice& dispositivo) { relatorio.Desenhar(painter, dispositivo); },
      erro);
  if (!ok) dialogos().Aviso("Falha ao imprimir " + oQue + ": " + erro);
  return ok;
}
