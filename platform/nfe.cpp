/*
 * Turns a filled TNFe into the XML of a Brazilian electronic invoice and builds what goes around
 * it: the access key, the consumer invoice's QR code, a check of the totals and the final nfeProc
 * envelope. GerarXML computes the key first, then passes one TEscritor and the infNFe node to the
 * group writers; each writer appends children, so the order of the calls is the order of the tags,
 * which the schema fixes. Amounts travel as whole ten-thousandths and are rounded to cents only
 * when written as text. Data that cannot be written stops the build with ENFe, while ValidarTotais
 * returns its findings as a list. The functions that take signed XML splice it as text and do not
 * parse it again.
 */
#include "nfe.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <set>

#include "formatacao.h"
#include "nfe.xml.h"
#include "relogio.h"
#include "resumo.h"

namespace nfe {

// Both the root made in GerarXML and the nfeProc wrapper declare this namespace; the two have to
// agree, as the wrapper encloses the invoice.
const char* const NS_NFE = "http://www.portalfiscal.inf.br/nfe";

// ------------------------------------------------------------ values
TMoeda Moeda(double valor) { return static_cast<TMoeda>(std::llround(valor * 10000.0)); }

// Ten-thousandths to cents, halves away from zero: 12350 gives (12350 + 50) / 100 = 124, so
// "1.24", and 12349 gives "1.23". The sign is taken off first, so negative amounts round the same
// way.
std::string TextoMoeda(TMoeda valor) {
  bool negativo = valor < 0;
  int64_t centavos = ((negativo ? -valor : valor) + 50) / 100;
  char b[32];
  // The minus needs cents left after rounding: -49 rounds to 0 and comes out as "0.00", not
  // "-0.00".
  std::snprintf(b, sizeof b, "%s%lld.%02lld", negativo && centavos ? "-" : "", static_cast<long long>(centavos / 100),
                static_cast<long long>(centavos % 100));
  return b;
}

// Local time with its UTC offset. The offset is the difference of the two times, which are in
// days: three hours behind is -0.125, times 1440 minutes gives -180, written "-03:00".
std::string DataHoraNFe(double local) {
  TPartesData p = DecodeDateTime(local);
  TDateTime utc = InstanteParaUTC(LocalParaInstante(local));
  // Rounded, not truncated, since the day fractions are inexact and 179.9999 would lose a minute.
  long minutos = std::lround((local - utc) * 24 * 60);
  char b[128];  // room for any int the parts could hold, so the text is never cut
  // The sign is written apart from the hours: an offset of -30 minutes has 0 whole hours, and its
  // minus would vanish in the division.
  std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", p.ano, p.mes, p.dia, p.hora, p.minuto,
                p.segundo, minutos < 0 ? '-' : '+', std::labs(minutos) / 60, std::labs(minutos) % 60);
  return b;
}

namespace {

// Decimal text of a double with between minimo and maximo places: trailing
// zeros beyond minimo dropped.
std::string Decimal(double v, int minimo, int maximo) {
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", maximo, v);
  std::string s = b;
  // A small negative such as -0.00001 prints as "-0.0000". The sign goes only when no other digit
  // than 0 is present, so "-0.5000" keeps it.
  if (s == "-0" || s.rfind("-0.", 0) == 0) {
    bool zero = s.find_first_not_of("-0.") == std::string::npos;
    if (zero) s.erase(0, 1);
  }
  size_t ponto = s.find('.');
  if (ponto == std::string::npos) return s;
  // Zeros are dropped from the right down to minimo places: with 2 and 4, 18 goes from "18.0000"
  // to "18.00", and 7.125 from "7.1250" to "7.125".
  size_t fim = s.size();
  while (fim > ponto + 1 + static_cast<size_t>(minimo) && s[fim - 1] == '0') --fim;
  if (fim == ponto + 1) --fim;  // no places left: no point either
  return s.substr(0, fim);
}

std::string Taxa(double v) { return Decimal(v, 2, 4); }
// Without a minimum of places a whole quantity has no point: 3 gives "3", and 1.5 gives "1.5".
std::string Quantidade(double v) { return Decimal(v, 0, 4); }
std::string Unitario(double v) { return Decimal(v, 2, 10); }

// Keeps the ASCII digits alone, so "5.102" becomes "5102". An empty result is how the callers
// recognise a field that was not filled in.
std::string Digitos(const std::string& s) {
  std::string r;
  for (char c : s)
    if (c >= '0' && c <= '9') r += c;
  return r;
}

// Pads on the left and drops the sign: 7 in width 3 is "007". A number wider than largura is not
// cut (1234 in width 3 stays "1234"), and ChaveAcesso relies on that to notice a field that does
// not fit.
std::string Zeros(int64_t v, int largura) {
  std::string s = std::to_string(v < 0 ? -v : v);
  if (static_cast<int>(s.size()) < largura) s.insert(0, static_cast<size_t>(largura) - s.size(), '0');
  return s;
}

// ------------------------------------------------------------ writer
// Text as the layout's string type allows: Latin-1 characters only (others
// become a blank), line breaks as "; ", other control characters as a
// blank, trimmed and cut to maximo characters.
std::string TextoLeiaute(const std::string& texto, size_t maximo) {
  std::string r;
  size_t i = 0;
  while (i < texto.size()) {
    unsigned char c = static_cast<unsigned char>(texto[i]);
    uint32_t cp;
    size_t n;
    if (c < 0x80) {
      cp = c, n = 1;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < texto.size()) {
      // The two-byte form is decoded: C3 A7 gives (3 << 6) | 0x27 = 0xE7, a cedilla, which Latin-1
      // has.
      cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(texto[i + 1]) & 0x3Fu), n = 2;
    } else if ((c & 0xF0) == 0xE0) {
      // Longer sequences lie beyond Latin-1, so they are not decoded: 0xFFFF only marks them, and
      // n makes the whole sequence yield a single blank.
      cp = 0xFFFF, n = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = 0xFFFF, n = 4;
    } else {
      // A stray continuation byte, or a two-byte start at the very end of the text, takes one step
      // so that the loop still advances.
      cp = 0xFFFF, n = 1;
    }
    // The CR of a CR LF pair is skipped, so the pair gives one "; ". A CR alone falls through to
    // the control characters and becomes a blank.
    if (cp == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') {
      ++i;
      continue;
    }
    if (cp == '\n') {
      r += "; ";
    } else if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || cp > 0xFF) {
      r += ' ';
    } else {
      r.append(texto, i, n);
    }
    i += n;
  }
  r = Trim(r);
  // The limit counts characters, not bytes, so an accented letter weighs one. The second trim is
  // there because the cut may fall just after a blank.
  if (TamanhoUtf8(r) > maximo) r = Trim(CopiaUtf8(r, 0, maximo));
  return r;
}

