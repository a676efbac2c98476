#include "nfe.montagem.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dialogos.h"
#include "funcoes.h"
#include "model.utilitarios.h"
#include "relogio.h"

using nfe::TMoeda;

const char* const MSG_REGIME_NAO_DEFINIDO =
    "Regime empresa não definido, va em parametros> empresa  e defina o regime tributacao";

namespace {

// Money of the document: each value goes out at two places, so the sums
// are taken of what goes out.
TMoeda M(double valor) { return nfe::Moeda(Arredondar(2, valor)); }

double Numero(TJsonObject o, const char* chave) { return o.Ler(chave).AsNumber(); }
std::string Texto(TJsonObject o, const char* chave) { return Trim(o.Ler(chave).AsString()); }
int Inteiro(TJsonObject o, const char* chave) { return static_cast<int>(o.Ler(chave).AsInteger()); }
int InteiroDeTexto(const std::string& texto) { return static_cast<int>(StrToIntDef(SomenteNumeros(texto), 0)); }

// The GTIN as digits when it is one, "SEM GTIN" otherwise.
std::string GTIN(const std::string& codigo) {
  return ValidarGTIN(codigo, false) ? SomenteNumeros(codigo) : "SEM GTIN";
}

// The PIS and COFINS situations the layout knows; any other code (the item
// defaults' "41" is an ICMS code) goes out as 99, other operations.
std::string CSTPisCofins(const std::string& cst) {
  static const char* const validos[] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51",
                                        "52", "53", "54", "55", "56", "60", "61", "62", "63", "64", "65", "66",
                                        "67", "70", "71", "72", "73", "74", "75", "98", "99"};
  std::string c = Trim(cst);
  if (c.size() == 1) c = "0" + c;
  for (const char* v : validos)
    if (c == v) return c;
  return "99";
}

// Which parts of the ICMS group the CST or CSOSN carries.
bool ComICMSProprio(const nfe::TICMS& i) {
  static const char* const csts[] = {"00", "10", "20", "51", "70", "90"};
  if (!Trim(i.CSOSN).empty()) return Trim(i.CSOSN) == "900";
  return std::find_if(std::begin(csts), std::end(csts), [&](const char* c) { return Trim(i.CST) == c; }) !=
         std::end(csts);
}
bool ComICMSST(const nfe::TICMS& i) {
  static const char* const csts[] = {"10", "30", "70", "90"};
  static const char* const csosns[] = {"201", "202", "203", "900"};
  const std::string cst = Trim(i.CST), csosn = Trim(i.CSOSN);
  if (!csosn.empty())
    return std::find_if(std::begin(csosns), std::end(csosns), [&](const char* c) { return csosn == c; }) !=
           std::end(csosns);
  return std::find_if(std::begin(csts), std::end(csts), [&](const char* c) { return cst == c; }) != std::end(csts);
}

// The item's ICMS as its group carries it: the own ICMS recomputed from the
// base and the rate (item entry zeroes vl_icms after computing bc_icms), and
// nothing of a part the group does not write, so the totals sum only what
// the document shows.
void AjustarICMS(nfe::TICMS& i) {
  if (ComICMSProprio(i)) {
    i.vICMS = M(Arredondar(2, static_cast<double>(i.vBC) / 10000.0 * i.pICMS / 100.0));
  } else {
    i.vBC = 0;
    i.vICMS = 0;
    i.pICMS = i.pRedBC = 0;
  }
  if (!ComICMSST(i)) {
    i.vBCST = i.vICMSST = 0;
    i.pMVAST = i.pRedBCST = i.pICMSST = 0;
  }
}

void ICMSItem(nfe::TItem& it, TJsonObject item, const TRegraNota& r) {
  if (Texto(item, "origem_mercadoria").empty() && r.nfce) item.Put("origem_mercadoria", "0");
  nfe::TICMS& i = it.ICMS;
  if (r.regime == 3)
    i.CST = Texto(item, "cst_icms");
  else
    i.CSOSN = Texto(item, "csosn");
  i.orig = InteiroDeTexto(Texto(item, "origem_mercadoria"));
  i.modBC = r.nfce ? 2 : 0;
  i.pICMS = Numero(item, "aliq_icms");
  i.vBC = M(Numero(item, "bc_icms"));
  i.pRedBC = Numero(item, "aliq_redicms");
  i.modBCST = 4;
  i.pMVAST = Numero(item, "aliq_mva");
  i.pRedBCST = Numero(item, "aliq_redicmsst");
  i.vBCST = M(Numero(item, "bc_icms_st"));
  i.pICMSST = Numero(item, "aliq_icmsufdest");
  i.vICMSST = M(Numero(item, "vl_icms_st"));
  AjustarICMS(i);
}

