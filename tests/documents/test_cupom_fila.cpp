// The receipts of a sale as the closing leaves it in the upload queue
// (demo store, after the first synchronisation): store credit in three
// instalments and the change given as a credit voucher.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../core/test_sinc_base.h"
#include "escpos_decodificador.h"
#include "funcoes.venda.h"
#include "report.escpos.promissoria.h"
#include "report.escpos.venda.h"

namespace {

// Stores a sale in the database, sends it through the upload queue and builds three receipts from
// the JSON that comes out: the DAV, the promissory note and the credit voucher. VendaEnfileirada
// writes the rows and returns the queued sale, Imprimir sends a receipt's text to a file port and
// decodes the bytes, and Tem searches the decoded lines. PrimeiraSincronizacao has to run first,
// since the inserted rows refer to customers, products and terms by id.
class CupomFila : public TSincTeste {
 protected:
  // The queued {"venda": ...} of a sale of series 3, DAV 42.
  TJsonObject VendaEnfileirada() {
    // The amounts agree with each other: items of 2 x 30 and 1 x 30 make the 90 of the sale, and
    // so do three instalments of 30.
    banco->Executar(
        "insert into vendas (id, documento, cliente_id, vendedor_id, serie_id, prazo_id, meio_pagamento_id, coi_id,"
        " status, total_produtos, total_nota, data_emissao) values"
        " (42, 42, 2, 4, 3, 5, 5, 1, 'salva', 90, 90, '2024-03-05T17:07:00.000Z')");
    // The items and instalments hang on hibrido_id, not on id; the row just inserted holds the
    // highest one.
    std::string h = banco->Valor("select max(hibrido_id) from vendas");
    banco->Executar("insert into venda_itens (hibrido_venda_id, produto_id, quantidade, valor) values (" + h +
                    ", 1, 2, 30), (" + h + ", 3, 1, 30);"
                    "insert into financeiro (origem_id, documento, parcela, vencimento, valor, status) values"
                    " (" + h + ", '42', 1, '2024-04-05', 30, 'A'), (" + h + ", '42', 2, '2024-05-05', 30, 'A'),"
                    " (" + h + ", '42', 3, '2024-06-05', 30, 'A');"
                    "insert into financeiro_liquidacao (venda_id, tipo_liquidacao, valor) values ('" + h +
                    "', 'efetivo', 20)");
    TJsonObject venda = CarregarVendaJSON(std::stoll(h));
    // The voucher fields are added to the loaded sale before it is queued, so they reach the
    // receipts through the stored JSON.
    venda.Put("contra_vale_off", "00000103052024");
    venda.Put("valeCredito", TJsonObject::Parse(R"({"codigooff": "00000103052024", "valor": 20,)"
                                                R"( "dataemissao": "2024-03-05T17:07:00.000Z"})"));
    EnfileirarVendaSincronizacao(venda, std::stoll(h));
    // The newest queue row is the one EnfileirarVendaSincronizacao has just written.
    return TJsonObject::Parse(banco->Valor("select json from sincronizacao order by id desc limit 1")).O("venda");
  }

  std::vector<std::string> Imprimir(const std::string& texto, int cols) {
    std::string arquivo = banco->Pasta().Arquivo("impressora.prn");
    // Clears the previous receipt, so the bytes read below belong to this one.
    std::remove(arquivo.c_str());
    Sessao->ConfigImpressora.Put("porta", arquivo).Put("modelo", "1").Put("colunas", cols);
    Sessao->ImprimirTexto(texto, "venda", false, true, false);
    std::ifstream f(arquivo, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return DecodificarEscPos(s.str());
  }

  static bool Tem(const std::vector<std::string>& t, const std::string& texto) {
    for (const std::string& l : t)
      if (l.find(texto) != std::string::npos) return true;
    return false;
  }
};

}  // namespace

TEST_F(CupomFila, DavPromissoriaEContraVale) {
  // The zone must be set before dates are formatted: 17:07 UTC prints as 14:07.
  setenv("TZ", "America/Sao_Paulo", 1);
  tzset();
  PrimeiraSincronizacao();
  TJsonObject venda = VendaEnfileirada();
  for (int cols : {48, 42, 32}) {
    SCOPED_TRACE(cols);
    // The builders take no width argument, so the setting must be in place before they run.
    Sessao->ConfigImpressora.Put("colunas", cols);
    std::string dav, promissoria, vale;
    MontarCupomDav(venda, dav);
    MontarPromissoria(venda, promissoria);
    MontarContraVale(venda, vale);

    std::vector<std::string> t = Imprimir(dav, cols);
    // Series 3 in three digits followed by document 42 in nine.
    EXPECT_TRUE(Tem(t, "[code128 B 003000000042]"));
    EXPECT_TRUE(Tem(t, "Emissão:05/03/2024 14:07"));
    EXPECT_TRUE(Tem(t, "Dados Parcelamento"));
    EXPECT_TRUE(Tem(t, "05/06/2024"));
    EXPECT_TRUE(Tem(t, "efetivo:"));
    EXPECT_TRUE(Tem(t, "CLIENTE:(2)"));
    // Equal counts catch a bare line feed slipped in among the CR LF line ends.
    EXPECT_EQ(std::count(dav.begin(), dav.end(), '\n'), std::count(dav.begin(), dav.end(), '\r'));

    t = Imprimir(promissoria, cols);
    EXPECT_TRUE(Tem(t, "P R O M I S S O R I A"));
    EXPECT_TRUE(Tem(t, "05/04/2024"));
    EXPECT_TRUE(Tem(t, "003 05/06/2024"));

    t = Imprimir(vale, cols);
    EXPECT_TRUE(Tem(t, "C O N T R A - V A L E"));
    EXPECT_TRUE(Tem(t, "Valor: R$ 20,00"));
    EXPECT_TRUE(Tem(t, "[code128 B 00000103052024]"));
  }
}
