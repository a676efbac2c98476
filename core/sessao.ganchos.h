// The session's printouts whose work lives in documents/: the NFC-e receipt,
// the DAV layouts and their chooser, and the server reports printed as
// receipts. core/ cannot include documents/, so documents/ fills these hooks
// once at start (RegistrarRotinasDocumentos, RegistrarFormulariosDocumentos)
// and TSessao calls through them. A hook left empty makes its TSessao
// routine write a log line and report failure.
#ifndef CORE_SESSAO_GANCHOS_H
#define CORE_SESSAO_GANCHOS_H

#include <cstdint>
#include <functional>
#include <string>

#include "jsonpack.h"

struct TGanchosSessao {
  // Documento holds the key xml (Base64); dadosAuxiliar may be null, and
  // then Documento stands in for it. True when printed.
  std::function<bool(const TJsonObject& documento, const TJsonObject* dadosAuxiliar)> ImprimirNFCe;
  // {modelo: integer (-1 when cancelled), visualizar: Boolean}.
  std::function<TJsonObject()> EscolherModeloImpressao;
  // Venda is the sale report; escolha the object EscolherModeloImpressao returned.
  std::function<bool(const TJsonObject& venda, const TJsonObject& escolha)> ImprimirDav;
  std::function<bool(int64_t vendaId)> ImprimirRelatorioVenda;
  std::function<bool(int64_t clienteId)> ImprimirPendencias;
  std::function<bool(int64_t protocoloId)> ImprimirReciboLiquidacao;
  // Dados is the boleto request as the caller builds it.
  std::function<bool(const TJsonObject& dados)> ImprimirBoleto;
  // The promissory notes (report layout) and the instalment booklet shown
  // as their page reports from the instalment data {itens, empresa,
  // cliente} (a closed sale's, or the server's booklet reply); true when shown.
  std::function<bool(const TJsonObject& dados)> VisualizarPromissorias;
  std::function<bool(const TJsonObject& dados)> VisualizarCarne;
  // The company logo's path, downloaded when its file changed; "" when none.
  std::function<std::string()> GetLogoEmpresa;
  // Runs fn on a worker while the screen keeps answering, and returns when
  // it has ended (the Qt program installs it; empty: fn runs right here).
  std::function<void(const std::function<void()>& fn)> ExecutarSemTravar;
};

// The run's one set of hooks.
TGanchosSessao& GanchosSessao();

#endif
