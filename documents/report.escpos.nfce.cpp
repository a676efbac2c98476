/*
 * Turns the XML of an NFC-e into tagged receipt text and prints it. ImprimirNFCe decodes the
 * Base64 document, sets up the session's printer and hands both to TDanfeEscPos, whose Montar
 * reads the XML into a TNFCe and has a TMontagem lay it out. The sections append to one shared
 * list of lines, so the order of the calls in Texto is the order on paper. Wrapping and justifying
 * measure visible characters only, because tags take no room on the line. Errors in the document
 * are raised while it is read, before the printer is activated, and ImprimirNFCe turns them into a
 * dialog and false.
 */
#include "report.escpos.nfce.h"

#include <libxml/tree.h>

#include <exception>
#include <vector>

#include "dialogos.h"
#include "formatacao.h"
#include "funcoes.h"
#include "nfe.xml.h"
#include "posprinter.h"
#include "report.escpos.h"
#include "report.escpos.venda.h"
#include "talmera_pdv.impressora.h"
#include "talmera_pdv.sessao.h"

namespace {

// ------------------------------------------------------------ the document

struct TItemNFCe {
  // Kept as text from the XML; numero is the nItem attribute and becomes a three-digit number only
  // when printed.
  std::string numero, codigo, descricao, unidade;
  double quantidade = 0, unitario = 0, total = 0, desconto = 0, frete = 0, seguro = 0, outros = 0;
};

// One detPag entry: tipo is the payment code, and descricao the document's own wording, which
// DescricaoPagamento uses for code 99 and for codes outside its table.
struct TPagamentoNFCe {
  std::string tipo, descricao;
  double valor = 0;
};

// The document as plain values: texts are trimmed but not masked, since the masks are applied by
// the layout. Nothing here points into the XML tree, so the struct outlives the parsed document.
struct TNFCe {
  std::string fantasia, razao, cnpj, ie, fone, logradouro, numero, complemento, bairro, municipio, uf, cep;
  std::string chave, nNF, serie, dhEmi, tpAmb, tpEmis, qrCode, urlChave;
  std::string destCNPJ, destCPF, destEstrangeiro, destNome, destEndereco;
  // The first three come from the authorisation protocol. An empty nProt means the document
  // carries no authorisation, and Contingencia and Identificacao decide on that.
  std::string nProt, dhRecbto, xMsg, infAdFisco, infCpl;
  std::vector<std::pair<std::string, std::string>> obsCont;
  std::vector<TItemNFCe> itens;
  std::vector<TPagamentoNFCe> pagamentos;
  double vProd = 0, vServ = 0, vDesc = 0, vFrete = 0, vSeg = 0, vOutro = 0, vNF = 0, vTotTrib = 0, vTroco = 0;
};

// The XML writes decimals with a point and the conversion is given a comma, so "12.50" is parsed
// as "12,50". Text that does not convert, such as an empty one, counts as 0.
double Valor(const std::string& texto) { return StrToFloatDef(SubstituirTexto(Trim(texto), ".", ","), 0); }

// xmlGetProp returns a copy that the caller must release, so the value goes into a std::string
// before xmlFree. A null node or a missing attribute gives an empty text.
std::string Atributo(xmlNodePtr no, const char* nome) {
  if (!no) return "";
  xmlChar* v = xmlGetProp(no, reinterpret_cast<const xmlChar*>(nome));
  std::string r = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return r;
}

// Joins the parts with single blanks and skips the blank ones, so a missing part of an address
// leaves no double blank behind.
std::string Juntar(std::initializer_list<std::string> partes) {
  std::string r;
  for (const std::string& p : partes) {
    std::string t = Trim(p);
    if (t.empty()) continue;
    if (!r.empty()) r += " ";
    r += t;
  }
  return r;
}

// Reads what the receipt prints; raises for anything that is not a
// model-65 document carrying its own QR code and consultation address.
TNFCe LerNFCe(const std::string& xml) {
  // The nodes walked below belong to doc, so it has to stay alive until the last one has been
  // read.
  nfe::xml::TDoc doc = nfe::xml::Ler(nfe::xml::SemDeclaracaoTexto(xml));
  if (!doc) throw EDanfe("O XML da NFC-e não pôde ser lido.");
  nfe::xml::TBusca b(doc.get());
  xmlNodePtr infNFe = b.Um("//n:NFe/n:infNFe");
  if (!infNFe) throw EDanfe("O XML não contém uma NFC-e.");
  auto t = [&](const std::string& caminho) { return Trim(b.TextoDe("//n:NFe/n:infNFe/" + caminho)); };
  if (t("n:ide/n:mod") != "65") throw EDanfe("O documento não é uma NFC-e (modelo 65).");
  TNFCe n;
  n.qrCode = Trim(b.TextoDe("//n:NFe/n:infNFeSupl/n:qrCode"));
  n.urlChave = Trim(b.TextoDe("//n:NFe/n:infNFeSupl/n:urlChave"));
  // Both are required here because QRCode and ChaveConsulta print them as they come, with no
  // replacement to fall back on.
  if (n.qrCode.empty() || n.urlChave.empty())
    throw EDanfe("A NFC-e não traz o QR Code e o endereço de consulta (infNFeSupl).");

  std::string id = Atributo(infNFe, "Id");
  // The Id attribute is "NFe" followed by the 44 digits of the key, so keeping the digits alone
  // leaves the key.
  n.chave = SomenteNumeros(id);
  n.fantasia = t("n:emit/n:xFant");
  n.razao = t("n:emit/n:xNome");
  n.cnpj = t("n:emit/n:CNPJ");
  n.ie = t("n:emit/n:IE");
  n.fone = t("n:emit/n:enderEmit/n:fone");
  n.logradouro = t("n:emit/n:enderEmit/n:xLgr");
  n.numero = t("n:emit/n:enderEmit/n:nro");
  n.complemento = t("n:emit/n:enderEmit/n:xCpl");
  n.bairro = t("n:emit/n:enderEmit/n:xBairro");
  n.municipio = t("n:emit/n:enderEmit/n:xMun");
  n.uf = t("n:emit/n:enderEmit/n:UF");
  n.cep = t("n:emit/n:enderEmit/n:CEP");
  n.nNF = t("n:ide/n:nNF");
  n.serie = t("n:ide/n:serie");
  n.dhEmi = t("n:ide/n:dhEmi");
  n.tpAmb = t("n:ide/n:tpAmb");
  n.tpEmis = t("n:ide/n:tpEmis");

  n.destCNPJ = t("n:dest/n:CNPJ");
  n.destCPF = t("n:dest/n:CPF");
  n.destEstrangeiro = t("n:dest/n:idEstrangeiro");
  n.destNome = t("n:dest/n:xNome");
  std::string rua = t("n:dest/n:enderDest/n:xLgr");
  // The house number is taken only when there is a street, so it cannot stand alone at the start
  // of the address.
  n.destEndereco = Juntar({rua, rua.empty() ? "" : t("n:dest/n:enderDest/n:nro"), t("n:dest/n:enderDest/n:xCpl"),
                           t("n:dest/n:enderDest/n:xBairro"), t("n:dest/n:enderDest/n:xMun"),
                           t("n:dest/n:enderDest/n:UF")});

  // The protocol sits beside the NFe inside an nfeProc, not under infNFe, which is why these paths
  // do not go through t. A bare signed NFe has no such node.
  n.nProt = Trim(b.TextoDe("//n:protNFe/n:infProt/n:nProt"));
  n.dhRecbto = Trim(b.TextoDe("//n:protNFe/n:infProt/n:dhRecbto"));
  n.xMsg = Trim(b.TextoDe("//n:protNFe/n:infProt/n:xMsg"));
  n.infAdFisco = t("n:infAdic/n:infAdFisco");
  n.infCpl = t("n:infAdic/n:infCpl");
  for (xmlNodePtr o : b.Todos("//n:NFe/n:infNFe/n:infAdic/n:obsCont")) {
    std::string texto;
    // Walks the element children and skips the blank text nodes between them; the text of the last
    // element is the one kept.
    for (xmlNodePtr f = o->children; f; f = f->next)
      if (f->type == XML_ELEMENT_NODE) texto = Trim(nfe::xml::Texto(f));
    n.obsCont.emplace_back(Atributo(o, "xCampo"), texto);
  }

  const std::string tot = "n:total/n:ICMSTot/";
  n.vProd = Valor(t(tot + "n:vProd"));
  // Services are totalled in a group of their own, apart from the goods; Totais adds the two for
  // the "Valor total" line.
  n.vServ = Valor(t("n:total/n:ISSQNtot/n:vServ"));
  n.vDesc = Valor(t(tot + "n:vDesc"));
  n.vFrete = Valor(t(tot + "n:vFrete"));
  n.vSeg = Valor(t(tot + "n:vSeg"));
  n.vOutro = Valor(t(tot + "n:vOutro"));
  n.vNF = Valor(t(tot + "n:vNF"));
  n.vTotTrib = Valor(t(tot + "n:vTotTrib"));
  n.vTroco = Valor(t("n:pag/n:vTroco"));

  for (xmlNodePtr det : b.Todos("//n:NFe/n:infNFe/n:det")) {
    TItemNFCe i;
    i.numero = Atributo(det, "nItem");
    for (xmlNodePtr p = det->children; p; p = p->next) {
      // Only the children of prod are read, so a tag of the same name in another group of the item
      // cannot overwrite its values. libxml2 keeps the namespace prefix out of name, so the plain
      // "prod" matches.
      if (p->type != XML_ELEMENT_NODE || std::string(reinterpret_cast<const char*>(p->name)) != "prod") continue;
      for (xmlNodePtr c = p->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        std::string nome = reinterpret_cast<const char*>(c->name), v = Trim(nfe::xml::Texto(c));
        if (nome == "cProd") i.codigo = v;
        else if (nome == "xProd") i.descricao = v;
        else if (nome == "uCom") i.unidade = v;
        else if (nome == "qCom") i.quantidade = Valor(v);
        else if (nome == "vUnCom") i.unitario = Valor(v);
        else if (nome == "vProd") i.total = Valor(v);
        else if (nome == "vDesc") i.desconto = Valor(v);
        else if (nome == "vFrete") i.frete = Valor(v);
        else if (nome == "vSeg") i.seguro = Valor(v);
        else if (nome == "vOutro") i.outros = Valor(v);
      }
    }
    n.itens.push_back(i);
  }
  for (xmlNodePtr det : b.Todos("//n:NFe/n:infNFe/n:pag/n:detPag")) {
    TPagamentoNFCe p;
    for (xmlNodePtr c = det->children; c; c = c->next) {
      if (c->type != XML_ELEMENT_NODE) continue;
      std::string nome = reinterpret_cast<const char*>(c->name), v = Trim(nfe::xml::Texto(c));
      // Only direct children of detPag are matched; other elements, such as the card group, are
      // passed over.
      if (nome == "tPag") p.tipo = v;
      else if (nome == "vPag") p.valor = Valor(v);
      else if (nome == "xPag") p.descricao = v;
    }
    n.pagamentos.push_back(p);
  }
  return n;
}

// ------------------------------------------------------------ formats

std::string Dinheiro(double v) { return FormatFloat("#,##0.00", v); }
std::string Menos(double v) { return "-" + Dinheiro(v); }
std::string Mais(double v) { return "+" + Dinheiro(v); }
// The # places print only when needed: 2 prints without decimals and 1.250 loses its last zero.
std::string Quantidade(double v) { return FormatFloat("#,##0.###", v); }

// Each 9 in the mask takes the next digit and other characters are copied. It stops when the
// digits run out and appends the surplus ones, so no digit is lost: with "99999-999", "01310100"
// gives "01310-100", "01310" stays "01310" without a loose dash, and an empty text stays empty.
std::string Mascara(const std::string& digitos, const std::string& mascara) {
  std::string r;
  size_t k = 0;
  for (char m : mascara) {
    if (k >= digitos.size()) break;
    r += m == '9' ? digitos[k++] : m;
  }
  return r + digitos.substr(k);
}

std::string FormatarCPF(const std::string& s) { return Mascara(SomenteNumeros(s), "999.999.999-99"); }
std::string FormatarCNPJNFCe(const std::string& s) { return Mascara(SomenteNumeros(s), "99.999.999/9999-99"); }
std::string FormatarCEP(const std::string& s) { return Mascara(SomenteNumeros(s), "99999-999"); }
// The states' own layouts differ; São Paulo's twelve digits are grouped by
// three, every other registration prints as issued.
std::string FormatarIE(const std::string& ie, const std::string& uf) {
  std::string d = SomenteNumeros(ie);
  if (uf == "SP" && d.size() == 12) return Mascara(d, "999.999.999.999");
  return ie;
}

// "yyyy-mm-ddThh:mm:ss..." as "dd/mm/yyyy hh:mm:ss" (the wall time written).
std::string DataHora(const std::string& iso) {
  // Fewer than 19 characters cannot hold a date with seconds, so such a text prints unchanged;
  // this also keeps the substr calls below in range. An offset after the seconds is dropped
  // without converting: "14:07:09-03:00" prints as 14:07:09.
  if (iso.size() < 19) return iso;
  return iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4) + " " + iso.substr(11, 8);
}

