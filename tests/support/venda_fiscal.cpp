/*
 * Builds sample sales as JSON and checks the fiscal XML made from them. A sale starts from a fixed
 * template, receives company, customer and items, and is then totalled from those items; the NF-e
 * variant changes the finished NFC-e sale. The tag readers run namespaced XPath queries below
 * infNFe. ConferirDocumento combines external tools with values recomputed from the document,
 * gathering failures instead of stopping at the first.
 */
#include "venda_fiscal.h"

#include <cmath>
#include <cstdio>

#include "nfe.h"
#include "nfe.xml.h"
#include "nfe_exemplo.h"
#include "pasta_temporaria.h"
#include "utilitarios.h"

namespace {

const char* const EMPRESA_DEMO = R"({
  "id": 1, "empresa": "Loja Demonstração Comércio de Roupas e Alimentos Ltda", "fantasia": "Loja Demo",
  "cnpj": "11222333000181", "ie": "110.042.490.114", "telefone": "(11) 3333-4444", "cep": "01001000",
  "endereco": "Praça da Sé", "numero": "100", "complemento": "Loja 1", "bairro": "Sé", "cidade": "São Paulo",
  "uf": "SP", "ibge_cidade": "3550308", "regime_id": 1, "parametros_fiscal_id": 1})";

// The packed customer: pessoas joined with its address and phone.
const char* const CONSUMIDOR = R"({"id": 1, "nome": "Consumidor Final", "cpf_cnpj": "", "tipo_pessoa": "f",
  "contribuinte_tributacao_id": 9, "produtor_rural": "false"})";
const char* const JOAO = R"({"id": 2, "nome": "João da Silva", "cpf_cnpj": "52998224725", "rg_ie": "",
  "tipo_pessoa": "f", "contribuinte_tributacao_id": 9, "produtor_rural": "false", "pessoa_id": 2,
  "endereco": "Rua das Flores", "numero": "25", "complemento": "Apto 12", "bairro": "Centro",
  "cidade": "São Paulo", "uf": "SP", "cep": "01002000", "ibge": "3550308", "pais": "1058",
  "fone": "11987654321", "codigo_pais": "55"})";

// Has no company, customer, items or totals until VendaNFCeExemplo adds them. The payments, 50
// less 2.70 change, match the 47.30 total of its two items, so a change to either side must be
// carried to the other.
const char* const VENDA = R"({
  "id": null, "hibrido_id": 1, "cliente_id": 1, "empresa_id": 1, "serie_id": 2, "documento": 1,
  "n_serie": 1, "modelo": "65", "modeloDocumento": 2, "n_coi": "Venda de mercadoria", "convertida": true,
  "data_emissao": "2026-12-26T13:15:30.000Z", "data_saida": "2026-12-26T13:15:30.000Z", "entrada_saida": "S",
  "status": "salva", "cpf": "", "tipo_emissao": "normal", "dados_adicionais": null,
  "certificado": {"id": 1, "arquivo_id": 0, "vencimento": "2030-12-31"},
  "pagamento": [
    {"tipo_liquidacao": "efetivo", "valor": 50, "display": "Dinheiro"},
    {"tipo_liquidacao": "troco", "valor": -2.7, "display": "troco"}],
  "desdobramento": []})";

// Rounds to cents, halves away from zero. The tiny nudge rescues halves that binary fractions
// store slightly low: 1.005 * 100 is 100.49999999999999, which would round to 1.00, but with the
// nudge gives 1.01.
double Arredonda2(double v) { return std::llround(v * 100 + (v >= 0 ? 1e-9 : -1e-9)) / 100.0; }

// Puts the n: prefix on each step, since XPath does not match namespaced elements by bare name:
// "ide/nNF" becomes "//n:infNFe/n:ide/n:nNF".
std::string Caminho(const std::string& relativo) {
  std::string r = "//n:infNFe";
  size_t i = 0;
  while (i < relativo.size()) {
    size_t j = relativo.find('/', i);
    r += "/n:" + relativo.substr(i, j == std::string::npos ? std::string::npos : j - i);
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return r;
}

}  // namespace

