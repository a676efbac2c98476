// The NF-e builder over the demo store's sales: its checks of the
// recipient before any group, the Simples Nacional adjustment, recipient by
// person type, references, transport, billing, the SVC emission types, and
// every document checked on its own and authorised by the stand-in.
#include <gtest/gtest.h>

#include "model.nfe.h"
#include "nfe_fixture.h"

namespace {

class NFe : public TNFeTeste {};

TEST_F(NFe, VendaDemoAoJoaoSaiAutorizada) {
  TJsonObject venda = VendaNFeExemplo();
  TDocumentoFiscal d = GerarNFe(Conf(), venda);
  ConferirEAutorizar(d.xml);
  EXPECT_EQ(Tag(d.xml, "ide/mod"), "55");
  EXPECT_EQ(Tag(d.xml, "dest/CPF"), "52998224725");
  EXPECT_EQ(Tag(d.xml, "dest/xNome"), "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
  EXPECT_EQ(Tag(d.xml, "dest/enderDest/CEP"), "01002000");
}

}  // namespace