// The interstate sharing of ICMS for a final consumer in another state.
void ICMSUFDestItem(nfe::TItem& it, TJsonObject item, int n) {
  nfe::TICMSUFDest u;
  u.pICMSUFDest = Numero(item, "aliq_icmsufdest");
  u.pICMSInter = Numero(item, "aliq_icmsinter");
  if (u.pICMSInter != 4 && u.pICMSInter != 7 && u.pICMSInter != 12)
    MostrarErroAbortar("Alíquota interestadual do ICMS (aliq_icmsinter) deve ser 4, 7 ou 12 (item:" +
                       std::to_string(n) + ")");
  double partilha = Numero(item, "aliq_icmsinterpart");
  u.pICMSInterPart = partilha > 0 ? partilha : 100;
  u.pFCPUFDest = Numero(item, "aliq_fcpufdest");
  u.vBCUFDest = M(Numero(item, "vl_bcufdest"));
  u.vFCPUFDest = M(Numero(item, "vl_fcpufdest"));
  u.vICMSUFDest = M(Numero(item, "vl_icmsufdest"));
  u.vICMSUFRemet = M(Numero(item, "vl_icmsufremet"));
  it.ICMSUFDest = u;
}

void TributosFederaisItem(nfe::TItem& it, TJsonObject item, bool comIPI) {
  if (comIPI) {
    std::string cst = Texto(item, "cst_ipi");
    it.IPI = nfe::TIPI{cst.empty() ? "99" : cst, "999", M(Numero(item, "bc_ipi")), Numero(item, "aliq_ipi"),
                       M(Numero(item, "vl_ipi"))};
  }
  it.PIS = nfe::TPisCofins{CSTPisCofins(Texto(item, "cst_pis")), M(Numero(item, "bc_pis")),
                           Numero(item, "aliq_pis"), M(Numero(item, "vl_pis"))};
  it.COFINS = nfe::TPisCofins{CSTPisCofins(Texto(item, "cst_cofins")), M(Numero(item, "bc_cofins")),
                              Numero(item, "aliq_cofins"), M(Numero(item, "vl_cofins"))};
}

void ImportacaoItem(nfe::TItem& it, TJsonObject venda, TJsonObject item) {
  it.II = nfe::TII{M(Numero(item, "vl_produtos")), M(Numero(item, "vl_siscomex")),
                   M(Numero(item, "vl_ii")), M(Numero(item, "vl_iof"))};
  if (Texto(venda, "imp_numerodi").empty()) return;
  auto dia = [&](const char* chave) { return Texto(venda, chave).substr(0, 10); };
  nfe::TDI di;
  di.nDI = Texto(venda, "imp_numerodi");
  di.dDI = dia("imp_dataregistro");
  di.xLocDesemb = Texto(venda, "imp_localdesembaraco");
  di.UFDesemb = Texto(venda, "imp_ufdesembaraco");
  di.dDesemb = dia("imp_datadesembaraco");
  di.cExportador = Texto(venda, "cliente_id");
  if (!Texto(venda, "imp_codigofabricante").empty())
    di.adi.push_back({Inteiro(venda, "imp_numeroadicao"), std::max(1, Inteiro(venda, "imp_sequenciaadicao")),
                      Texto(venda, "imp_codigofabricante"), M(Numero(venda, "imp_descontodi"))});
  it.DI.push_back(di);
}