// Appends tags to the tree. It holds the namespace without owning it: the namespace belongs to the
// root node, and GerarXML sets it before the first group is written.
struct TEscritor {
  xmlNsPtr ns = nullptr;

  // The new node belongs to the tree at once and stays there even if nothing is put in it, so a
  // caller opens a group only when it has content for it, or removes it afterwards as Transporte
  // does.
  xmlNodePtr Grupo(xmlNodePtr pai, const char* nome) {
    return xmlNewChild(pai, ns, reinterpret_cast<const xmlChar*>(nome), nullptr);
  }
  void Bruto(xmlNodePtr pai, const char* nome, const std::string& valor) {
    // The tag is made empty and its content added apart, because xmlNewChild reads content as
    // markup, where a bare "&" is an entity. xmlNodeAddContentLen takes it as raw text, escaped
    // when the document is saved.
    xmlNodePtr n = xmlNewChild(pai, ns, reinterpret_cast<const xmlChar*>(nome), nullptr);
    xmlNodeAddContentLen(n, reinterpret_cast<const xmlChar*>(valor.data()), static_cast<int>(valor.size()));
  }
  // A text tag; an empty optional one is left out.
  void Texto(xmlNodePtr pai, const char* nome, const std::string& valor, size_t maximo, bool obrigatorio = true) {
    // Emptiness is judged after the cleaning, so an optional text of nothing but blanks or control
    // characters is left out too. A mandatory one is written even when empty.
    std::string t = TextoLeiaute(valor, maximo);
    if (t.empty() && !obrigatorio) return;
    Bruto(pai, nome, t);
  }
  void Inteiro(xmlNodePtr pai, const char* nome, int64_t valor) { Bruto(pai, nome, std::to_string(valor)); }
  void Valor(xmlNodePtr pai, const char* nome, TMoeda valor) { Bruto(pai, nome, TextoMoeda(valor)); }
  // Money tags of the optional kind refuse 0.00: left out then.
  void ValorOpc(xmlNodePtr pai, const char* nome, TMoeda valor) {
    // The written text is compared, not the number: 49 ten-thousandths is not zero, yet it would
    // be written as the refused "0.00".
    if (TextoMoeda(valor) != "0.00") Bruto(pai, nome, TextoMoeda(valor));
  }
};

// Serves the issuer and the recipient, whose addresses have the same tags in the same order. They
// differ only in how a missing CEP is treated.
void Endereco(TEscritor& w, xmlNodePtr g, const TEndereco& e, bool emitente) {
  w.Texto(g, "xLgr", e.xLgr, 60);
  w.Texto(g, "nro", e.nro, 60);
  w.Texto(g, "xCpl", e.xCpl, 60, false);
  w.Texto(g, "xBairro", e.xBairro, 60);
  w.Bruto(g, "cMun", Zeros(e.cMun, 7));
  w.Texto(g, "xMun", e.xMun, 60);
  w.Texto(g, "UF", e.UF, 2);
  // The issuer's CEP is always written, as "00000000" when unknown; the recipient's is left out
  // when it is not positive.
  if (e.CEP > 0 || emitente) w.Bruto(g, "CEP", Zeros(e.CEP, 8));
  if (e.cPais > 0) w.Inteiro(g, "cPais", e.cPais);
  w.Texto(g, "xPais", e.xPais, 60, false);
  std::string fone = Digitos(e.fone);
  // Fewer than 6 digits leaves the tag out, and more than 14 keeps the first 14.
  if (fone.size() >= 6) w.Bruto(g, "fone", fone.substr(0, 14));
}

void Ide(TEscritor& w, xmlNodePtr infNFe, const TIde& ide, const std::string& chave) {
  xmlNodePtr g = w.Grupo(infNFe, "ide");
  w.Inteiro(g, "cUF", ide.cUF);
  // The same reduction to eight digits as in ChaveAcesso, so that the tag agrees with the key:
  // 123456789 becomes 23456789 in both. Change the two together.
  w.Bruto(g, "cNF", Zeros(ide.cNF % 100000000, 8));
  w.Texto(g, "natOp", ide.natOp, 60);
  w.Inteiro(g, "mod", ide.mod);
  w.Inteiro(g, "serie", ide.serie);
  w.Inteiro(g, "nNF", ide.nNF);
  w.Bruto(g, "dhEmi", ide.dhEmi);
  // Model 65 is the consumer invoice, which goes out without this tag even when the note has a
  // departure time.
  if (!ide.dhSaiEnt.empty() && ide.mod != 65) w.Bruto(g, "dhSaiEnt", ide.dhSaiEnt);
  w.Inteiro(g, "tpNF", ide.tpNF);
  w.Inteiro(g, "idDest", ide.idDest);
  w.Bruto(g, "cMunFG", Zeros(ide.cMunFG, 7));
  w.Inteiro(g, "tpImp", ide.tpImp);
  w.Inteiro(g, "tpEmis", ide.tpEmis);
  // The key's 44th and last character is its check digit, so chave must be the complete key from
  // ChaveAcesso.
  w.Bruto(g, "cDV", chave.substr(43, 1));
  w.Inteiro(g, "tpAmb", ide.tpAmb);
  w.Inteiro(g, "finNFe", ide.finNFe);
  w.Inteiro(g, "indFinal", ide.indFinal);
  w.Inteiro(g, "indPres", ide.indPres);
  w.Inteiro(g, "procEmi", ide.procEmi);
  w.Texto(g, "verProc", ide.verProc, 20);
  // The contingency reason depends on its date and time: with dhCont empty, xJust is ignored.
  if (!ide.dhCont.empty()) {
    w.Bruto(g, "dhCont", ide.dhCont);
    w.Texto(g, "xJust", ide.xJust, 256);
  }
  // Each referenced key gets an NFref of its own. An entry without digits is passed over, while
  // one with some digits but not 44 stops the whole document.
  for (const auto& ref : ide.refNFe) {
    std::string d = Digitos(ref);
    if (d.empty()) continue;
    if (d.size() != 44) throw ENFe("Chave de NF-e referenciada inválida: " + ref);
    w.Bruto(w.Grupo(g, "NFref"), "refNFe", d);
  }
}

