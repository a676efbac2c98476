/*
 * Keeps the hooks in a function-local static, built on first call.
 */
#include "sessao.ganchos.h"

TGanchosSessao& GanchosSessao() {
  static TGanchosSessao ganchos;
  return ganchos;
}