// The 44 digits become 11 groups with 10 blanks between them, 54 characters. On a narrower line
// Quebrar breaks at those blanks, so no group is split.
std::string ChaveEmGrupos(const std::string& chave) {
  std::string r;
  for (size_t i = 0; i < chave.size(); i += 4) r += (r.empty() ? "" : " ") + chave.substr(i, 4);
  return r;
}

// Code 99 prefers the document's own description. A code missing from the table also falls back to
// that description, and to "Outros" when it is empty.
std::string DescricaoPagamento(const TPagamentoNFCe& p) {
  static const std::pair<const char*, const char*> kNomes[] = {
      {"01", "Dinheiro"},           {"02", "Cheque"},
      {"03", "Cartão de Crédito"},  {"04", "Cartão de Débito"},
      {"05", "Crédito Loja"},       {"10", "Vale Alimentação"},
      {"11", "Vale Refeição"},      {"12", "Vale Presente"},
      {"13", "Vale Combustível"},   {"15", "Boleto Bancário"},
      {"16", "Depósito Bancário"},  {"17", "Pagamento Instantâneo (PIX)"},
      {"18", "Transferência bancária, Carteira Digital"},
      {"19", "Programa de fidelidade, Cashback, Crédito Virtual"},
      {"90", "Sem Pagamento"},      {"99", "Outros"}};
  if (p.tipo == "99" && !p.descricao.empty()) return p.descricao;
  for (const auto& [codigo, nome] : kNomes)
    if (p.tipo == codigo) return nome;
  return p.descricao.empty() ? "Outros" : p.descricao;
}

