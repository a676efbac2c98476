// The boleto pages: a booklet ("carne": three boletos to an A4 page, each a
// stub beside its bank slip) or single boletos (one to a page: delivery
// receipt, payer's receipt and bank slip), with the Interleaved 2 of 5 bar
// code, printed through the one page output (gui.saida.pagina) or written
// as a PDF in conf.ini [default_print] pasta_pdf.
#ifndef DOCUMENTS_GUI_REPORT_BOLETO_H
#define DOCUMENTS_GUI_REPORT_BOLETO_H

#include <string>

#include "jsonpack.h"
#include "model.boleto.h"

class QPainter;
class QPagedPaintDevice;

// Draws every boleto of the pack, newPage() between pages. The bank's logo
// is logos/<bank code>.png of the program folder when there is one.
void DesenharBoletos(QPainter& painter, QPagedPaintDevice& dispositivo, const TPacoteBoletos& pacote);

// The request answered by the server into boletos, printed (with the
// preview) or, when the page output writes PDFs, into a new PDF named after
// nomePdf ("boleto" when empty). An empty itens prints nothing. False with
// erro when a boleto is refused (nothing is printed then) or the job fails.
bool GerarBoletos(TJsonObject pedido, const std::string& nomePdf, std::string& erro);

// TSessao.ImprimirBoleto: POST financeiro/receber/boleto_pdf with dados
// while the screen stays live, then GerarBoletos; every failure is shown.
bool ImprimirBoleto(const TJsonObject& dados);

#endif
