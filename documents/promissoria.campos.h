// What the promissory-note and instalment-booklet page reports print for
// each instalment of their data (MontarDadosPromissoria's object, or the
// server's booklet reply), worked out without any drawing.
#ifndef DOCUMENTS_PROMISSORIA_CAMPOS_H
#define DOCUMENTS_PROMISSORIA_CAMPOS_H

#include <string>
#include <vector>

#include "jsonpack.h"

struct TParcelaImpressa {
  // The promissory note.
  std::string numero;             // documento + "  (" + parcela + "/" + parcela_de + ")"
  std::string valor;              // totals mask, no currency symbol
  std::string vencimentoExtenso;  // "10 de maio de 2024"
  std::string credor;             // empresa.empresa
  std::string valorExtenso;       // the amount in words
  std::string pagavelEm;          // empresa.cidade + ", " + empresa.uf
  std::string emitente;           // cliente.nome
  std::string enderecoEmitente;   // endereco + ", " + numero [+ ", " + complemento]
  std::string cidadeEmitente;     // cidade + ", " + uf
  std::string dataEmissao;        // datacriacao in local time, "dd/mm/yyyy"
  // The booklet coupon and its stub.
  std::string parcela;            // parcela + "/" + parcela_de
  std::string vencimento;         // "dd/mm/yyyy"
  std::string documento;
  std::vector<std::string> cedente;  // empresa, endereço, bairro/cidade/uf
  std::vector<std::string> sacado;   // the customer's three lines
};

// One per element of the data's itens. An element without datacriacao gets
// the current time (UTC, ISO-8601) written into it first; a due date that is
// missing or unreadable prints blank.
std::vector<TParcelaImpressa> MontarParcelasImpressas(TJsonObject dados);

#endif
