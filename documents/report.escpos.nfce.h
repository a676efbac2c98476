// The NFC-e receipt (DANFE NFC-e) on the ESC/POS printer, composed from the
// document's own XML (the signed NFe or its nfeProc): issuer, title, items,
// totals, payments, consultation key, consumer, identification, fiscal
// message, notices, QR code, taxpayer information, taxes and the footer,
// which appends the customer block of the sale record (dadosAuxiliar).
//
// Only a model-65 document that parses and carries its infNFeSupl (the QR
// code and consultation address are the document's own: none is made up)
// is printed; anything else raises before a byte reaches the printer.
#ifndef DOCUMENTS_REPORT_ESCPOS_NFCE_H
#define DOCUMENTS_REPORT_ESCPOS_NFCE_H

#include <stdexcept>
#include <string>

#include "jsonpack.h"

class TPosPrinter;

struct EDanfe : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class TDanfeEscPos {
 public:
  // The sale record whose customer block closes the receipt; not owned.
  const TJsonObject* dadosAuxiliar = nullptr;
  TPosPrinter* PosPrinter = nullptr;
  bool SuportaCondensado = true;

  bool ImprimeItens = true;
  bool ImprimeDescAcrescItem = true;
  bool ImprimeNomeFantasia = false;
  bool ImprimeInfContr = true;
  int ImprimeTributos = 1;
  int NumCopias = 1;
  int EspacoFinal = 0;
  std::string Sistema, Site, Usuario;
  bool ViaConsumidor = false;
  double vTroco = 0;

  // Composes the receipt and prints it NumCopias times on PosPrinter
  // (raises "Componente PosPrinter não associado" without one).
  void ImprimirDANFE(const std::string& xml);
  // The same without the item lines (the item count stays).
  void ImprimirDANFEResumido(const std::string& xml);

  // The tagged text of the receipt; the working width is taken from
  // PosPrinter, or from colunas when there is none.
  std::string Montar(const std::string& xml, int colunas = 48) const;
};

// TSessao.ImprimirNFCe: documento's xml (Base64) on the session's receipt
// printer, paper cut forced on; dadosAuxiliar null means documento. Any
// failure shows "Falha Imprenssão" + CR + its message and gives false.
bool ImprimirNFCe(const TJsonObject& documento, const TJsonObject* dadosAuxiliar);

#endif
