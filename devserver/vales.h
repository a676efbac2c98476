// The store's credit vouchers, one table of the stand-in back end's
// database (srv_vales), first seeded from financeiro.json's vale_credito
// (its status "A" read as "P", available). Returns create them, a
// cancelled return cancels its unused one, and a voucher that an uploaded
// sale paid with reads "U" (used). Statuses: P available, B blocked,
// U used, C cancelled.
#ifndef DEVSERVER_VALES_H
#define DEVSERVER_VALES_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "loja.h"

namespace devserver {

class TValesLoja {
 public:
  TValesLoja(TLoja& loja, const std::string& pastaDados);

  // A new available voucher; its number.
  int64_t Criar(int64_t pessoaId, double valor, const std::string& referente, const std::string& origem,
                const std::string& dataEmissao);
  // {id, valor, status, pessoa_id, dataemissao, referente, origem}.
  std::optional<json> Buscar(int64_t numero);
  void DefinirStatus(int64_t numero, const std::string& status);
  // The vouchers of a customer issued on or after desde ("yyyy-mm-dd", or
  // empty), with one of the statuses (all when empty).
  std::vector<json> Listar(int64_t pessoaId, const std::string& desde, const std::vector<std::string>& status);

 private:
  bool Usado(int64_t numero) const;
  TLoja& loja_;
};

}  // namespace devserver

#endif
