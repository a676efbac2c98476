/*
 * Builds two sample invoices with fixed data, and holds helpers that locate a schema file and run
 * a shell command. NFCeExemplo fills the consumer document from Emitente and Item; NFeExemplo
 * starts from that result, keeps its goods and notes, and replaces recipient, taxes, totals and
 * payment, so a change to the first also changes the second. TMoeda amounts count ten-thousandths,
 * which is why tax sums divide by 10000.
 */
#include "nfe_exemplo.h"

#include <cstdio>
#include <sys/wait.h>

using namespace nfe;

namespace {
TEmitente Emitente() {
  TEmitente e;
  e.CNPJ = CNPJ_DEMO;
  e.xNome = "Loja Demonstração Comércio de Roupas e Alimentos Ltda";
  e.xFant = "Loja Demo";
  e.ender = {"Praça da Sé", "100", "", "Sé", 3550308, "São Paulo", "SP", 1001000, 1058, "BRASIL", "1133334444"};
  e.IE = "110042490114";
  e.CRT = 1;
  return e;
}

// vProd stays gross and the discount goes apart in vDesc: 2 x 39.9 gives 79.80 even with 3.80 off.
TItem Item(const std::string& codigo, const std::string& descricao, double qtd, double unitario, TMoeda desconto) {
  TItem i;
  i.cProd = codigo;
  i.cEAN = "7891000315507";
  i.cEANTrib = "7891000315507";
  i.xProd = descricao;
  i.NCM = "61091000";
  i.CFOP = "5102";
  i.uCom = i.uTrib = "UN";
  i.qCom = i.qTrib = qtd;
  i.vUnCom = i.vUnTrib = unitario;
  i.vProd = Moeda(qtd * unitario);
  i.vDesc = desconto;
  i.ICMS.orig = 0;
  i.ICMS.CSOSN = "102";
  return i;
}
}  // namespace

TNFe NFCeExemplo(int nNF, int cNF) {
  TNFe n;
  n.ide.cUF = 35;
  n.ide.cNF = cNF;
  n.ide.natOp = "VENDA AO CONSUMIDOR";
  n.ide.mod = 65;
  n.ide.serie = 1;
  n.ide.nNF = nNF;
  n.ide.dhEmi = "2026-12-26T10:15:30-03:00";
  n.ide.cMunFG = 3550308;
  n.ide.tpImp = 4;
  n.ide.tpAmb = 2;
  n.emit = Emitente();
  n.dest.presente = true;
  n.dest.CPF = "529.982.247-25";
  n.det.push_back(Item("1", "CAMISETA BÁSICA  AZUL M", 2, 39.9, Moeda(3.8)));
  n.det.push_back(Item("3", "Calça jeans", 1, 119.9, 0));
  // Written by hand, not summed from det, so a changed item must be changed here too: 79.80 +
  // 119.90 - 3.80 = 195.90.
  n.total.vProd = Moeda(79.8) + Moeda(119.9);
  n.total.vDesc = Moeda(3.8);
  n.total.vNF = n.total.vProd - n.total.vDesc;
  n.transp.modFrete = 9;
  n.pag.push_back({0, "01", "", Moeda(150), 0});
  n.pag.push_back({0, "03", "", Moeda(50), 2});
  // Paid 200.00 against 195.90 leaves 4.10.
  n.vTroco = Moeda(150) + Moeda(50) - n.total.vNF;
  n.infCpl = "Obrigado pela preferência\nVolte sempre";
  n.obsFisco.push_back({"Fonte IBPT: ", "Valor Aprox.tributos 12.5 (6,28 %)"});
  n.infRespTec = TRespTec{"11222333000181", "Suporte PDV", "suporte@lojademo.com.br", "1133334444"};
  return n;
}