// vUnCom, vProd and vDesc: the NFC-e lists the price before the discount
// and the discount as what takes it to the stored goods value; the NF-e
// starts from the stored goods value.
void ValoresItem(nfe::TItem& it, TJsonObject item, bool nfce) {
  const double q = Numero(item, "quantidade") == 0 ? 1 : Numero(item, "quantidade");
  const bool comDesconto = item.Ler("show_desconto").AsBoolean();
  const TMoeda produtos = M(Numero(item, "vl_produtos"));
  if (nfce) {
    double preco = Numero(item, comDesconto ? "valor_unitario" : "valor_final");
    it.vUnCom = preco;
    it.vProd = M(Arredondar(-1, q * preco));
    it.vDesc = comDesconto ? std::max<TMoeda>(0, it.vProd - produtos) : 0;
    if (comDesconto && it.vProd < produtos) it.vProd = produtos;
  } else {
    double desconto = comDesconto ? Numero(item, "vl_desconto") : 0;
    it.vProd = M(Numero(item, "vl_produtos") + desconto);
    it.vDesc = M(Arredondar(2, desconto));
    it.vUnCom = (Numero(item, "vl_produtos") + desconto) / q;
  }
  it.qCom = q;
}

}  // namespace

std::string TextoMinusculo(TJsonObject objeto, const char* chave) { return AnsiLowerCase(Texto(objeto, chave)); }

int RegimeEmpresa(TJsonObject empresa) {
  int regime = Inteiro(empresa, "regime_id");
  if (regime < 1 || regime > 4) MostrarErroAbortar(MSG_REGIME_NAO_DEFINIDO);
  return regime;
}

void PreencherEmitenteNota(nfe::TNFe& nota, TJsonObject e, int regime) {
  const std::string ibge = Texto(e, "ibge_cidade");
  nota.ide.cUF = InteiroDeTexto(ibge.substr(0, 2));
  nota.ide.cMunFG = InteiroDeTexto(ibge);
  nfe::TEmitente& emit = nota.emit;
  emit.CRT = regime == 3 ? 3 : regime == 4 ? 2 : 1;
  emit.CNPJ = SomenteNumeros(Texto(e, "cnpj"));
  emit.IE = Texto(e, "ie");
  emit.xNome = Texto(e, "empresa");
  emit.xFant = Texto(e, "fantasia");
  emit.ender.fone = SomenteNumeros(Texto(e, "telefone"));
  emit.ender.CEP = InteiroDeTexto(Texto(e, "cep"));
  emit.ender.xLgr = Texto(e, "endereco");
  emit.ender.nro = Texto(e, "numero");
  emit.ender.xBairro = Texto(e, "bairro");
  emit.ender.xMun = Texto(e, "cidade");
  emit.ender.UF = Texto(e, "uf");
  emit.ender.xCpl.clear();
  emit.ender.cMun = InteiroDeTexto(ibge);
  emit.ender.cPais = 1058;
  emit.ender.xPais = "BRASIL";
  std::string contador = SomenteNumeros(Texto(e, "contador_cnpj"));
  if (contador.size() == 14) nota.autXML.push_back(contador);
}

int CodigoNumericoNota(int nNF) {
  auto trivial = [](const std::string& s) {
    bool iguais = true, sobe = true, desce = true;
    for (size_t i = 1; i < s.size(); ++i) {
      iguais = iguais && s[i] == s[0];
      sobe = sobe && s[i] == '0' + (s[i - 1] - '0' + 1) % 10;
      desce = desce && s[i] == '0' + (s[i - 1] - '0' + 9) % 10;
    }
    return iguais || sobe || desce;
  };
  while (true) {
    uint32_t sorteio = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&sorteio), sizeof sorteio) != 1)
      throw nfe::ENFe("Sem fonte de números aleatórios para o código da nota");
    if (sorteio >= 4200000000u) continue;  // keeps the 8 digits uniform
    int codigo = static_cast<int>(sorteio % 100000000u);
    char b[16];
    std::snprintf(b, sizeof b, "%08d", codigo);
    if (codigo != nNF % 100000000 && !trivial(b)) return codigo;
  }
}

std::string DataHoraNota(const std::string& iso) {
  if (Trim(iso).empty()) return "";
  TDateTime utc;
  if (!TryISO8601ParaData(Trim(iso), utc)) return nfe::DataHoraNFe(Now());
  return nfe::DataHoraNFe(ConverterUTCParaLocal(utc));
}

bool ConsumidorFinal(TJsonObject venda, int indIEDest) {
  TJsonValor v = venda.O("cliente").Ler("consumidor_final");
  if (v.IsEmpty()) return indIEDest == 9;
  return v.AsBoolean();
}

