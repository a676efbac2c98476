/*
 * Sends a report's drawing to one of three outputs: a PDF file, a preview window or the default
 * printer. ImprimirPaginas makes the choice, and a configured PDF folder wins even over a
 * requested preview. Each route sets up its device with the same page layout, opens a painter and
 * runs the drawing through Desenhar, which turns exceptions into a message. Failures come back as
 * false with the reason in erro, and no route shows a message itself.
 */
#include "gui.saida.pagina.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <exception>

#include "funcoes.h"

namespace {

// Margins are in millimetres. The painter's origin falls at the inner corner of the margins, so
// drawings measure from the printable area.
QPageLayout LayoutDoTrabalho(const TTrabalhoPagina& t) {
  return QPageLayout(t.tamanho, t.orientacao, t.margensMm, QPageLayout::Millimeter);
}

// The drawing under a catch: a report that throws leaves a reason, never a
// half-open painter.
bool Desenhar(QPainter& painter, QPagedPaintDevice& dispositivo, const TDesenhoPaginas& desenhar, std::string& erro) {
  try {
    desenhar(painter, dispositivo);
    return true;
  } catch (const std::exception& e) {
    erro = std::string("Falha ao montar o relatório: ") + e.what();
  } catch (...) {
    // Reached by a thrown value that is not a std::exception, which has no text to add.
    erro = "Falha ao montar o relatório";
  }
  return false;
}

// Letters, digits, "-" and "_" of the title; anything else becomes "_".
QString NomeSeguro(const std::string& titulo) {
  QString nome;
  // Cuts the title to 60 characters and keeps only plain ASCII, so "DAV 003/42" becomes
  // "DAV_003_42" and an accented letter becomes "_".
  for (QChar c : QString::fromStdString(titulo).left(60)) {
    bool simples = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
                   c == u'_';
    nome += simples ? c : QChar(u'_');
  }
  return nome.isEmpty() ? QStringLiteral("relatorio") : nome;
}

// A file of the folder that did not exist before: two jobs never share one.
bool AbrirPdfNovo(const QString& pasta, const std::string& titulo, QFile& arquivo, std::string& erro) {
  if (!QDir().mkpath(pasta)) {
    erro = "Não foi possível criar a pasta dos PDFs: " + pasta.toStdString();
    return false;
  }
  QString base = pasta + u'/' + NomeSeguro(titulo) + u'-' +
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
  for (int n = 1; n <= 1000; ++n) {
    arquivo.setFileName(base + u'-' + QStringLiteral("%1").arg(n, 3, 10, QChar(u'0')) + QStringLiteral(".pdf"));
    // NewOnly makes the check for an existing file and its creation a single step, so a job that
    // loses the race for a name moves on to the next suffix, from -001 up to -1000.
    if (arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return true;
    // Only a name already taken is worth another try. Any other failure, such as a folder without
    // write permission, would repeat for each number.
    if (arquivo.error() != QFileDevice::OpenError || !arquivo.exists()) break;
  }
  erro = "Não foi possível gravar o PDF em " + pasta.toStdString() + ": " + arquivo.errorString().toStdString();
  return false;
}

bool GravarPdf(const QString& pasta, const TTrabalhoPagina& t, const TDesenhoPaginas& desenhar, std::string& erro) {
  QFile arquivo;
  if (!AbrirPdfNovo(pasta, t.titulo, arquivo, erro)) return false;
  bool ok = false;
  {
    // The inner block destroys the painter and then the writer before the file is checked, so all
    // their output has reached arquivo by then.
    QPdfWriter pdf(&arquivo);
    pdf.setTitle(QString::fromStdString(t.titulo));
    pdf.setCreator(QStringLiteral("Talmera PDV"));
    pdf.setPageLayout(LayoutDoTrabalho(t));
    QPainter painter;
    if (!painter.begin(&pdf)) {
      erro = "Não foi possível gravar o PDF " + arquivo.fileName().toStdString();
    } else {
      ok = Desenhar(painter, pdf, desenhar, erro);
      painter.end();
    }
  }
  // Buffered data may fail to reach the disk only at this point, for example when it is full, so a
  // drawing that went well can still end as a failure.
  if (ok && (!arquivo.flush() || arquivo.error() != QFileDevice::NoError)) {
    erro = "Não foi possível gravar o PDF " + arquivo.fileName().toStdString() + ": " +
           arquivo.errorString().toStdString();
    ok = false;
  }
  arquivo.close();
  // Removes the incomplete file, so a PDF left in the folder by this function is one that was
  // reported as written.
  if (!ok) arquivo.remove();
  return ok;
}

bool Visualizar(const TTrabalhoPagina& t, const TDesenhoPaginas& desenhar, std::string& erro) {
  QPrinter impressora(QPrinter::HighResolution);
  impressora.setDocName(QString::fromStdString(t.titulo));
  impressora.setPageLayout(LayoutDoTrabalho(t));
  QPrintPreviewDialog previa(&impressora);
  previa.setWindowTitle(QString::fromStdString(t.titulo));
  bool ok = true;
  // Emitted each time the dialog needs the pages, including when the operator prints from it, so
  // the drawing must be repeatable. The captured references stay valid because exec blocks until
  // the dialog closes.
  QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa, [&](QPrinter* destino) {
    QPainter painter;
    if (!painter.begin(destino)) {
      erro = "Não foi possível abrir a visualização da impressão";
      ok = false;
      return;
    }
    ok = Desenhar(painter, *destino, desenhar, erro);
    painter.end();
  });
  previa.exec();
  // The result is that of the last painting. Closing the preview without printing still counts as
  // success.
  return ok;
}

bool ImprimirNaPadrao(const TTrabalhoPagina& t, const TDesenhoPaginas& desenhar, std::string& erro) {
  QPrinterInfo padrao = QPrinterInfo::defaultPrinter();
  // Checked first so that the operator gets a clear reason instead of a painter that fails to
  // start.
  if (padrao.isNull()) {
    erro = "Nenhuma impressora padrão configurada";
    return false;
  }
  QPrinter impressora(padrao, QPrinter::HighResolution);
  impressora.setDocName(QString::fromStdString(t.titulo));
  impressora.setPageLayout(LayoutDoTrabalho(t));
  QPainter painter;
  if (!painter.begin(&impressora)) {
    erro = "A impressora " + padrao.printerName().toStdString() + " não aceitou o trabalho";
    return false;
  }
  bool ok = Desenhar(painter, impressora, desenhar, erro);
  // Must come before painter.end(), which would otherwise finish the job and hand a partial report
  // to the printer.
  if (!ok) impressora.abort();
  painter.end();
  // Read after end(), when the job has been handed over, so an error at that stage also counts. A
  // drawing failure keeps its own message.
  if (ok && impressora.printerState() == QPrinter::Error) {
    erro = "A impressora " + padrao.printerName().toStdString() + " recusou o trabalho";
    ok = false;
  }
  return ok;
}

}  // namespace