void Emitente(TEscritor& w, xmlNodePtr infNFe, const TEmitente& e) {
  xmlNodePtr g = w.Grupo(infNFe, "emit");
  w.Bruto(g, "CNPJ", Digitos(e.CNPJ));
  w.Texto(g, "xNome", e.xNome, 60);
  w.Texto(g, "xFant", e.xFant, 60, false);
  Endereco(w, w.Grupo(g, "enderEmit"), e.ender, true);
  // The digits alone when there are some, else the text as it stands, so that a word such as
  // "ISENTO" gets through.
  w.Texto(g, "IE", Digitos(e.IE).empty() ? e.IE : Digitos(e.IE), 14);
  w.Inteiro(g, "CRT", e.CRT);
}

void Destinatario(TEscritor& w, xmlNodePtr infNFe, const TDestinatario& d, int tpAmb) {
  if (!d.presente) return;
  xmlNodePtr g = w.Grupo(infNFe, "dest");
  std::string cnpj = Digitos(d.CNPJ), cpf = Digitos(d.CPF);
  // Just one identification is written: CNPJ wins over CPF, and with neither the idEstrangeiro tag
  // appears even if empty.
  if (!cnpj.empty())
    w.Bruto(g, "CNPJ", cnpj);
  else if (!cpf.empty())
    w.Bruto(g, "CPF", cpf);
  else
    w.Texto(g, "idEstrangeiro", d.idEstrangeiro, 20, true);
  // In homologation the layout asks for this fixed name.
  std::string nome = tpAmb == 2 && !d.xNome.empty() ? "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"
                                                    : d.xNome;
  // A recipient without a name stays without the tag in homologation too, since the fixed text
  // only replaces a name that exists.
  w.Texto(g, "xNome", nome, 60, false);
  if (d.ender) Endereco(w, w.Grupo(g, "enderDest"), *d.ender, false);
  w.Inteiro(g, "indIEDest", d.indIEDest);
  // For indIEDest 2 and 9 the registration is not written, even if the note carries one.
  if (d.indIEDest != 2 && d.indIEDest != 9) w.Texto(g, "IE", Digitos(d.IE), 14, false);
  w.Texto(g, "email", d.email, 60, false);
}

// The ICMS group of an item by its CST or CSOSN.
void ICMS(TEscritor& w, xmlNodePtr imposto, const TICMS& i, int item) {
  xmlNodePtr icms = w.Grupo(imposto, "ICMS");
  // A CSOSN that is not blank decides alone and the CST is then not looked at. With both blank the
  // item is refused at the end of the CST chain.
  const std::string cst = Trim(i.CST), csosn = Trim(i.CSOSN);
  auto origem = [&](xmlNodePtr g) {
    if (i.orig < 0 || i.orig > 8) throw ENFe("Origem da mercadoria inválida: " + std::to_string(i.orig) +
                                             " (item:" + std::to_string(item) + ")");
    w.Inteiro(g, "orig", i.orig);
  };
  // CST 90 and CSOSN 900 put the optional reduction after the base; the
  // others before it.
  auto proprio = [&](xmlNodePtr g, bool reducao, bool reducaoDepois = false) {
    w.Inteiro(g, "modBC", i.modBC);
    if (reducao && !reducaoDepois) w.Bruto(g, "pRedBC", Taxa(i.pRedBC));
    w.Valor(g, "vBC", i.vBC);
    if (reducao && reducaoDepois) w.Bruto(g, "pRedBC", Taxa(i.pRedBC));
    w.Bruto(g, "pICMS", Taxa(i.pICMS));
    w.Valor(g, "vICMS", i.vICMS);
  };
  // The substitution block. Its margin and its reduction are left out when zero, unlike the base,
  // the rate and the amount, which are written even at zero.
  auto st = [&](xmlNodePtr g) {
    w.Inteiro(g, "modBCST", i.modBCST);
    if (i.pMVAST != 0) w.Bruto(g, "pMVAST", Taxa(i.pMVAST));
    if (i.pRedBCST != 0) w.Bruto(g, "pRedBCST", Taxa(i.pRedBCST));
    w.Valor(g, "vBCST", i.vBCST);
    w.Bruto(g, "pICMSST", Taxa(i.pICMSST));
    w.Valor(g, "vICMSST", i.vICMSST);
  };
  auto credito = [&](xmlNodePtr g) {
    w.Bruto(g, "pCredSN", Taxa(i.pCredSN));
    w.Valor(g, "vCredICMSSN", i.vCredICMSSN);
  };
  // Opens the group and writes what they all begin with, the origin and then the code. It returns
  // the node so that proprio, st and credito append after these, in the order they are called.
  auto grupo = [&](const char* nome, const char* campo, const std::string& codigo) {
    xmlNodePtr g = w.Grupo(icms, nome);
    origem(g);
    w.Bruto(g, campo, codigo);
    return g;
  };
  if (!csosn.empty()) {
    if (csosn == "101") {
      credito(grupo("ICMSSN101", "CSOSN", csosn));
    } else if (csosn == "102" || csosn == "103" || csosn == "300" || csosn == "400") {
      // These four codes share one group, named after the first of them; the CSOSN tag inside
      // tells them apart. ICMSSN202 and ICMS40 are shared in the same way.
      grupo("ICMSSN102", "CSOSN", csosn);
    } else if (csosn == "201") {
      xmlNodePtr g = grupo("ICMSSN201", "CSOSN", csosn);
      st(g);
      credito(g);
    } else if (csosn == "202" || csosn == "203") {
      st(grupo("ICMSSN202", "CSOSN", csosn));
    } else if (csosn == "500") {
      grupo("ICMSSN500", "CSOSN", csosn);
    } else if (csosn == "900") {
      xmlNodePtr g = grupo("ICMSSN900", "CSOSN", csosn);
      // The reduction is optional here, written only when not zero, and the last argument moves it
      // after the base. CST 20 and 70 pass a plain true and so write it even as "0.00".
      proprio(g, i.pRedBC != 0, true);
      st(g);
      credito(g);
    } else {
      throw ENFe("CSOSN desconhecido: " + csosn + " (item:" + std::to_string(item) + ")");
    }
    return;
  }
  if (cst == "00") {
    proprio(grupo("ICMS00", "CST", cst), false);
  } else if (cst == "10") {
    xmlNodePtr g = grupo("ICMS10", "CST", cst);
    proprio(g, false);
    st(g);
  } else if (cst == "20") {
    proprio(grupo("ICMS20", "CST", cst), true);
  } else if (cst == "30") {
    st(grupo("ICMS30", "CST", cst));
  } else if (cst == "40" || cst == "41" || cst == "50") {
    grupo("ICMS40", "CST", cst);
  } else if (cst == "51") {
    xmlNodePtr g = grupo("ICMS51", "CST", cst);
    proprio(g, i.pRedBC != 0);
  } else if (cst == "60") {
    grupo("ICMS60", "CST", cst);
  } else if (cst == "70") {
    xmlNodePtr g = grupo("ICMS70", "CST", cst);
    proprio(g, true);
    st(g);
  } else if (cst == "90") {
    xmlNodePtr g = grupo("ICMS90", "CST", cst);
    proprio(g, i.pRedBC != 0, true);
    st(g);
  } else {
    // A blank code is named "(vazio)" in the message, so that the user sees the item has no tax
    // code at all.
    throw ENFe("CST de ICMS desconhecido: " + (cst.empty() ? std::string("(vazio)") : cst) + " (item:" +
               std::to_string(item) + ")");
  }
}

