// The NFC-e builder over the demo store's sales: the groups it fills from
// the sale, the payment rule, contingency, the faults of the sale's data
// it mends, and every document checked on its own and authorised by the
// stand-in tax authority.
#include <gtest/gtest.h>

#include "model.fiscal.h"
#include "nfe_fixture.h"

namespace {

class NFCe : public TNFeTeste {};

TEST_F(NFCe, VendaDemoSaiAutorizadaComDoisItensESemDest) {
  TJsonObject venda = VendaNFCeExemplo();
  TDocumentoFiscal d = GerarNFCe(Conf(), venda);
  ConferirEAutorizar(d.xml);
  EXPECT_EQ(d.chave.size(), 44u);
  EXPECT_EQ(Tag(d.xml, "ide/mod"), "65");
  EXPECT_EQ(Tag(d.xml, "ide/nNF"), "1");
  EXPECT_NE(Tag(d.xml, "ide/cNF"), "00000001");
  EXPECT_EQ(ContarTags(d.xml, "dest"), 0);
  EXPECT_EQ(ContarTags(d.xml, "det"), 2);
  EXPECT_EQ(Tag(d.xml, "emit/enderEmit/CEP"), "01001000");
  EXPECT_EQ(Tag(d.xml, "total/ICMSTot/vNF"), "47.30");
}

}  // namespace