// ------------------------------------------------------------ layout

// The printed width of a text: tags take none.
size_t Visivel(std::string_view s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '<') {
      size_t fim = s.find('>', i);
      // A tag needs at least one character between the brackets, all of them letters, digits, "/"
      // or "_". "<n>CNPJ</n>" therefore counts 4, while a "<" in ordinary text such as "A < B" is
      // counted like any other character.
      bool tag = fim != std::string_view::npos && fim > i + 1;
      for (size_t k = i + 1; tag && k < fim; ++k) {
        char c = s[k];
        tag = c == '/' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      }
      if (tag) {
        i = fim;
        continue;
      }
    }
    r += s[i];
  }
  return TamanhoUtf8(r);
}

// Broken at blanks into lines of at most largura; a word longer than a line
// is cut.
std::vector<std::string> Quebrar(const std::string& texto, int largura) {
  std::vector<std::string> linhas;
  // A width below 1 is raised to 1, so the cutting of long words below takes something off on each
  // pass.
  size_t max = static_cast<size_t>(largura < 1 ? 1 : largura);
  std::string atual;
  auto fechar = [&] {
    if (!atual.empty()) linhas.push_back(atual);
    atual.clear();
  };
  std::vector<std::string> palavras;
  std::string p;
  for (char c : texto) {
    if (c == ' ') {
      palavras.push_back(p);
      p.clear();
    } else {
      p += c;
    }
  }
  palavras.push_back(p);
  for (std::string w : palavras) {
    // Runs of blanks yield empty words, which are dropped: several blanks in a row come out as
    // one.
    if (w.empty()) continue;
    // A 25-character word at width 10 gives two full lines of 10; the remaining 5 characters open
    // the next line, where later words can still join them. Long consultation addresses depend on
    // this.
    while (Visivel(w) > max) {
      if (!atual.empty()) fechar();
      size_t n = Visivel(w) - TamanhoUtf8(w) + max;  // tags are not cut in two here: no tags in long words
      std::string parte = CopiaUtf8(w, 0, n);
      linhas.push_back(parte);
      w = CopiaUtf8(w, n, TamanhoUtf8(w));
    }
    if (w.empty()) continue;
    // The joining blank counts only when the line already has text: 5 characters, a blank and a
    // word of 4 exactly fill a width of 10.
    size_t com = Visivel(atual) + (atual.empty() ? 0 : 1) + Visivel(w);
    if (!atual.empty() && com > max) fechar();
    atual += (atual.empty() ? "" : " ") + w;
  }
  fechar();
  // The result has at least one line, so an empty text still prints a line holding just its
  // prefix.
  if (linhas.empty()) linhas.push_back("");
  return linhas;
}