// The code picks the shape: the first set writes base, rate and amount, the second only the code.
// A code in neither set is refused with the item's number.
void IPI(TEscritor& w, xmlNodePtr imposto, const TIPI& ipi, int item) {
  const std::string cst = Trim(ipi.CST);
  static const std::set<std::string> tributados = {"00", "49", "50", "99"};
  static const std::set<std::string> naoTributados = {"01", "02", "03", "04", "05", "51", "52", "53", "54", "55"};
  if (!tributados.count(cst) && !naoTributados.count(cst))
    throw ENFe("CST de IPI desconhecido: " + cst + " (item:" + std::to_string(item) + ")");
  xmlNodePtr g = w.Grupo(imposto, "IPI");
  w.Texto(g, "cEnq", ipi.cEnq.empty() ? "999" : ipi.cEnq, 3);
  if (tributados.count(cst)) {
    xmlNodePtr t = w.Grupo(g, "IPITrib");
    w.Bruto(t, "CST", cst);
    w.Valor(t, "vBC", ipi.vBC);
    w.Bruto(t, "pIPI", Taxa(ipi.pIPI));
    w.Valor(t, "vIPI", ipi.vIPI);
  } else {
    w.Bruto(w.Grupo(g, "IPINT"), "CST", cst);
  }
}

// PIS and COFINS share their shapes; nome is "PIS" or "COFINS".
void PisCofins(TEscritor& w, xmlNodePtr imposto, const std::string& nome, const TPisCofins& p, int item) {
  const std::string cst = Trim(p.CST);
  static const std::set<std::string> aliquota = {"01", "02"};
  static const std::set<std::string> quantidade = {"03"};
  static const std::set<std::string> naoTributado = {"04", "05", "06", "07", "08", "09"};
  static const std::set<std::string> outras = {"49", "50", "51", "52", "53", "54", "55", "56", "60", "61",
                                               "62", "63", "64", "65", "66", "67", "70", "71", "72", "73",
                                               "74", "75", "98", "99"};
  xmlNodePtr g = w.Grupo(imposto, nome.c_str());
  // Tag names are put together from nome: "PIS" gives pPIS and vPIS, inside PISAliq, PISOutr,
  // PISQtde or PISNT according to the code's set.
  std::string aliq = "p" + nome, valor = "v" + nome;
  if (aliquota.count(cst) || outras.count(cst)) {
    xmlNodePtr t = w.Grupo(g, (nome + (aliquota.count(cst) ? "Aliq" : "Outr")).c_str());
    w.Bruto(t, "CST", cst);
    w.Valor(t, "vBC", p.vBC);
    w.Bruto(t, aliq.c_str(), Taxa(p.aliquota));
    w.Valor(t, valor.c_str(), p.valor);
  } else if (quantidade.count(cst)) {
    xmlNodePtr t = w.Grupo(g, (nome + "Qtde").c_str());
    w.Bruto(t, "CST", cst);
    w.Bruto(t, "qBCProd", "0");
    w.Bruto(t, "vAliqProd", "0");
    w.Valor(t, valor.c_str(), p.valor);
  } else if (naoTributado.count(cst)) {
    w.Bruto(w.Grupo(g, (nome + "NT").c_str()), "CST", cst);
  } else {
    throw ENFe("CST de " + nome + " desconhecido: " + cst + " (item:" + std::to_string(item) + ")");
  }
}