std::vector<TJsonObject> ItensDaNota(TJsonObject venda) {
  std::vector<TJsonObject> r;
  TJsonArray itens = venda.A("itens");
  for (int i = 0; i < itens.Count(); ++i) {
    TJsonObject item = itens.O(i);
    if (TextoMinusculo(item, "status") != "cancelada") r.push_back(item);
  }
  return r;
}

nfe::TItem ItemNota(TJsonObject venda, TJsonObject item, int n, const TRegraNota& r) {
  nfe::TItem it;
  it.CFOP = Texto(item, "cfop");
  it.cProd = Texto(item, "produto_id");
  it.xProd = Texto(item, "descricao");
  it.NCM = Texto(item, "ncm");
  it.cBenef = Texto(item, "codigo_beneficio");
  it.uCom = Texto(item, "medida_descricao").empty() ? "UN" : Texto(item, "medida_descricao");
  ValoresItem(it, item, r.nfce);
  it.cEAN = GTIN(Texto(item, "gtin"));
  it.cEANTrib = GTIN(Texto(item, "tributavel_gtin"));
  // A sale that never went through the conversion has no taxable unit of
  // its own: the commercial one stands for it.
  it.qTrib = Numero(item, "tributavel_quantidade");
  it.vUnTrib = Numero(item, "tributavel_valor");
  it.uTrib = Texto(item, "tributavel_unidade");
  if (it.qTrib <= 0 || it.vUnTrib <= 0) {
    it.qTrib = it.qCom;
    it.vUnTrib = it.vUnCom;
  }
  if (it.uTrib.empty()) it.uTrib = it.uCom;
  it.CEST = Texto(item, "cest");
  it.vSeg = M(Numero(item, "vl_seguro"));
  if (r.nfce) {
    it.vFrete = 0;  // the NFC-e's item freight goes with the other expenses
    it.vOutro = M(Numero(item, "vl_frete") + Numero(item, "vl_outras_despesas"));
  } else {
    it.vFrete = M(Numero(item, "vl_frete"));
    it.vOutro = M(Numero(item, "vl_outras_despesas"));
  }
  it.infAdProd = Texto(item, "inf_fisco");
  if (!Texto(item, "inflote").empty()) it.infAdProd += "  ( Lote: " + Texto(item, "inflote") + ")";
  if (!r.nfce && !Texto(item, "chave_nfe").empty())
    it.detExport.push_back({Texto(item, "drawback"), Texto(item, "reg_exportacao"), Texto(item, "chave_nfe"), it.qCom});
  if (r.devolucao && !r.nfce) it.vIPIDevol = M(Numero(item, "vl_ipi"));
  if (r.consumidorFinal) it.vTotTrib = M(Numero(item, "vl_ibpt"));

  ICMSItem(it, item, r);
  if (r.icmsUFDest && r.consumidorFinal && Texto(item, "cst_icms") != "60" && Numero(item, "aliq_icms") > 0)
    ICMSUFDestItem(it, item, n);
  if (!r.nfce || r.regime == 3) TributosFederaisItem(it, item, !r.nfce);
  if (r.importacao) ImportacaoItem(it, venda, item);

  venda.Put("vprodutos", CurrencyParaDouble(ParaCurrency(Numero(venda, "vprodutos")) + it.vProd));
  venda.Put("vdesconto", CurrencyParaDouble(ParaCurrency(Numero(venda, "vdesconto")) + it.vDesc));
  return it;
}