// The "|"-separated parts spread over largura, the first at the left
// margin, the last ending at the right one. Parts that do not fit with a
// blank between them are joined by single blanks and wrapped: nothing is
// cut.
std::vector<std::string> Justificar(const std::string& texto, int largura) {
  std::vector<std::string> partes;
  size_t inicio = 0;
  for (size_t p = texto.find('|'); p != std::string::npos; p = texto.find('|', inicio)) {
    partes.push_back(texto.substr(inicio, p - inicio));
    inicio = p + 1;
  }
  partes.push_back(texto.substr(inicio));
  // Without a "|" there is nothing to spread, so the text is simply wrapped.
  if (partes.size() == 1) return Quebrar(texto, largura);
  int ocupado = 0;
  for (const std::string& p : partes) ocupado += static_cast<int>(Visivel(p));
  int vaos = static_cast<int>(partes.size()) - 1;
  int livres = largura - ocupado;
  // Each gap needs at least one blank; otherwise neighbouring parts would run together.
  if (livres < vaos) {
    std::string junto;
    for (const std::string& p : partes) junto += (junto.empty() ? "" : " ") + Trim(p);
    return Quebrar(junto, largura);
  }
  std::string r = partes[0];
  for (int i = 1; i <= vaos; ++i) {
    // Blanks that do not divide evenly go to the first gaps, one each. Three parts taking 10
    // columns of 17 leave 7 blanks for 2 gaps: 4, then 3.
    int brancos = livres / vaos + (i <= livres % vaos ? 1 : 0);
    r += std::string(static_cast<size_t>(brancos), ' ') + partes[static_cast<size_t>(i)];
  }
  return {r};
}