// Prices are stored net of the discount: list price 25 with 2.60 off gives valor_final 22.40.
// vl_desconto and vl_produtos cover the whole quantity and are rounded once, after multiplying.
TJsonObject ItemExemplo(int produto, const std::string& descricao, double quantidade, double unitario,
                        double descontoUnitario) {
  TJsonObject i;
  double final = unitario - descontoUnitario;
  i.Put("produto_id", produto).Put("descricao", descricao).Put("status", "finalizado");
  i.Put("quantidade", quantidade).Put("valor_unitario", unitario).Put("valor_final", final).Put("valor", final);
  i.Put("vl_desconto", Arredonda2(descontoUnitario * quantidade));
  i.Put("vl_produtos", Arredonda2(final * quantidade));
  i.Put("show_desconto", "true").Put("promocional", "false");
  i.Put("tributavel_quantidade", quantidade).Put("tributavel_valor", final);
  i.Put("ncm", "61091000").Put("cfop", "5102").Put("csosn", "102").Put("cst_icms", "");
  i.Put("cst_ipi", "99").Put("cst_pis", "41").Put("cst_cofins", "41").Put("origem_mercadoria", "0");
  i.Put("inf_fisco", "").Put("codigo_beneficio", "").Put("cest", "");
  // The remaining taxes and charges are present as zeros; a test that needs one overwrites it and
  // totals the sale again.
  for (const char* k : {"aliq_icms", "bc_icms", "vl_icms", "aliq_redicms", "aliq_mva", "bc_icms_st", "vl_icms_st",
                        "aliq_redicmsst", "aliq_icmsufdest", "vl_frete", "vl_outras_despesas", "vl_seguro", "vl_ipi",
                        "vl_pis", "vl_cofins", "bc_ipi", "bc_pis", "bc_cofins", "vl_ibpt"})
    i.Put(k, 0);
  return i;
}

void TotalizarExemplo(TJsonObject venda) {
  double produtos = 0, desconto = 0, ipi = 0, frete = 0, despesas = 0, st = 0, bc = 0, icms = 0, ibpt = 0;
  TJsonArray itens = venda.A("itens");
  for (int k = 0; k < itens.Count(); ++k) {
    TJsonObject i = itens.O(k);
    if (i.S("status") == "cancelada") continue;
    // vl_produtos is already net, so the discount is added back to get the gross value: 22.40 +
    // 2.60 = 25.00 for the T-shirt, 49.90 with the rice.
    produtos += i.F("vl_produtos") + i.F("vl_desconto");
    desconto += i.F("vl_desconto");
    ipi += i.F("vl_ipi");
    frete += i.F("vl_frete");
    despesas += i.F("vl_outras_despesas");
    st += i.F("vl_icms_st");
    bc += i.F("bc_icms");
    icms += i.F("vl_icms");
    ibpt += i.F("vl_ibpt");
  }
  venda.Put("total_produtos", Arredonda2(produtos)).Put("total_desconto", Arredonda2(desconto));
  venda.Put("total_ipi", Arredonda2(ipi)).Put("total_frete", Arredonda2(frete));
  venda.Put("total_outras_despesas", Arredonda2(despesas)).Put("total_icms_st", Arredonda2(st));
  venda.Put("bc_icms", Arredonda2(bc)).Put("total_icms", Arredonda2(icms)).Put("total_ibpt", Arredonda2(ibpt));
  // The discount leaves the gross sum once, here: 49.90 - 2.60 = 47.30 when the other charges are
  // zero.
  venda.Put("total_nota", Arredonda2(produtos + ipi + frete + despesas + st - desconto));
}

TJsonObject VendaNFCeExemplo() {
  TJsonObject v = TJsonObject::Parse(VENDA);
  v.Put("empresa", TJsonObject::Parse(EMPRESA_DEMO));
  v.Put("cliente", TJsonObject::Parse(CONSUMIDOR));
  TJsonArray itens;
  TJsonObject camiseta = ItemExemplo(100, "Camiseta Gola V", 1, 25, 2.6);
  camiseta.Put("gtin", "7891000001004").Put("medida_descricao", "PC").Put("tributavel_unidade", "PC");
  TJsonObject arroz = ItemExemplo(1, "Arroz Tipo 1 5kg", 1, 24.9);
  // Replaces the ncm that ItemExemplo put in, so the two items differ in classification.
  arroz.Put("gtin", "").Put("ncm", "10063021");
  itens.Add(camiseta);
  itens.Add(arroz);
  v.Put("itens", itens);
  TotalizarExemplo(v);
  return v;
}

// Items and totals stay as the NFC-e sale computed them; only the model, series, customer and
// payments change, and the payment list is left empty.
TJsonObject VendaNFeExemplo() {
  TJsonObject v = VendaNFCeExemplo();
  v.Put("modelo", "55").Put("modeloDocumento", 1).Put("serie_id", 1).Put("cliente_id", 2);
  v.Put("cliente", TJsonObject::Parse(JOAO));
  v.Put("pagamento", TJsonArray());
  return v;
}

// An absent element and an empty one both give ""; ContarTags tells them apart.
std::string Tag(const std::string& xml, const std::string& caminho) {
  auto t = Tags(xml, caminho);
  return t.empty() ? "" : t[0];
}