void Item(TEscritor& w, xmlNodePtr infNFe, const TItem& it, int n, bool homologacaoNFCe) {
  xmlNodePtr det = w.Grupo(infNFe, "det");
  // n counts from 1 in the order of nota.det. The temporary string lives until the call ends, and
  // xmlSetProp keeps its own copy.
  xmlSetProp(det, reinterpret_cast<const xmlChar*>("nItem"), reinterpret_cast<const xmlChar*>(std::to_string(n).c_str()));
  xmlNodePtr p = w.Grupo(det, "prod");
  w.Texto(p, "cProd", it.cProd, 60);
  w.Texto(p, "cEAN", it.cEAN.empty() ? "SEM GTIN" : it.cEAN, 14);
  // The first item of an NFC-e in homologation carries this fixed text.
  w.Texto(p, "xProd",
          homologacaoNFCe && n == 1 ? "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL" : it.xProd,
          120);
  // A missing NCM is written as eight zeros, as the tag is not optional; a missing CEST just
  // leaves its tag out.
  w.Bruto(p, "NCM", Digitos(it.NCM).empty() ? "00000000" : Digitos(it.NCM));
  if (!Digitos(it.CEST).empty()) w.Bruto(p, "CEST", Digitos(it.CEST));
  w.Texto(p, "cBenef", it.cBenef, 10, false);
  w.Bruto(p, "CFOP", Digitos(it.CFOP));
  w.Texto(p, "uCom", it.uCom.empty() ? "UN" : it.uCom, 6);
  w.Bruto(p, "qCom", Quantidade(it.qCom));
  w.Bruto(p, "vUnCom", Unitario(it.vUnCom));
  w.Valor(p, "vProd", it.vProd);
  w.Texto(p, "cEANTrib", it.cEANTrib.empty() ? "SEM GTIN" : it.cEANTrib, 14);
  w.Texto(p, "uTrib", it.uTrib.empty() ? "UN" : it.uTrib, 6);
  w.Bruto(p, "qTrib", Quantidade(it.qTrib));
  w.Bruto(p, "vUnTrib", Unitario(it.vUnTrib));
  w.ValorOpc(p, "vFrete", it.vFrete);
  w.ValorOpc(p, "vSeg", it.vSeg);
  w.ValorOpc(p, "vDesc", it.vDesc);
  w.ValorOpc(p, "vOutro", it.vOutro);
  // Fixed at 1, the item's value counts in the note's total, in keeping with ValidarTotais, which
  // adds up vProd over all the items.
  w.Inteiro(p, "indTot", 1);
  for (const auto& di : it.DI) {
    xmlNodePtr g = w.Grupo(p, "DI");
    w.Texto(g, "nDI", di.nDI, 15);
    w.Bruto(g, "dDI", di.dDI);
    w.Texto(g, "xLocDesemb", di.xLocDesemb, 60);
    w.Texto(g, "UFDesemb", di.UFDesemb, 2);
    w.Bruto(g, "dDesemb", di.dDesemb);
    w.Inteiro(g, "tpViaTransp", di.tpViaTransp);
    w.Inteiro(g, "tpIntermedio", di.tpIntermedio);
    w.Texto(g, "cExportador", di.cExportador, 60);
    for (const auto& a : di.adi) {
      xmlNodePtr ga = w.Grupo(g, "adi");
      if (a.nAdicao > 0) w.Inteiro(ga, "nAdicao", a.nAdicao);
      w.Inteiro(ga, "nSeqAdic", a.nSeqAdic);
      w.Texto(ga, "cFabricante", a.cFabricante, 60);
      w.ValorOpc(ga, "vDescDI", a.vDescDI);
    }
  }
  for (const auto& e : it.detExport) {
    xmlNodePtr g = w.Grupo(p, "detExport");
    w.Texto(g, "nDraw", Digitos(e.nDraw), 11, false);
    // The indirect export group hangs on the invoice key: without its digits nRE and qExport are
    // not written either, and with them a missing nRE becomes "0".
    if (!Digitos(e.chNFe).empty()) {
      xmlNodePtr x = w.Grupo(g, "exportInd");
      w.Texto(x, "nRE", Digitos(e.nRE).empty() ? "0" : Digitos(e.nRE), 12);
      w.Bruto(x, "chNFe", Digitos(e.chNFe));
      w.Bruto(x, "qExport", Quantidade(e.qExport));
    }
  }
  xmlNodePtr imposto = w.Grupo(det, "imposto");
  if (it.vTotTrib != 0) w.Valor(imposto, "vTotTrib", it.vTotTrib);
  // Called for every item, with no test before it: an item with no valid ICMS code makes the whole
  // document fail. The other taxes are optional and written only when present.
  ICMS(w, imposto, it.ICMS, n);
  if (it.IPI) IPI(w, imposto, *it.IPI, n);
  if (it.II) {
    xmlNodePtr g = w.Grupo(imposto, "II");
    w.Valor(g, "vBC", it.II->vBC);
    w.Valor(g, "vDespAdu", it.II->vDespAdu);
    w.Valor(g, "vII", it.II->vII);
    w.Valor(g, "vIOF", it.II->vIOF);
  }
  if (it.PIS) PisCofins(w, imposto, "PIS", *it.PIS, n);
  if (it.COFINS) PisCofins(w, imposto, "COFINS", *it.COFINS, n);
  if (it.ICMSUFDest) {
    const auto& u = *it.ICMSUFDest;
    xmlNodePtr g = w.Grupo(imposto, "ICMSUFDest");
    w.Valor(g, "vBCUFDest", u.vBCUFDest);
    w.Bruto(g, "pFCPUFDest", Taxa(u.pFCPUFDest));
    w.Bruto(g, "pICMSUFDest", Taxa(u.pICMSUFDest));
    // This rate has exactly two places, 12 giving "12.00", while the rates around it may have up
    // to four.
    w.Bruto(g, "pICMSInter", Decimal(u.pICMSInter, 2, 2));
    w.Bruto(g, "pICMSInterPart", Taxa(u.pICMSInterPart));
    w.Valor(g, "vFCPUFDest", u.vFCPUFDest);
    w.Valor(g, "vICMSUFDest", u.vICMSUFDest);
    w.Valor(g, "vICMSUFRemet", u.vICMSUFRemet);
  }
  // Written whenever the value is present, even if zero. The group is a child of det, after
  // imposto, not one of the taxes inside it.
  if (it.vIPIDevol) {
    xmlNodePtr g = w.Grupo(det, "impostoDevol");
    w.Bruto(g, "pDevol", "0.00");
    w.Valor(w.Grupo(g, "IPI"), "vIPIDevol", *it.vIPIDevol);
  }
  w.Texto(det, "infAdProd", it.infAdProd, 500, false);
}

// Writes the totals as the note holds them, adding nothing up. Whether they match the items is for
// ValidarTotais to find out on the finished XML.
void Totais(TEscritor& w, xmlNodePtr infNFe, const TTotais& t) {
  xmlNodePtr total = w.Grupo(infNFe, "total");
  xmlNodePtr g = w.Grupo(total, "ICMSTot");
  w.Valor(g, "vBC", t.vBC);
  w.Valor(g, "vICMS", t.vICMS);
  // A constant zero here and in the vFCP tags below, in step with the item writers, which emit
  // neither relief nor those FCP amounts.
  w.Valor(g, "vICMSDeson", 0);
  // The three go together: one that is not zero brings the others along, even as "0.00".
  if (t.vFCPUFDest || t.vICMSUFDest || t.vICMSUFRemet) {
    w.Valor(g, "vFCPUFDest", t.vFCPUFDest);
    w.Valor(g, "vICMSUFDest", t.vICMSUFDest);
    w.Valor(g, "vICMSUFRemet", t.vICMSUFRemet);
  }
  w.Valor(g, "vFCP", 0);
  w.Valor(g, "vBCST", t.vBCST);
  w.Valor(g, "vST", t.vST);
  w.Valor(g, "vFCPST", 0);
  w.Valor(g, "vFCPSTRet", 0);
  w.Valor(g, "vProd", t.vProd);
  w.Valor(g, "vFrete", t.vFrete);
  w.Valor(g, "vSeg", t.vSeg);
  w.Valor(g, "vDesc", t.vDesc);
  w.Valor(g, "vII", t.vII);
  w.Valor(g, "vIPI", t.vIPI);
  w.Valor(g, "vIPIDevol", t.vIPIDevol);
  w.Valor(g, "vPIS", t.vPIS);
  w.Valor(g, "vCOFINS", t.vCOFINS);
  w.Valor(g, "vOutro", t.vOutro);
  w.Valor(g, "vNF", t.vNF);
  if (t.vTotTrib != 0) w.Valor(g, "vTotTrib", t.vTotTrib);
  // The group is opened only when some withheld amount is not zero; inside it the zero ones are
  // left out one by one.
  if (t.vRetPIS || t.vRetCOFINS || t.vRetCSLL || t.vBCIRRF || t.vIRRF || t.vBCRetPrev || t.vRetPrev) {
    xmlNodePtr r = w.Grupo(total, "retTrib");
    w.ValorOpc(r, "vRetPIS", t.vRetPIS);
    w.ValorOpc(r, "vRetCOFINS", t.vRetCOFINS);
    w.ValorOpc(r, "vRetCSLL", t.vRetCSLL);
    w.ValorOpc(r, "vBCIRRF", t.vBCIRRF);
    w.ValorOpc(r, "vIRRF", t.vIRRF);
    w.ValorOpc(r, "vBCRetPrev", t.vBCRetPrev);
    w.ValorOpc(r, "vRetPrev", t.vRetPrev);
  }
}