nfe::TTotais TotaisNota(TJsonObject venda, const std::vector<nfe::TItem>& det) {
  nfe::TTotais t;
  for (const auto& i : det) {
    t.vBC += i.ICMS.vBC;
    t.vICMS += i.ICMS.vICMS;
    t.vBCST += i.ICMS.vBCST;
    t.vST += i.ICMS.vICMSST;
    t.vProd += i.vProd;
    t.vFrete += i.vFrete;
    t.vSeg += i.vSeg;
    t.vDesc += i.vDesc;
    t.vOutro += i.vOutro;
    t.vTotTrib += i.vTotTrib;
    if (i.II) t.vII += i.II->vII;
    if (i.IPI) t.vIPI += i.IPI->vIPI;
    if (i.vIPIDevol) t.vIPIDevol += *i.vIPIDevol;
    if (i.PIS) t.vPIS += i.PIS->valor;
    if (i.COFINS) t.vCOFINS += i.COFINS->valor;
    if (i.ICMSUFDest) {
      t.vFCPUFDest += i.ICMSUFDest->vFCPUFDest;
      t.vICMSUFDest += i.ICMSUFDest->vICMSUFDest;
      t.vICMSUFRemet += i.ICMSUFDest->vICMSUFRemet;
    }
  }
  TMoeda vNF = t.vProd - t.vDesc + t.vST + t.vFrete + t.vSeg + t.vOutro + t.vII + t.vIPI + t.vIPIDevol;
  t.vNF = vNF;
  const TMoeda totalNota = M(Numero(venda, "total_nota"));
  if (nfe::TextoMoeda(t.vNF) != nfe::TextoMoeda(totalNota))
    MostrarErroAbortar("Total da nota (vNF) " + nfe::TextoMoeda(t.vNF) + " difere do total da venda (total_nota) " +
                       nfe::TextoMoeda(totalNota));
  t.vRetPIS = M(Numero(venda, "retpis"));
  t.vRetCOFINS = M(Numero(venda, "retcofins"));
  t.vRetCSLL = M(Numero(venda, "retcsll"));
  t.vBCIRRF = M(Numero(venda, "bcirrf"));
  t.vIRRF = M(Numero(venda, "irrf"));
  t.vBCRetPrev = M(Numero(venda, "bcretprev"));
  t.vRetPrev = M(Numero(venda, "retprev"));
  return t;
}

std::string InformacoesComplementares(TJsonObject venda) {
  std::vector<std::string> linhas;
  std::string dados = StringReplaceAll(venda.Ler("dados_adicionais").AsString(), "\r\n", "\n");
  size_t i = 0;
  while (i <= dados.size()) {
    size_t j = dados.find('\n', i);
    std::string linha = Trim(dados.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (!linha.empty()) linhas.push_back(linha);
    if (j == std::string::npos) break;
    i = j + 1;
  }
  if (Numero(venda, "tdevolucao_ipi") > 0)
    linhas.push_back("Devolução Credito IPI : " + FormatFloat("0.00,", Numero(venda, "tdevolucao_ipi")));
  if (Numero(venda, "tdevolucao_st") > 0)
    linhas.push_back("Devolução Credito ICMS ST : " + FormatFloat("0.00,", Numero(venda, "tdevolucao_st")));
  std::string r;
  for (const auto& l : linhas) r += (r.empty() ? "" : "; ") + l;
  return r;
}

std::vector<nfe::TObsFisco> TributosIBPT(TJsonObject venda, bool consumidorFinal) {
  if (!consumidorFinal || Numero(venda, "total_ibpt") <= 0) return {};
  return {{"Fonte IBPT:", "Valor Aprox.tributos " + venda.Ler("total_ibpt").AsString() + " (" +
                              FormatFloat("0.00,", Numero(venda, "aliq_ibpt")) + " %)"},
          {"Lei", "(Lei nº 12.741/12, de 8 de dezembro de 2012)"}};
}

TMoeda ValorParcelas(TJsonObject venda) {
  TMoeda s = 0;
  TJsonArray parcelas = venda.A("desdobramento");
  for (int i = 0; i < parcelas.Count(); ++i) s += M(parcelas.O(i).Ler("valor").AsNumber());
  return s;
}

TDocumentoFiscal AssinarNota(const nfe::TNFe& nota, const TConfNFe& conf) {
  TDocumentoFiscal d;
  d.chave = nfe::ChaveAcesso(nota.ide, nota.emit.CNPJ);
  d.xml = nfe::AssinarNFe(nfe::GerarXML(nota), conf.arquivoPfx, conf.senhaPfx);
  if (nota.ide.mod == 65) {
    d.qrCode = nfe::QRCodeNFCe(conf.urlQRCode, d.chave, nota.ide.tpAmb, conf.csc, nota.ide.tpEmis, nota.ide.dhEmi,
                               nota.total.vNF, nfe::DigestValue(d.xml));
    d.xml = nfe::InserirInfNFeSupl(d.xml, d.qrCode, conf.urlConsulta);
  }
  return d;
}