// XML that cannot be parsed gives an empty list, the same as a path without matches.
std::vector<std::string> Tags(const std::string& xml, const std::string& caminho) {
  std::vector<std::string> r;
  nfe::xml::TDoc doc = nfe::xml::Ler(xml);
  if (!doc) return r;
  nfe::xml::TBusca busca(doc.get());
  for (xmlNodePtr n : busca.Todos(Caminho(caminho))) r.push_back(nfe::xml::Texto(n));
  return r;
}

int ContarTags(const std::string& xml, const std::string& caminho) {
  return static_cast<int>(Tags(xml, caminho).size());
}

std::vector<std::string> ConferirDocumento(const std::string& xml, const std::string& caPem, const std::string& csc,
                                           const std::string& pasta) {
  std::vector<std::string> erros;
  // The tools read from disk, so the document is written byte for byte. The name is fixed: another
  // call with the same pasta overwrites it.
  const std::string arquivo = pasta + "/documento.xml";
  if (FILE* f = std::fopen(arquivo.c_str(), "wb")) {
    std::fwrite(xml.data(), 1, xml.size(), f);
    std::fclose(f);
  }
  std::string saida;
  if (Rodar("xmllint --noout --nonet --schema '" + EsquemaNFe() + "' '" + arquivo + "'", &saida) != 0)
    erros.push_back("xmllint: " + saida);
  // The signature refers to infNFe through its Id attribute. Without a DTD, xmlsec1 has to be told
  // that this attribute is an ID, or the reference cannot be resolved.
  if (Rodar("xmlsec1 --verify --trusted-pem '" + caPem +
                "' --id-attr:Id http://www.portalfiscal.inf.br/nfe:infNFe '" + arquivo + "'",
            &saida) != 0)
    erros.push_back("xmlsec1: " + saida);

  nfe::xml::TDoc doc = nfe::xml::Ler(xml);
  // The checks below need a parsed document, so this message is returned alone, without those
  // gathered above.
  if (!doc) return {"XML ilegível"};
  nfe::xml::TBusca b(doc.get());
  auto ide = [&](const char* c) { return b.TextoDe(std::string("//n:infNFe/n:ide/n:") + c); };
  auto zeros = [](std::string s, size_t n) { return s.size() >= n ? s : std::string(n - s.size(), '0') + s; };
  xmlNodePtr inf = b.Um("//n:infNFe");
  xmlChar* id = inf ? xmlGetProp(inf, reinterpret_cast<const xmlChar*>("Id")) : nullptr;
  // Drops the three-letter prefix of the Id, leaving the 44-digit key. xmlGetProp returns an
  // allocated copy, hence the xmlFree.
  std::string chave = id ? std::string(reinterpret_cast<const char*>(id)).substr(3) : "";
  xmlFree(id);
  std::string dh = ide("dhEmi");
  // Forty-three digits in fixed widths: state 2, year and month 4, CNPJ 14, model 2, series 3,
  // number 9, emission type 1, code 8. A dhEmi starting "2026-12" contributes "2612", and series 1
  // becomes "001".
  std::string k43 = zeros(ide("cUF"), 2) + dh.substr(2, 2) + dh.substr(5, 2) + b.TextoDe("//n:infNFe/n:emit/n:CNPJ") +
                    zeros(ide("mod"), 2) + zeros(ide("serie"), 3) + zeros(ide("nNF"), 9) + ide("tpEmis") +
                    zeros(ide("cNF"), 8);
  // Modulo 11 check digit: weights run from 2 to 9 and start over, going from the rightmost digit
  // to the left. A remainder of 4 gives 7; remainders 0 and 1 give 0, as 11 and 10 are not single
  // digits.
  int soma = 0, peso = 2;
  for (size_t i = k43.size(); i-- > 0;) {
    soma += (k43[i] - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  int dv = soma % 11 < 2 ? 0 : 11 - soma % 11;
  // The digit must agree both in the Id and in the separate cDV field.
  if (chave != k43 + std::to_string(dv) || ide("cDV") != std::to_string(dv))
    erros.push_back("chave " + chave + " difere da recomposta " + k43 + std::to_string(dv));

  if (ide("mod") == "65") {
    std::string qr = b.TextoDe("//n:infNFeSupl/n:qrCode");
    size_t p = qr.find("?p=");
    std::string parametros = p == std::string::npos ? "" : qr.substr(p + 3);
    // The hash is the field after the last bar. It covers everything before that bar with the CSC
    // appended directly, and the first 44 characters must be the document's own key. A missing
    // "?p=" leaves no bar to find and is reported too.
    size_t ultimo = parametros.rfind('|');
    if (ultimo == std::string::npos || parametros.substr(0, 44) != chave ||
        devserver::Sha1Hex(parametros.substr(0, ultimo) + csc) != parametros.substr(ultimo + 1))
      erros.push_back("QR code sem o hash do CSC: " + qr);
  }
  return erros;
}