void Transporte(TEscritor& w, xmlNodePtr infNFe, const TTransporte& t) {
  xmlNodePtr g = w.Grupo(infNFe, "transp");
  w.Inteiro(g, "modFrete", t.modFrete);
  if (t.transporta) {
    xmlNodePtr x = w.Grupo(g, "transporta");
    if (!Digitos(t.CNPJ).empty())
      w.Bruto(x, "CNPJ", Digitos(t.CNPJ));
    else if (!Digitos(t.CPF).empty())
      w.Bruto(x, "CPF", Digitos(t.CPF));
    w.Texto(x, "xNome", t.xNome, 60, false);
    w.Texto(x, "IE", Digitos(t.IE).empty() ? Trim(t.IE) : Digitos(t.IE), 14, false);
    w.Texto(x, "xEnder", t.xEnder, 60, false);
    w.Texto(x, "xMun", t.xMun, 60, false);
    w.Texto(x, "UF", t.UF, 2, false);
    // All the carrier's tags are optional, so the group can end up empty and is then taken out. It
    // is unlinked before being freed, as xmlFreeNode does not detach the node and the tree would
    // keep a dangling pointer.
    if (!x->children) {
      xmlUnlinkNode(x);
      xmlFreeNode(x);
    }
  }
  if (!Trim(t.placa).empty()) {
    xmlNodePtr v = w.Grupo(g, "veicTransp");
    w.Texto(v, "placa", t.placa, 7);
    w.Texto(v, "UF", t.UFVeiculo, 2, false);
  }
  for (const auto& vol : t.vol) {
    xmlNodePtr v = w.Grupo(g, "vol");
    if (vol.qVol > 0) w.Inteiro(v, "qVol", vol.qVol);
    w.Texto(v, "esp", vol.esp, 60, false);
    w.Texto(v, "marca", vol.marca, 60, false);
    w.Texto(v, "nVol", vol.nVol, 60, false);
    // Weights have exactly three places, 2.5 giving "2.500", and are left out when not positive.
    if (vol.pesoL > 0) w.Bruto(v, "pesoL", Decimal(vol.pesoL, 3, 3));
    if (vol.pesoB > 0) w.Bruto(v, "pesoB", Decimal(vol.pesoB, 3, 3));
  }
}

void Cobranca(TEscritor& w, xmlNodePtr infNFe, const TCobranca& c) {
  if (!c.fat && c.dup.empty()) return;
  xmlNodePtr g = w.Grupo(infNFe, "cobr");
  if (c.fat) {
    xmlNodePtr f = w.Grupo(g, "fat");
    w.Texto(f, "nFat", c.nFat, 60, false);
    w.Valor(f, "vOrig", c.vOrig);
    w.Valor(f, "vDesc", c.vDesc);
    w.Valor(f, "vLiq", c.vLiq);
  }
  for (const auto& d : c.dup) {
    xmlNodePtr x = w.Grupo(g, "dup");
    w.Texto(x, "nDup", d.nDup, 60, false);
    if (!d.dVenc.empty()) w.Bruto(x, "dVenc", d.dVenc);
    w.ValorOpc(x, "vDup", d.vDup);
    // ValorOpc leaves out a value that rounds to 0.00, so the last child tells whether vDup was
    // written. The node has no child at all when the number and the due date are missing too,
    // hence the null test first.
    if (!x->last || std::string(reinterpret_cast<const char*>(x->last->name)) != "vDup")
      throw ENFe("Duplicata sem valor: " + d.nDup);
  }
}

void Pagamentos(TEscritor& w, xmlNodePtr infNFe, const std::vector<TPagamento>& pag, TMoeda troco) {
  if (pag.empty()) throw ENFe("Documento sem forma de pagamento");
  if (pag.size() > 100) throw ENFe("Mais de 100 formas de pagamento");
  xmlNodePtr g = w.Grupo(infNFe, "pag");
  for (const auto& p : pag) {
    xmlNodePtr d = w.Grupo(g, "detPag");
    // A negative indPag means not informed; 0 is a value in its own right and is written.
    if (p.indPag >= 0) w.Inteiro(d, "indPag", p.indPag);
    w.Bruto(d, "tPag", p.tPag);
    w.Texto(d, "xPag", p.xPag, 60, false);
    w.Valor(d, "vPag", p.vPag);
    if (p.tpIntegra > 0) w.Inteiro(w.Grupo(d, "card"), "tpIntegra", p.tpIntegra);
  }
  // The change belongs to the whole payment group, so it comes once, after the last detPag.
  if (troco != 0) w.Valor(g, "vTroco", troco);
}