// Pads in front, or behind when esquerda is set. A text that is already wide enough comes back
// whole, so amounts are never cut.
std::string Preencher(std::string_view texto, int n, bool esquerda) {
  int falta = n - static_cast<int>(TamanhoUtf8(texto));
  if (falta <= 0) return std::string(texto);
  std::string brancos(static_cast<size_t>(falta), ' ');
  return esquerda ? std::string(texto) + brancos : brancos + std::string(texto);
}

// An odd blank goes behind: a 25-character text in 48 columns leaves 23, 11 in front and 12
// behind.
std::string CentrarCom(const std::string& texto, int largura, char preencher) {
  int falta = largura - static_cast<int>(TamanhoUtf8(texto));
  if (falta <= 0) return texto;
  int antes = falta / 2;
  return std::string(static_cast<size_t>(antes), preencher) + texto +
         std::string(static_cast<size_t>(falta - antes), preencher);
}

// Holds references to the settings and the document, so both must outlive it. Texto appends to l_
// without clearing it, so an object serves for one call.
class TMontagem {
 public:
  // Without condensed support C_ is empty and W_ is the normal width, so the sections can use both
  // without asking which font is active.
  TMontagem(const TDanfeEscPos& d, const TNFCe& n, int colunas, int condensadas)
      : d_(d), n_(n), normal_(colunas), C_(d.SuportaCondensado ? "<c>" : ""),
        W_(d.SuportaCondensado ? condensadas : colunas) {}

  std::string Texto() {
    Emitente();
    Titulo();
    // Leaving the items out changes only this section; the count in Totais still comes from the
    // full list.
    if (d_.ImprimeItens) Itens();
    Totais();
    Pagamentos();
    ChaveConsulta();
    Consumidor();
    Identificacao();
    MensagemFiscal();
    // Avisos starts with a rule, so this second notice is skipped when there is nothing to
    // announce. Titulo calls it unconditionally and gets the rule in either case.
    if (TemAviso()) Avisos(' ');
    QRCode();
    InformacoesContribuinte();
    Tributos();
    Rodape();
    std::string r;
    for (const std::string& linha : l_) r += linha + "\r\n";
    return r;
  }

 private:
  void Add(const std::string& s) { l_.push_back(s); }
  // Closes the last line with a tag (no line of its own).
  void Fechar(const std::string& tag) {
    if (l_.empty()) Add(tag);
    else l_.back() += tag;
  }
  // The prefix is added after wrapping and repeated on each line. It is not counted in the width,
  // so it should hold only tags.
  void AddQuebrado(const std::string& prefixo, const std::string& texto, int largura) {
    for (const std::string& linha : Quebrar(texto, largura)) Add(prefixo + linha);
  }
  void AddJustificado(const std::string& prefixo, const std::string& texto, int largura,
                      const std::string& sufixo = "") {
    for (const std::string& linha : Justificar(texto, largura)) Add(prefixo + linha + sufixo);
  }
  // Each ";" part on a line of its own, trimmed and wrapped.
  void AddPartes(const std::string& texto) {
    size_t inicio = 0;
    // inicio may equal the size, after a final ";", and then yields an empty part that is skipped;
    // the next step goes past the size and ends the loop. "A;;B" prints two lines.
    while (inicio <= texto.size()) {
      size_t fim = texto.find(';', inicio);
      if (fim == std::string::npos) fim = texto.size();
      std::string parte = Trim(texto.substr(inicio, fim - inicio));
      if (!parte.empty()) AddQuebrado(C_, parte, W_);
      inicio = fim + 1;
    }
  }

  // True for an emission type other than "1", an empty one included, while there is no protocol.
  // Once authorised, the document prints without the contingency notice.
  bool Contingencia() const { return n_.tpEmis != "1" && n_.nProt.empty(); }
  bool Homologacao() const { return n_.tpAmb == "2"; }
  bool TemAviso() const { return Homologacao() || Contingencia(); }

  void Emitente() {
    Add("</zera></ce></logo>");
    if (!n_.fantasia.empty() && d_.ImprimeNomeFantasia) Add("</ce><e><n>" + n_.fantasia + " </N></e>");
    AddQuebrado("</ce>" + C_, "CNPJ: " + FormatarCNPJNFCe(n_.cnpj) + " <n>" + n_.razao + "</n>", W_);
    AddQuebrado(C_,
                Trim(n_.logradouro) + ", " + Trim(n_.numero) + " " + Trim(n_.complemento) + " " + Trim(n_.bairro) +
                    " " + Trim(n_.municipio) + "-" + Trim(n_.uf) + " " + FormatarCEP(n_.cep),
                W_);
    std::string ie = FormatarIE(n_.ie, n_.uf);
    if (Trim(n_.fone).empty()) Add("</ce></fn>" + C_ + "I.E.: " + ie);
    else AddQuebrado("</ce></fn>" + C_, "Fone:<n>" + MascaraTelefone(n_.fone) + "</n> I.E.:" + ie, W_);
  }