std::string PastaPdfPaginas() {
  std::string pasta = LerConfIni("default_print", "pasta_pdf");
  if (pasta.empty()) return "";
  // A relative folder is taken from the program's folder, not the current directory, so the PDFs
  // land in the same place however the program was started.
  if (QDir::isRelativePath(QString::fromStdString(pasta))) pasta = PastaExecutavel() + pasta;
  return pasta;
}

bool ImprimirPaginas(const TTrabalhoPagina& trabalho, const TDesenhoPaginas& desenhar, std::string& erro) {
  // Clears what an earlier job may have left, since the caller can pass the same string again.
  erro.clear();
  std::string pasta = PastaPdfPaginas();
  if (!pasta.empty()) return GravarPdf(QString::fromStdString(pasta), trabalho, desenhar, erro);
  if (trabalho.visualizar) return Visualizar(trabalho, desenhar, erro);
  return ImprimirNaPadrao(trabalho, desenhar, erro);
}

// Sets the same margin on all four sides. Size and orientation stay at the defaults of
// TTrabalhoPagina, and the caller may change them before printing.
TTrabalhoPagina TrabalhoA4(const std::string& titulo, double margemMm, bool visualizar) {
  TTrabalhoPagina t;
  t.titulo = titulo;
  t.margensMm = QMarginsF(margemMm, margemMm, margemMm, margemMm);
  t.visualizar = visualizar;
  return t;
}