void InfAdicionais(TEscritor& w, xmlNodePtr infNFe, const TNFe& n) {
  if (Trim(n.infAdFisco).empty() && Trim(n.infCpl).empty() && n.obsFisco.empty()) return;
  xmlNodePtr g = w.Grupo(infNFe, "infAdic");
  w.Texto(g, "infAdFisco", n.infAdFisco, 2000, false);
  w.Texto(g, "infCpl", n.infCpl, 5000, false);
  // At most ten are written and the rest are dropped without an error.
  for (size_t i = 0; i < n.obsFisco.size() && i < 10; ++i) {
    xmlNodePtr o = w.Grupo(g, "obsFisco");
    xmlSetProp(o, reinterpret_cast<const xmlChar*>("xCampo"),
               reinterpret_cast<const xmlChar*>(TextoLeiaute(n.obsFisco[i].xCampo, 20).c_str()));
    w.Texto(o, "xTexto", n.obsFisco[i].xTexto, 60);
  }
}

}  // namespace

// ------------------------------------------------------------ access key
int DigitoChave(const std::string& chave43) {
  // Modulo 11 over the digits from right to left, weights 2 to 9 and then 2 again. For "43": 3 * 2
  // + 4 * 3 = 18, remainder 7, digit 11 - 7 = 4. The text must hold digits only, as each character
  // is taken as one.
  int soma = 0, peso = 2;
  for (size_t i = chave43.size(); i-- > 0;) {
    soma += (chave43[i] - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  int resto = soma % 11;
  // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0.
  return resto < 2 ? 0 : 11 - resto;
}

std::string ChaveAcesso(const TIde& ide, const std::string& cnpjEmitente) {
  std::string cnpj = Digitos(cnpjEmitente);
  if (cnpj.size() != 14) throw ENFe("CNPJ do emitente inválido para a chave de acesso");
  // Seven characters reach the end of the month in "2024-05", so both cuts below stay within the
  // text; that date gives "2405".
  if (ide.dhEmi.size() < 7) throw ENFe("Data de emissão inválida para a chave de acesso");
  std::string aamm = ide.dhEmi.substr(2, 2) + ide.dhEmi.substr(5, 2);
  // The widths are 2 + 4 + 14 + 2 + 3 + 9 + 1 + 8 = 43. The order is fixed too, as the check digit
  // depends on each position.
  std::string chave = Zeros(ide.cUF, 2) + aamm + cnpj + Zeros(ide.mod, 2) + Zeros(ide.serie, 3) +
                      Zeros(ide.nNF, 9) + std::to_string(ide.tpEmis) + Zeros(ide.cNF % 100000000, 8);
  // Since no field can come out short, a length other than 43 means one overflowed, such as a
  // series of 1000. The digit count catches a date with other characters where the year or month
  // should be.
  if (chave.size() != 43 || Digitos(chave).size() != 43) throw ENFe("Dados da chave de acesso inválidos");
  return chave + std::to_string(DigitoChave(chave));
}

// -------------------------------------------------------------------- XML
std::string GerarXML(const TNFe& nota) {
  if (nota.det.empty()) throw ENFe("Documento sem itens");
  if (nota.det.size() > 990) throw ENFe("Documento com mais de 990 itens");
  // Computed before any node is made: it goes into both the Id attribute and the cDV tag, and bad
  // key data stops the work here.
  const std::string chave = ChaveAcesso(nota.ide, nota.emit.CNPJ);
  xml::TDoc doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
  xmlNodePtr raiz = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("NFe"));
  xmlDocSetRootElement(doc.get(), raiz);
  TEscritor w;
  w.ns = xmlNewNs(raiz, reinterpret_cast<const xmlChar*>(NS_NFE), nullptr);
  // xmlNewNs only declares the namespace on the root; without this call the NFe element itself
  // would not belong to it.
  xmlSetNs(raiz, w.ns);
  xmlNodePtr inf = w.Grupo(raiz, "infNFe");
  xmlSetProp(inf, reinterpret_cast<const xmlChar*>("versao"), reinterpret_cast<const xmlChar*>("4.00"));
  // The key needs the "NFe" prefix because an XML identifier cannot begin with a digit; the
  // signature refers to the element by this Id.
  xmlSetProp(inf, reinterpret_cast<const xmlChar*>("Id"), reinterpret_cast<const xmlChar*>(("NFe" + chave).c_str()));
  Ide(w, inf, nota.ide, chave);
  Emitente(w, inf, nota.emit);
  Destinatario(w, inf, nota.dest, nota.ide.tpAmb);
  for (const auto& doc : nota.autXML) {
    std::string d = Digitos(doc);
    // The length decides the kind: 14 digits is a CNPJ, 11 a CPF. Entries of another length are
    // skipped without an error.
    if (d.size() == 14 || d.size() == 11) w.Bruto(w.Grupo(inf, "autXML"), d.size() == 14 ? "CNPJ" : "CPF", d);
  }
  const bool homologacaoNFCe = nota.ide.tpAmb == 2 && nota.ide.mod == 65;
  for (size_t i = 0; i < nota.det.size(); ++i) Item(w, inf, nota.det[i], static_cast<int>(i + 1), homologacaoNFCe);
  Totais(w, inf, nota.total);
  Transporte(w, inf, nota.transp);
  Cobranca(w, inf, nota.cobr);
  Pagamentos(w, inf, nota.pag, nota.vTroco);
  InfAdicionais(w, inf, nota);
  if (nota.exporta) {
    xmlNodePtr g = w.Grupo(inf, "exporta");
    w.Texto(g, "UFSaidaPais", nota.exporta->UFSaidaPais, 2);
    w.Texto(g, "xLocExporta", nota.exporta->xLocExporta, 60);
    w.Texto(g, "xLocDespacho", nota.exporta->xLocDespacho, 60, false);
  }
  if (nota.infRespTec) {
    xmlNodePtr g = w.Grupo(inf, "infRespTec");
    w.Bruto(g, "CNPJ", Digitos(nota.infRespTec->CNPJ));
    w.Texto(g, "xContato", nota.infRespTec->xContato, 60);
    w.Texto(g, "email", nota.infRespTec->email, 60);
    w.Bruto(g, "fone", Digitos(nota.infRespTec->fone));
  }
  return xml::SemDeclaracao(doc.get());
}

// ---------------------------------------------------------- NFC-e QR code

std::string QRCodeNFCe(const std::string& urlQRCode, const std::string& chave, int tpAmb, const TCSC& csc, int tpEmis,
                       const std::string& dhEmi, TMoeda vNF, const std::string& digestValue) {
  std::string id = Digitos(csc.id);
  // Leading zeros come off the token's number: "000001" becomes "1", and all zeros become "0". An
  // empty one also turns into "0", so the test below looks at csc.id again.
  size_t zeros = id.find_first_not_of('0');
  id = zeros == std::string::npos ? "0" : id.substr(zeros);
  if (Trim(csc.token).empty() || Digitos(csc.id).empty()) throw ENFe("token NFC não informado");
  std::string p = chave + "|2|" + std::to_string(tpAmb);
  // Offline issue adds the day of the month (characters 8 and 9 of dhEmi, "17" in "2024-05-17"),
  // the total and the signature's digest in hexadecimal. The digest has to exist, so the invoice
  // must be signed first.
  if (tpEmis == 9) {
    if (dhEmi.size() < 10 || digestValue.empty()) throw ENFe("QR Code offline sem data ou assinatura");
    p += "|" + dhEmi.substr(8, 2) + "|" + TextoMoeda(vNF) + "|" + Hexadecimal(digestValue);
  }
  p += "|" + id;
  // The hash covers the parameters followed by the token, but the token itself does not go into
  // the address. An address that already has a "?" gets "p=" joined directly, so it must end ready
  // for a parameter.
  return urlQRCode + (urlQRCode.find('?') == std::string::npos ? "?p=" : "p=") + p + "|" +
         ResumoHex(TResumo::SHA1, p + Trim(csc.token), true);
}

std::string InserirInfNFeSupl(const std::string& xmlAssinado, const std::string& qrCode, const std::string& urlChave) {
  size_t fim = xmlAssinado.find("</infNFe>");
  if (fim == std::string::npos) throw ENFe("Documento sem infNFe");
  // Past the nine characters of the closing tag, so the supplement comes right after infNFe. It is
  // outside the signed element, and inserting it as text leaves the signed bytes as they were.
  fim += 9;
  std::string supl = "<infNFeSupl><qrCode>" + xml::Escapar(qrCode) + "</qrCode><urlChave>" + xml::Escapar(urlChave) +
                     "</urlChave></infNFeSupl>";
  return xmlAssinado.substr(0, fim) + supl + xmlAssinado.substr(fim);
}

// ---------------------------------------------------------------- checks
std::vector<std::string> ValidarEsquema(const std::string& texto, const std::string& arquivoXsd) {
  return xml::ValidarEsquema(texto, arquivoXsd);
}

namespace {
TMoeda LerMoeda(xmlNodePtr no) {
  // A missing tag counts as zero, which lets optional tags take part in the sums and in the vNF
  // formula without a test.
  if (!no) return 0;
  // The XML's decimal point, whatever the machine's locale.
  std::string texto = xml::Texto(no);
  double valor = 0;
  // A text that is not a number leaves valor at 0, since from_chars does not touch it on failure.
  std::from_chars(texto.data(), texto.data() + texto.size(), valor);
  return Moeda(valor);
}
}  // namespace

std::vector<std::string> ValidarTotais(const std::string& texto) {
  std::vector<std::string> erros;
  xml::TDoc doc = xml::Ler(texto);
  if (!doc) return {"XML ilegível"};
  xml::TBusca busca(doc.get());
  auto soma = [&](const std::string& caminho) {
    TMoeda s = 0;
    for (xmlNodePtr n : busca.Todos(caminho)) s += LerMoeda(n);
    return s;
  };
  auto total = [&](const char* tag) { return LerMoeda(busca.Um(std::string("//n:ICMSTot/n:") + tag)); };
  // Tested before the sums: without the group each total would read as zero and every tax would
  // bring a misleading message.
  if (!busca.Um("//n:ICMSTot")) return {"Documento sem ICMSTot"};
  // Each total with the path of the item values that make it up. The "*" step matches whichever
  // group the tax code chose, such as ICMS00 or ICMSSN900, so a new code needs no change here.
  const struct {
    const char* total;
    const char* itens;
  } somas[] = {
      {"vProd", "//n:det/n:prod/n:vProd"},       {"vDesc", "//n:det/n:prod/n:vDesc"},
      {"vFrete", "//n:det/n:prod/n:vFrete"},     {"vSeg", "//n:det/n:prod/n:vSeg"},
      {"vOutro", "//n:det/n:prod/n:vOutro"},     {"vICMS", "//n:det/n:imposto/n:ICMS/*/n:vICMS"},
      {"vBC", "//n:det/n:imposto/n:ICMS/*/n:vBC"}, {"vST", "//n:det/n:imposto/n:ICMS/*/n:vICMSST"},
      {"vBCST", "//n:det/n:imposto/n:ICMS/*/n:vBCST"}, {"vIPI", "//n:det/n:imposto/n:IPI/*/n:vIPI"},
      {"vII", "//n:det/n:imposto/n:II/n:vII"},   {"vPIS", "//n:det/n:imposto/n:PIS/*/n:vPIS"},
      {"vCOFINS", "//n:det/n:imposto/n:COFINS/*/n:vCOFINS"},
      {"vIPIDevol", "//n:det/n:impostoDevol/n:IPI/n:vIPIDevol"},
  };
  for (const auto& s : somas) {
    // Compared exactly, without tolerance: amounts with two places are read as whole multiples of
    // 100 ten-thousandths (10.10 is 101000), so adding them brings no rounding error.
    TMoeda itens = soma(s.itens), declarado = total(s.total);
    if (itens != declarado)
      erros.push_back("Total " + std::string(s.total) + " " + TextoMoeda(declarado) + " difere da soma dos itens " +
                      TextoMoeda(itens));
  }
  // Recomputed from the declared totals, not from the items: products 100.00, discount 10.00,
  // freight 5.00 and IPI 2.50 give 97.50.
  TMoeda vNF = total("vProd") - total("vDesc") - total("vICMSDeson") + total("vST") + total("vFCPST") +
               total("vFrete") + total("vSeg") + total("vOutro") + total("vII") + total("vIPI") + total("vIPIDevol");
  if (TextoMoeda(vNF) != TextoMoeda(total("vNF")))
    erros.push_back("Total vNF " + TextoMoeda(total("vNF")) + " difere do calculado " + TextoMoeda(vNF));
  return erros;
}

// -------------------------------------------------------------- nfeProc
std::string MontarNFeProc(const std::string& xmlAssinado, const std::string& protNFe) {
  // Joined as text so that the signed invoice is not serialised again, which could change the
  // signed bytes. Both parts lose their XML declaration, as only one is allowed, at the very
  // start; the invoice comes before its protocol.
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"") + NS_NFE +
         "\" versao=\"4.00\">" + xml::SemDeclaracaoTexto(xmlAssinado) + xml::SemDeclaracaoTexto(protNFe) +
         "</nfeProc>";
}

}  // namespace nfe