  void Titulo() {
    Add("</linha_simples>");
    AddQuebrado("</ce>" + C_ + "<n>", "Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica", W_);
    Fechar("</n>");
    Avisos('=');
  }

  void Itens() {
    // The headings take 44 columns and their 6 gaps at least 6 more, so from 50 columns on they
    // spread over one line; below that they wrap.
    AddJustificado("</ae>" + C_, "#|Código|Descrição|Qtde|Un|Valor unit.|Valor total", W_);
    for (const TItemNFCe& i : n_.itens) {
      AddQuebrado("</ae>" + C_, ComZeros(StrToIntDef(i.numero, 0), 3) + " " + i.codigo + " " + i.descricao, W_);
      std::string qtd = Quantidade(i.quantidade), un = Trim(i.unidade), vu = Dinheiro(i.unitario);
      // The fixed fields take 38 columns (15 + 1 + 6 + 3 + 13), so at 48 a total of up to 9
      // characters still fits with a blank in front. Narrower lines drop the padding and let
      // Justificar share out the room.
      std::string segunda = W_ > 47 ? Preencher(qtd, 15, true) + " " + Preencher(un, 6, true) + " X " +
                                          Preencher(vu, 13, true) + "|" + Dinheiro(i.total)
                                    : qtd + "|" + un + " X " + vu + "|" + Dinheiro(i.total);
      AddJustificado("</ae>" + C_, segunda, W_);
      if (d_.ImprimeDescAcrescItem) Ajustes(i);
    }
  }

  void Ajustes(const TItemNFCe& i) {
    std::vector<std::string> linhas;
    if (i.desconto > 0) linhas.push_back("Desconto " + Preencher(Menos(i.desconto), 15, false));
    if (i.frete > 0) linhas.push_back("Frete " + Preencher(Mais(i.frete), 15, false));
    if (i.outros + i.seguro > 0) linhas.push_back("Acréscimo " + Preencher(Mais(i.outros + i.seguro), 15, false));
    if (linhas.empty()) return;
    // Only the last adjustment carries the item's net amount at the right margin. An item of
    // 100.00 with a discount of 10.00 and freight of 5.00 shows 95.00 on the freight line.
    linhas.back() += "|" + Dinheiro(i.total + i.outros + i.seguro + i.frete - i.desconto);
    for (const std::string& s : linhas) AddJustificado("</ae>" + C_, s, W_);
  }

  void Totais() {
    Add("</linha_simples>");
    // Expanded characters are two columns wide, so the big line is laid out in half the width: 64
    // columns hold 32 of them. Up to 45 columns the line stays unexpanded and uses the full width.
    bool largo = W_ > 45;
    std::string abreE = largo ? "<e>" : "", fechaE = largo ? "</e>" : "";
    int divisor = largo ? 2 : 1;
    std::string S = d_.ImprimeDescAcrescItem ? " total" : "";
    double acrescimos = n_.vFrete + n_.vSeg + n_.vOutro;
    bool ajustes = n_.vDesc > 0 || acrescimos > 0;
    // Counts the item entries, not the units sold: three entries of 10 units each print 003.
    AddJustificado(C_, "Qtde. total de itens|" + ComZeros(static_cast<int64_t>(n_.itens.size()), 3), W_);
    std::string total = "Valor total R$|" + Dinheiro(n_.vProd + n_.vServ);
    // Only one amount prints expanded: the total when there are no adjustments, otherwise the
    // amount to pay after them.
    if (ajustes) AddJustificado(C_, total, W_);
    else AddJustificado("</ae>" + C_ + abreE, total, W_ / divisor, fechaE);
    if (n_.vDesc > 0) AddJustificado(C_, "Desconto" + S + "|" + Menos(n_.vDesc), W_);
    if (n_.vSeg + n_.vOutro > 0) AddJustificado(C_, "Acréscimo" + S + "|" + Mais(n_.vSeg + n_.vOutro), W_);
    if (n_.vFrete > 0) AddJustificado(C_, "Frete" + S + "|" + Mais(n_.vFrete), W_);
    if (ajustes) AddJustificado("</ae>" + C_ + abreE, "Valor a Pagar R$|" + Dinheiro(n_.vNF), W_ / divisor, fechaE);
  }

