// A small band engine for the page reports, drawn through the page-output
// seam (gui.saida.pagina.h). A report is laid out first as groups of bands
// (a report or sub-report: title, column header, details, column footer,
// summary, group footer) flowed down the pages, with a page footer at the
// bottom of each; then drawn, so that every band knows its page number and
// the number of pages. Sizes and positions are millimetres.
#ifndef DOCUMENTS_GUI_GUI_BANDAS_H
#define DOCUMENTS_GUI_GUI_BANDAS_H

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QPainter;
class QPagedPaintDevice;

// Where a band draws: millimetres from its top-left corner.
class TCanvasBanda {
 public:
  TCanvasBanda(QPainter& painter, double pixelsPorMm, QRectF areaMm, int pagina, int paginas);

  double Largura() const { return area_.width(); }
  double Altura() const { return area_.height(); }
  int Pagina() const { return pagina_; }
  int Paginas() const { return paginas_; }

  void Fonte(const QFont& fonte);
  // Text in the box, aligned by the Qt flags; clipped to the box.
  void Texto(double x, double y, double largura, double altura, const QString& texto,
             int alinhamento = 0x0001 | 0x0080 /* left, vertically centred */);
  void Linha(double x1, double y1, double x2, double y2, double espessuraMm = 0.2, bool tracejada = false);
  void Retangulo(double x, double y, double largura, double altura, double espessuraMm = 0.2);
  // The box filled with the colour (0xRRGGBB), under what is drawn next.
  void Preencher(double x, double y, double largura, double altura, uint32_t cor);
  // The image stretched into the box (nothing for a null image).
  void Imagem(double x, double y, double largura, double altura, const QImage& imagem);
  // Text turned a quarter to the left, read upwards, centred in the box.
  void TextoVertical(double x, double y, double largura, double altura, const QString& texto);
  // Width of a text in the current font, in millimetres.
  double LarguraTexto(const QString& texto) const;
  QPainter& Painter() { return painter_; }

 private:
  QRectF Px(double x, double y, double largura, double altura) const;

  QPainter& painter_;
  double escala_;
  QRectF area_;
  int pagina_, paginas_;
};

using TDesenhoBanda = std::function<void(TCanvasBanda&)>;

struct TBanda {
  double altura = 0;  // 0: no band
  TDesenhoBanda desenhar;
  bool Existe() const { return altura > 0; }
};

// A report or sub-report: bands in the order they print.
struct TGrupoBandas {
  TBanda titulo;            // once, at the start
  TBanda cabecalhoColunas;  // after the title, and at the top of each page the details go on to
  std::vector<TBanda> detalhes;
  TBanda rodapeColunas;     // under the details of each page
  TBanda sumario;           // once, after the last detail
  TBanda rodape;            // once, at the end of the group
};

class TRelatorioBandas {
 public:
  // The page's printable area (page size minus margins).
  explicit TRelatorioBandas(QSizeF areaMm, TBanda rodapePagina = {});

  // Flows the group on from where the previous one ended.
  void Incluir(const TGrupoBandas& grupo);
  void QuebrarPagina();
  int Paginas() const { return static_cast<int>(paginas_.size()); }

  // Draws every page on the painter active on the device, newPage() between.
  void Desenhar(QPainter& painter, QPagedPaintDevice& dispositivo) const;

  // Monospace font of that many characters per inch (the matrix printer's
  // draft fonts), and a proportional one in points.
  static QFont FonteCpi(double cpi, bool negrito = false);
  static QFont FonteArial(double pontos, bool negrito = false, bool italico = false);

 private:
  struct TColocada {
    double y;
    TBanda banda;
  };
  double Livre() const;
  bool Cabe(double altura) const;
  void Colocar(const TBanda& banda);
  void NovaPagina(const TBanda& cabecalho);

  QSizeF area_;
  TBanda rodapePagina_;
  std::vector<std::vector<TColocada>> paginas_;
  double y_ = 0;
};

struct TTrabalhoPagina;
// Prints the laid-out report through the page-output seam. A job that fails
// is told to the operator in a warning ("Falha ao imprimir <oQue>: ...") and
// gives false; the caller goes on.
bool ImprimirRelatorioBandas(const TTrabalhoPagina& trabalho, const TRelatorioBandas& relatorio,
                             const std::string& oQue);

#endif
