// Reads back the PDFs the page reports write, through poppler's command-line
// tools (pdftotext, pdfinfo, pdfimages), as a person reading the file would.
#ifndef TESTS_SUPPORT_PDF_LEITURA_H
#define TESTS_SUPPORT_PDF_LEITURA_H

#include <string>
#include <vector>

// Standard output of the program run with those arguments (no shell); ""
// when it could not run or ended with an error.
std::string SaidaPrograma(const std::vector<std::string>& argumentos);

bool FerramentasPdfInstaladas();                           // pdftotext, pdfinfo, pdfimages
std::string TextoPdf(const std::string& arquivo);          // pdftotext -layout; pages end in "\f"
std::string TextoPdfCru(const std::string& arquivo);       // pdftotext -raw: the drawing order
int PaginasPdf(const std::string& arquivo);                // -1 when unreadable
struct TTamanhoMm { double largura = 0, altura = 0; };
TTamanhoMm TamanhoPaginaPdf(const std::string& arquivo);  // the first page's, in millimetres
int ImagensPdf(const std::string& arquivo);                // images pdfimages -list counts
// The .pdf files of the folder, oldest name first.
std::vector<std::string> PdfsDaPasta(const std::string& pasta);
// Occurrences of the text in the other.
int Ocorrencias(const std::string& texto, const std::string& procurado);

#endif