  void Pagamentos() {
    AddJustificado(C_, "FORMA DE PAGAMENTO | VALOR PAGO R$", W_);
    for (const TPagamentoNFCe& p : n_.pagamentos)
      AddJustificado(C_, DescricaoPagamento(p) + "|" + Dinheiro(p.valor), W_);
    // The change stated in the document wins; the one set on the TDanfeEscPos serves only when the
    // document has none.
    double troco = n_.vTroco > 0 ? n_.vTroco : d_.vTroco;
    if (troco > 0) AddJustificado(C_, "Troco R$|" + Dinheiro(troco), W_);
  }

  void ChaveConsulta() {
    Add("</linha_simples>");
    Add("</ce>" + C_ + "<n>Consulte pela Chave de Acesso em</n>");
    AddQuebrado("</ce>" + C_, n_.urlChave, W_);
    AddQuebrado("</ce>" + C_, ChaveEmGrupos(n_.chave), W_);
  }

  void Consumidor() {
    Add("</linha_simples>");
    std::string id;
    // The first identification found wins: foreign id, then a CNPJ of more than 11 digits, then
    // CPF.
    if (!n_.destEstrangeiro.empty()) id = "CONSUMIDOR - Id. Estrangeiro " + n_.destEstrangeiro;
    else if (SomenteNumeros(n_.destCNPJ).size() > 11) id = "CONSUMIDOR - CNPJ " + FormatarCNPJNFCe(n_.destCNPJ);
    else if (!n_.destCPF.empty()) id = "CONSUMIDOR - CPF " + FormatarCPF(n_.destCPF);
    // Returning here also leaves out the name and address, which print only below an
    // identification.
    if (id.empty()) {
      Add(C_ + "CONSUMIDOR NÃO IDENTIFICADO");
      return;
    }
    AddQuebrado("</ce>" + C_ + "<n>", id, W_);
    Fechar("</n>");
    if (!n_.destNome.empty()) AddQuebrado(C_, n_.destNome, W_);
    if (!n_.destEndereco.empty()) AddQuebrado(C_, n_.destEndereco, W_);
  }

  void Identificacao() {
    Add("</linha_simples>");
    // Turns the "|" marks into blanks, so these texts are wrapped from the left instead of being
    // spread across the line.
    auto linha = [&](const std::string& prefixo, std::string texto) {
      texto = SubstituirTexto(texto, "|", " ");
      AddQuebrado(prefixo, texto, W_);
    };
    std::string primeira = "NFC-e nº " + ComZeros(StrToIntDef(n_.nNF, 0), 9) + " Série " +
                           ComZeros(StrToIntDef(n_.serie, 0), 3) + "|" + DataHora(n_.dhEmi) + "</n>";
    // The copy label appears only while the document has no protocol.
    if (n_.nProt.empty()) primeira += d_.ViaConsumidor ? "|Via Consumidor" : "|Via Empresa";
    linha("</ce>" + C_ + "<n>", primeira);
    // Emission type 9 is the offline contingency; until such a document is authorised there is no
    // protocol to show, so the line is omitted.
    bool offline = n_.tpEmis == "9" && n_.nProt.empty();
    if (!offline) linha(C_ + "<n>", std::string("Protocolo de Autorização:") + "</n>|" + n_.nProt);
    if (!n_.dhRecbto.empty()) linha(C_ + "<n>", std::string("Data de Autorização") + "</n>|" + DataHora(n_.dhRecbto));
    Fechar("</fn>");
  }

  void MensagemFiscal() {
    Add("</linha_simples>");
    if (!n_.infAdFisco.empty()) AddPartes(n_.infAdFisco);
    if (!n_.xMsg.empty()) AddQuebrado(C_, n_.xMsg, W_);
  }

  void Avisos(char desenho) {
    Add("</linha_simples>");
    if (Homologacao())
      AddQuebrado("</ce>" + C_ + "<n>", "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL</n>", W_);
    if (Contingencia()) {
      // The 23 characters of the notice take 46 columns when expanded; a narrower printer gets
      // them at normal size.
      if (normal_ >= 46) Add("</ce></fn><e><n>EMITIDA EM CONTINGÊNCIA</n></e>");
      else Add("</ce></fn><n>EMITIDA EM CONTINGÊNCIA</n>");
      // The caller picks the filler: Titulo surrounds the text with "=", the second notice with
      // blanks.
      Add(C_ + "<n>" + CentrarCom(" Pendente de autorização ", W_, desenho) + "</n>");
    }
  }

  void QRCode() {
    Add("</ce><qrcode_tipo>2</qrcode_tipo><qrcode_error>0</qrcode_error><qrcode_largura>" +
        std::to_string(d_.PosPrinter ? d_.PosPrinter->ConfigQRCode.LarguraModulo : 4) + "</qrcode_largura>");
    Add("<qrcode>" + n_.qrCode + "</qrcode>");
  }

