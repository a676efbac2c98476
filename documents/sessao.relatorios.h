// The session's server reports printed on the receipt printer and the
// company logo, done here for core through the session hooks
// (sessao.ganchos.h): each fetches its record from the back end while the
// screen stays live, with the wait cursor, and prints the receipt text with
// the logo and one reprint question, or shows why it could not.
#ifndef DOCUMENTS_SESSAO_RELATORIOS_H
#define DOCUMENTS_SESSAO_RELATORIOS_H

#include <cstdint>
#include <string>

// GET vendas/<id>/report: the DAV receipt of the whole reply, "Venda".
bool ImprimirRelatorioVenda(int64_t vendaId);
// 0: "Cliente Invalido" and EAbortar. The open-instalment statement of
// resultado, "Pendencias".
bool ImprimirPendencias(int64_t clienteId);
// 0: "Codigo Protocolo baixa Invalido" and EAbortar. The settlement
// receipt of resultado, "Recibo".
bool ImprimirReciboLiquidacao(int64_t protocoloId);

// The company logo in the program folder (empresa.logo_arquivo_id, conf.ini
// [logo] arquivoID and fileName): downloaded through file/<id>/ only when
// the id differs from the one recorded or the file is gone; the [logo] keys
// are written only after a whole download. The server's file_name must be
// a plain image name (png, jpg, jpeg, bmp, gif) that is none of the
// program's own files; anything else is refused and nothing is written.
// "" when there is no logo or it could not be had (the reason is shown).
std::string GetLogoEmpresa();

// Whether the server's file name may become the logo file.
bool NomeLogoAceito(const std::string& nome);

#endif