TNFe NFeExemplo(int nNF, int cNF) {
  TNFe n = NFCeExemplo(nNF, cNF);
  n.ide.mod = 55;
  n.ide.tpImp = 1;
  n.ide.natOp = "VENDA DE MERCADORIA";
  n.ide.dhSaiEnt = n.ide.dhEmi;
  n.ide.indFinal = 0;
  n.ide.indPres = 9;
  n.emit.CRT = 3;
  // Drops the consumer's CPF, so the recipient carries only a CNPJ.
  n.dest = {};
  n.dest.presente = true;
  n.dest.CNPJ = "11.444.777/0001-61";
  n.dest.xNome = "Cliente Atacadista Ltda";
  n.dest.ender = TEndereco{"Rua das Flores", "45", "Sala 2", "Centro", 3304557, "Rio de Janeiro", "RJ",
                           20010000, 1058, "BRASIL", "2122223333"};
  n.dest.indIEDest = 1;
  n.dest.IE = "12.345.678";
  n.ide.idDest = 2;
  // The loop below adds to these sums, so the ones copied from the NFC-e must go first.
  n.total = {};
  for (auto& i : n.det) {
    i.CFOP = "6102";
    // Clears the CSOSN, which belongs to CRT 1; under CRT 3 the item is taxed by CST.
    i.ICMS = {};
    i.ICMS.CST = "00";
    i.ICMS.modBC = 0;
    // ICMS, PIS and COFINS share this discounted base, while IPI takes the gross vProd. First
    // item: 79.80 - 3.80 = 76.00, so ICMS is 9.12 and IPI is 5% of 79.80, 3.99.
    i.ICMS.vBC = i.vProd - i.vDesc;
    i.ICMS.pICMS = 12;
    i.ICMS.vICMS = Moeda(12.0 * (static_cast<double>(i.ICMS.vBC) / 10000) / 100);
    i.IPI = TIPI{"99", "999", i.vProd, 5, Moeda(0.05 * static_cast<double>(i.vProd) / 10000)};
    i.PIS = TPisCofins{"01", i.ICMS.vBC, 1.65, Moeda(0.0165 * static_cast<double>(i.ICMS.vBC) / 10000)};
    i.COFINS = TPisCofins{"01", i.ICMS.vBC, 7.6, Moeda(0.076 * static_cast<double>(i.ICMS.vBC) / 10000)};
    n.total.vBC += i.ICMS.vBC;
    n.total.vICMS += i.ICMS.vICMS;
    n.total.vProd += i.vProd;
    n.total.vDesc += i.vDesc;
    n.total.vIPI += i.IPI->vIPI;
    n.total.vPIS += i.PIS->valor;
    n.total.vCOFINS += i.COFINS->valor;
  }
  n.total.vNF = n.total.vProd - n.total.vDesc + n.total.vIPI;
  n.transp.modFrete = 0;
  n.transp.transporta = true;
  n.transp.CNPJ = "11444777000161";
  n.transp.xNome = "Transportes Rápidos";
  n.transp.xEnder = "Av. Brasil, 1000";
  n.transp.xMun = "São Paulo";
  n.transp.UF = "SP";
  n.transp.placa = "ABC1D23";
  n.transp.UFVeiculo = "SP";
  n.transp.vol.push_back({2, "CAIXA", "", "", 1.5, 1.75});
  n.cobr.fat = true;
  n.cobr.nFat = std::to_string(nNF);
  n.cobr.vOrig = n.total.vNF + n.total.vDesc;
  n.cobr.vDesc = n.total.vDesc;
  n.cobr.vLiq = n.total.vNF;
  n.cobr.dup.push_back({"001", "2027-01-25", n.total.vNF / 2});
  // The second instalment is what the first leaves, so both add up to vLiq even if halving rounds.
  n.cobr.dup.push_back({"002", "2027-02-25", n.total.vNF - n.total.vNF / 2});
  n.pag = {{0, "90", "", 0, 0}};
  n.vTroco = 0;
  n.ide.refNFe = {"35261211222333000181650010000001011000055015"};
  return n;
}

std::string EsquemaNFe(const std::string& arquivo) { return std::string(PDV_ESQUEMAS_NFE) + "/" + arquivo; }

// Reads to the end of the output before pclose, so a talkative command can't block on a full pipe.
// Gives -1 when popen fails, leaving saida untouched, or when the shell ends by a signal.
int Rodar(const std::string& comando, std::string* saida) {
  FILE* p = popen((comando + " 2>&1").c_str(), "r");
  if (!p) return -1;
  std::string s;
  char b[4096];
  size_t n;
  while ((n = std::fread(b, 1, sizeof b, p)) > 0) s.append(b, n);
  int status = pclose(p);
  if (saida) *saida = s;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
