// Where every page report goes: the default printer, Qt's print preview, or
// (with conf.ini [default_print] pasta_pdf set) a new PDF file in that folder.
// A report only draws its pages; this unit owns the device.
#ifndef DOCUMENTS_GUI_GUI_SAIDA_PAGINA_H
#define DOCUMENTS_GUI_GUI_SAIDA_PAGINA_H

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <functional>
#include <string>

class QPainter;
class QPagedPaintDevice;

struct TTrabalhoPagina {
  std::string titulo;  // the job's name in the spooler, the PDF's title and file name
  QPageSize tamanho = QPageSize(QPageSize::A4);
  QPageLayout::Orientation orientacao = QPageLayout::Portrait;
  QMarginsF margensMm;
  bool visualizar = false;  // Qt's print preview instead of the default printer
};

// A portrait A4 job with the same margin on every side.
TTrabalhoPagina TrabalhoA4(const std::string& titulo, double margemMm, bool visualizar);

// Draws every page of the job on the painter, which is already active on the
// device; calls device.newPage() between pages (never before the first).
// Coordinates are the device's pixels, origin at the top-left margin.
using TDesenhoPaginas = std::function<void(QPainter&, QPagedPaintDevice&)>;

// Runs the job. False, with the reason in erro, when it could not be printed
// or written (no default printer, the PDF folder not writable, the spooler
// refused it, the drawing failed); a preview the operator closed is a success.
bool ImprimirPaginas(const TTrabalhoPagina& trabalho, const TDesenhoPaginas& desenhar, std::string& erro);

// The PDF folder of conf.ini [default_print] pasta_pdf (relative to the
// program folder), "" when page jobs go to the printer.
std::string PastaPdfPaginas();

#endif