  void InformacoesContribuinte() {
    if (!d_.ImprimeInfContr) return;
    // Each note prints as "field: text", and a ";" inside it starts a new line.
    for (const auto& [campo, texto] : n_.obsCont) AddPartes(campo + ": " + texto);
    if (!n_.infCpl.empty()) AddPartes(n_.infCpl);
  }

  void Tributos() {
    if (d_.ImprimeTributos != 1 || n_.vTotTrib <= 0) return;
    AddQuebrado("</ae>" + C_, "Tributos Totais Incidentes(Lei Federal 12.741/12): R$ " + Dinheiro(n_.vTotTrib), W_);
  }

  void Rodape() {
    if (!d_.Sistema.empty()) AddQuebrado("</ce>" + C_, d_.Sistema, W_);
    if (!d_.Site.empty()) AddQuebrado("</ce>" + C_, d_.Site, W_);
    if (d_.dadosAuxiliar) {
      std::string cliente;
      // The customer block is a text of several lines stored as one entry. Texto adds a CR LF
      // after each entry, so the block's own trailing ones are removed to avoid blank lines before
      // the feed.
      MontarRodapeCliente(*d_.dadosAuxiliar, cliente);
      while (TerminaCom(cliente, "\r\n")) cliente.resize(cliente.size() - 2);
      Add("</fn></ae>" + cliente);
    }
    // The feed must come before the cut, or the last printed lines would still be below the blade.
    Add("</pular_linhas>");
    Add("</corte>");
  }

  const TDanfeEscPos& d_;
  const TNFCe& n_;
  int normal_;
  std::string C_;
  int W_;
  std::vector<std::string> l_;
};

// Borrows the condensed-width calculation of a temporary printer object that is never activated,
// so the width is also known when no printer is attached.
int Condensadas(int colunas) {
  TPosPrinter p;
  p.ColunasFonteNormal = colunas;
  return p.ColunasFonteCondensada();
}

}  // namespace

std::string TDanfeEscPos::Montar(const std::string& xml, int colunas) const {
  TNFCe n = LerNFCe(xml);
  // An attached printer's width replaces the colunas argument.
  if (PosPrinter) colunas = PosPrinter->ColunasFonteNormal;
  return TMontagem(*this, n, colunas, Condensadas(colunas)).Texto();
}

void TDanfeEscPos::ImprimirDANFE(const std::string& xml) {
  if (!PosPrinter) throw EDanfe("Componente PosPrinter não associado");
  // The text is composed before activation, so a document that raises leaves the printer
  // untouched. The port is left open afterwards; the caller closes it.
  std::string texto = Montar(xml);
  PosPrinter->Ativar();
  // A copy count below 1 still prints one copy.
  for (int i = 0; i < (NumCopias < 1 ? 1 : NumCopias); ++i) PosPrinter->Imprimir(texto);
}

void TDanfeEscPos::ImprimirDANFEResumido(const std::string& xml) {
  bool antes = ImprimeItens;
  ImprimeItens = false;
  try {
    ImprimirDANFE(xml);
  } catch (...) {
    // The flag belongs to the object and is changed only for this call, so it is put back on
    // failure as well as on success.
    ImprimeItens = antes;
    throw;
  }
  ImprimeItens = antes;
}

bool ImprimirNFCe(const TJsonObject& documento, const TJsonObject* dadosAuxiliar) {
  std::string falha;
  try {
    TJsonObject doc = documento;
    std::string xml;
    // Text that does not decode and content that decodes to nothing but blanks end in the same
    // message.
    if (!DecodificarBase64(doc.Ler("xml").AsString(), xml) || Trim(xml).empty())
      throw EDanfe("O XML da NFC-e não está em Base64.");
    TPosPrinter impressora;
    ConfigurarImpressora(impressora, Sessao->ConfigImpressora);
    // Must follow ConfigurarImpressora so that the session's settings cannot switch the cut off
    // again.
    impressora.CortaPapel = true;
    TDanfeEscPos danfe;
    danfe.dadosAuxiliar = dadosAuxiliar ? dadosAuxiliar : &documento;
    danfe.EspacoFinal = 45;
    danfe.Usuario = Sessao->Usuario;
    // A single blank is not empty, so Rodape prints one blank line for it, and another for Site.
    danfe.Sistema = " ";
    danfe.Site = " ";
    danfe.ImprimeNomeFantasia = true;
    // danfe only borrows the printer, which is declared before it and therefore outlives it.
    danfe.PosPrinter = &impressora;
    // Composed before the port opens: a document that cannot be printed
    // leaves the paper untouched.
    danfe.Montar(xml);
    danfe.ImprimirDANFE(xml);
    impressora.Desativar();
    return true;
  } catch (const std::exception& e) {
    falha = e.what();
  }
  // Shown after the try block has been left, when the local printer object is already destroyed
  // and no longer held during the dialog.
  dialogos().Erro("Falha Imprenssão\r" + falha);
  return false;
}
