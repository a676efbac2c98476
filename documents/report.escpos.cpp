/*
 * Builds the text of a receipt from lines that carry printer tags such as "</ce>" and "<n>". The
 * blocks append to a TLinhasCupom, shaping their fields with the padding and column functions, and
 * Texto joins the lines at the end. Widths are counted in UTF-8 characters, leave the tags out and
 * derive from ColunasCupom, so the session must exist before a block is built. The reading helpers
 * give a blank, a zero or an empty container for a value of the wrong shape, so a block can print
 * an incomplete record.
 */
#include "report.escpos.h"

#include <algorithm>

#include "formatacao.h"
#include "funcoes.h"
#include "sessao.mascaras.h"
#include "talmera_pdv.sessao.h"

// ------------------------------------------------------------ the lines

TLinhasCupom& TLinhasCupom::Add(std::string linha) {
  linhas_.push_back(std::move(linha));
  return *this;
}

TLinhasCupom& TLinhasCupom::Add(std::initializer_list<std::string_view> linhas) {
  for (std::string_view l : linhas) linhas_.emplace_back(l);
  return *this;
}

std::string TLinhasCupom::Texto() const {
  std::string t;
  // Each line ends in CR LF, the last one included.
  for (const std::string& l : linhas_) t += l + "\r\n";
  return t;
}

// -------------------------------------------------------------- padding

namespace {

int Tamanho(std::string_view s) { return static_cast<int>(TamanhoUtf8(s)); }

// A negative count has to be stopped here: converted to the string's unsigned size it would become
// a huge length.
std::string Brancos(int n) { return std::string(n > 0 ? n : 0, ' '); }

}  // namespace

std::string AlinharDireita(std::string_view texto, int n) {
  n = std::max(n, 0);
  int t = Tamanho(texto);
  // A text that is too long keeps its first n characters even when aligned right: "12345" in 3
  // gives "123". Amounts that must not lose digits go through Colunas as values instead.
  if (t > n) return CopiaUtf8(texto, 0, n);
  return Brancos(n - t) + std::string(texto);
}

std::string AlinharEsquerda(std::string_view texto, int n) {
  n = std::max(n, 0);
  int t = Tamanho(texto);
  if (t > n) return CopiaUtf8(texto, 0, n);
  return std::string(texto) + Brancos(n - t);
}

std::string Colunas(std::initializer_list<TCampo> campos) { return Colunas(std::vector<TCampo>(campos)); }

// Works in two passes, because a later field may still take blanks from earlier ones; the texts
// are joined only when the blanks are final. Example: a value of 9 characters in a field of 6 has
// an excess of 3. If the field before it has 2 blanks and the one before that has 3, it takes 2
// and then 1, and the line keeps its width.
std::string Colunas(const std::vector<TCampo>& campos) {
  struct TParte {
    std::string texto;
    int brancos;
    bool esquerda;
  };
  std::vector<TParte> partes;
  for (const TCampo& c : campos) {
    int largura = std::max(c.largura, 0);
    // Only a field not marked as valor is cut to its width. A value stays whole, even if the line
    // then grows past the sum of its widths.
    std::string t = c.valor ? c.texto : CopiaUtf8(c.texto, 0, largura);
    int excesso = Tamanho(t) - largura;
    // A value wider than its field borrows the blanks of the fields before it.
    for (auto p = partes.rbegin(); excesso > 0 && p != partes.rend(); ++p) {
      int tomados = std::min(excesso, p->brancos);
      p->brancos -= tomados;
      excesso -= tomados;
    }
    partes.push_back({t, std::max(largura - Tamanho(t), 0), c.esquerda});
  }
  std::string r;
  for (const TParte& p : partes) r += p.esquerda ? p.texto + Brancos(p.brancos) : Brancos(p.brancos) + p.texto;
  return r;
}

// Puts all the fields on one line when they fit the paper, otherwise spreads them over several.
// Each line gets abre and fecha of its own, so the tags stay balanced, and neither counts towards
// the width.
void LinhaColunas(TLinhasCupom& l, std::string_view abre, const std::vector<TCampo>& campos, std::string_view fecha) {
  const int cols = ColunasCupom();
  auto juntar = [&](const std::vector<TCampo>& c) { return std::string(abre) + Colunas(c) + std::string(fecha); };
  if (Tamanho(Colunas(campos)) <= cols) {
    l.Add(juntar(campos));
    return;
  }
  std::vector<TCampo> atual;
  for (const TCampo& c : campos) {
    std::vector<TCampo> tentativa = atual;
    tentativa.push_back(c);
    // The whole attempt is measured again each time, since a wide value may fit by borrowing
    // blanks from the fields already on the line.
    if (Tamanho(Colunas(tentativa)) <= cols) {
      atual = std::move(tentativa);
      continue;
    }
    if (!atual.empty()) l.Add(juntar(atual));
    atual.clear();
    // The field that did not fit opens the next line in a field as wide as the paper. A separator
    // holding only blanks is dropped here, so no line starts with one.
    std::string texto = Trim(c.texto);
    if (!texto.empty()) atual.push_back({texto, cols});
  }
  if (!atual.empty()) l.Add(juntar(atual));
}

std::string Centrar(std::string_view texto, int n) {
  n = std::max(n, 0);
  int t = Tamanho(texto);
  if (t >= n) return CopiaUtf8(texto, 0, n);
  // An odd blank goes to the right: "001" in 10 gets 3 blanks before it and 4 after.
  int frente = (n - t) / 2;
  return Brancos(frente) + std::string(texto) + Brancos(n - t - frente);
}

void LinhaTextoEValor(TLinhasCupom& l, std::string_view texto, std::string_view valor) {
  int cols = ColunasCupom();
  if (Tamanho(texto) + Tamanho(valor) <= cols) {
    // The value's field is whatever the text leaves free, so the value ends at the paper's right
    // edge.
    l.Add("</fn><ae>" + std::string(texto) + AlinharDireita(valor, cols - Tamanho(texto)) + "</ae>");
    return;
  }
  l.Add("</fn><ae>" + std::string(texto) + "</ae>");
  l.Add("</fn><ae>" + Colunas({{std::string(valor), cols}}) + "</ae>");
}

// ------------------------------------------------------ numbers and dates

int ColunasCupom() { return std::max(Sessao->GetColunasImpressora(), 0); }

std::string ComoDinheiro(double v) { return FormatarTotalizador(v, true); }
std::string ComoUnitario(double v) { return FormatarUnitario(v, true); }
std::string ComoQuantidade(double v) { return FormatarQuantidade(v); }

std::string ComZeros(int64_t v, int digitos) {
  // The sign is taken off first and does not count as a digit: -5 with 3 digits gives "-005". A
  // number with more digits than asked for is not cut.
  std::string d = std::to_string(v < 0 ? -v : v);
  if (static_cast<int>(d.size()) < digitos) d.insert(0, digitos - d.size(), '0');
  return v < 0 ? "-" + d : d;
}

std::string ComoDataLocal(std::string_view texto) {
  TDateTime utc;
  std::string t = Trim(texto);
  if (t.empty() || !TryISO8601ParaData(t, utc)) return "";
  // This is a moment in UTC, so the local day may differ from the day in the text. ComoVencimento
  // below makes no such shift, because a due date is a calendar day.
  return FormatDateTime(TSessao::GetFormatoDataHora(), Sessao->UtcParaLocal(utc));
}

std::string ComoVencimento(std::string_view texto) {
  TDateTime d;
  std::string t = Trim(texto).substr(0, 10);
  if (t.size() != 10 || !TryISO8601ParaData(t, d)) return "";
  return FormatDateTime("dd/mm/yyyy", d);
}

std::string NumeroDocumento(int64_t serie, int64_t documento) {
  return Trim(ComZeros(serie, 3) + ComZeros(documento, 9));
}

// ------------------------------------------------------- reading records

TJsonObject ObjetoDe(TJsonObject registro, std::string_view chave) {
  TJsonValor v = registro.Ler(chave);
  // Anything but an object gives an empty one, so callers can read keys from the result without
  // testing it first.
  return v.IsObject() ? v.AsObject() : TJsonObject();
}

TJsonArray ListaDe(TJsonObject registro, std::string_view chave) {
  TJsonValor v = registro.Ler(chave);
  return v.IsArray() ? v.AsArray() : TJsonArray();
}

std::string TextoDe(TJsonObject registro, std::string_view chave) {
  TJsonValor v = registro.Ler(chave);
  return v.IsObject() || v.IsArray() ? "" : v.AsString();
}

double NumeroDe(TJsonObject registro, std::string_view chave) {
  TJsonValor v = registro.Ler(chave);
  return v.IsObject() || v.IsArray() ? 0 : v.AsNumber();
}

int64_t InteiroDe(TJsonObject registro, std::string_view chave) {
  TJsonValor v = registro.Ler(chave);
  return v.IsObject() || v.IsArray() ? 0 : v.AsInteger();
}

// ---------------------------------------------------------------- blocks

void CabecalhoEmpresa(TLinhasCupom& l, TJsonObject empresa) {
  l.Add("</zera>");
  l.Add("</ce><e><n>" + TextoDe(empresa, "fantasia") + "</N></e>");
  l.Add("</ce><e><n>" + TextoDe(empresa, "nomeresumido") + "</N></e>");
  l.Add("<c></ce>" + TextoDe(empresa, "empresa") + "</c>");
  l.Add("<c></ce>" + TextoDe(empresa, "endereco") + "," + TextoDe(empresa, "numero") + "</c>");
  l.Add("</fn></ce>" + TextoDe(empresa, "telefone"));
}

namespace {

// "*** C O N T R A - V A L E ***" -> "*** CONTRA-VALE ***": single blanks
// between letters go, double blanks become one.
std::string TituloJunto(std::string_view titulo) {
  const std::string abre = "*** ", fecha = " ***";
  std::string t(titulo);
  // The length test keeps the two marks from sharing characters: "*** ***" begins and ends as
  // required but has only 7 characters, and the subtraction below would wrap around.
  if (!ComecaCom(t, abre) || !TerminaCom(t, fecha) || t.size() < abre.size() + fecha.size()) return t;
  std::string meio = t.substr(abre.size(), t.size() - abre.size() - fecha.size());
  std::string junto;
  for (size_t i = 0; i < meio.size(); ++i) {
    if (meio[i] != ' ') {
      junto += meio[i];
    } else if (i + 1 < meio.size() && meio[i + 1] == ' ') {
      // The second blank is skipped here, and a third one is then a single blank and is dropped,
      // so "S   F" also becomes "S F".
      junto += ' ';
      ++i;
    }
  }
  return abre + junto + fecha;
}

std::vector<std::string> Palavras(std::string_view texto) {
  std::vector<std::string> r;
  std::string p;
  for (char c : texto) {
    if (c == ' ') {
      if (!p.empty()) r.push_back(std::move(p));
      // After the move the content of p is unspecified, so it is cleared before the next word.
      p.clear();
    } else {
      p += c;
    }
  }
  if (!p.empty()) r.push_back(std::move(p));
  return r;
}

}  // namespace

void TituloCupom(TLinhasCupom& l, std::string_view titulo) {
  std::string t(titulo);
  // The spaced title is kept whenever it fits. A compact form that is still too wide is printed
  // uncut.
  if (Tamanho(t) > ColunasCupom()) t = TituloJunto(t);
  l.Add("</ce><n>" + t + "</N>");
}

void FaixaInvertida(TLinhasCupom& l, std::string_view texto, int brancos) {
  int largura = ColunasCupom() / 2;  // expanded characters are twice as wide
  int sobra = largura - Tamanho(texto);
  if (sobra < 0) {
    // Too wide for expanded characters, so the text goes out inverted at normal width and without
    // side blanks.
    l.Add("<in></ce>" + std::string(texto) + "</in>");
    return;
  }
  // Each side gets at most half of the free space. "SEM VALOR FISCAL" has 16 characters: on 48
  // columns the expanded line holds 24, leaving 4 blanks per side; on 40 it holds 20, leaving 2.
  std::string lado = Brancos(std::min(brancos, sobra / 2));
  l.Add("<in><e></ce>" + lado + std::string(texto) + lado + "</e></in>");
}

void LinhaSemValorFiscal(TLinhasCupom& l) { FaixaInvertida(l, "SEM VALOR FISCAL", 4); }

void ParagrafoCentrado(TLinhasCupom& l, std::initializer_list<std::string_view> frases) {
  int cols = ColunasCupom();
  // One phrase that is too wide changes the layout of them all: they then flow together as a
  // single paragraph, and a phrase no longer starts its own line.
  bool cabem = std::all_of(frases.begin(), frases.end(), [cols](std::string_view f) { return Tamanho(f) <= cols; });
  if (cabem) {
    for (std::string_view f : frases) l.Add("</ce><n>" + std::string(f) + "</N>");
    return;
  }
  std::string linha;
  for (std::string_view f : frases) {
    for (const std::string& p : Palavras(f)) {
      // The 1 is the blank between the words. A word wider than the paper gets a line to itself,
      // uncut.
      if (!linha.empty() && Tamanho(linha) + 1 + Tamanho(p) > cols) {
        l.Add("</ce><n>" + linha + "</N>");
        linha.clear();
      }
      linha += (linha.empty() ? "" : " ") + p;
    }
  }
  if (!linha.empty()) l.Add("</ce><n>" + linha + "</N>");
}

void BlocoCliente(TLinhasCupom& l, TJsonObject cliente, TVarianteCliente v) {
  bool maiusculas = v == TVarianteCliente::Venda;
  std::string separador = v == TVarianteCliente::Promissoria ? "," : "";
  l.Add("</fn><ae>CLIENTE:(" + TextoDe(cliente, "id") + ")" + TextoDe(cliente, "nome") + "</ae>");
  l.Add("</fn><ae>ENDERECO:" + TextoDe(cliente, "endereco") + separador + TextoDe(cliente, "numero") + "</ae>");
  l.Add(std::string("</fn><ae>") + (maiusculas ? "TELEFONE:" : "Telefone:") + TextoDe(cliente, "fone") + "</ae>");
  l.Add(std::string("</fn><ae>") + (maiusculas ? "DOCUMENTO:" : "Documento:") + TextoDe(cliente, "cpf_cnpj") +
        "</ae>");
}

void BlocoMensagens(TLinhasCupom& l) {
  for (const std::string& m : {Sessao->GetMensagem1(), Sessao->GetMensagem2(), Sessao->GetMsgReportDevolucao()}) {
    std::string t = Trim(m);
    if (!t.empty()) l.Add("</FN><n>" + t + "</n>");
  }
}

void TabelaParcelas(TLinhasCupom& l, TJsonArray parcelas) {
  const int cols = ColunasCupom();
  // The 26 is the sum of the widths before the amount: 10 + 1 + 3 + 1 + 10 + 1.
  l.Add("</fn><ad>" +
        Colunas({{"Documento", 10, false}, {" ", 1, false}, {"Parc.", 3, false}, {" ", 1, false},
                 {"Vencimento", 10, false}, {" ", 1, false}, {"valor", cols - 26, false}}) +
        "</ad>");
  for (int i = 0; i < parcelas.Count(); ++i) {
    // An element that is not an object still prints a row, with blank texts and zero numbers. On
    // 24 columns the document and instalment take 15, the due date would reach 25 and so opens a
    // second line, and the amount lands on a third.
    TJsonValor v = parcelas.Item(i);
    TJsonObject p = v.IsObject() ? v.AsObject() : TJsonObject();
    // On a narrow printer the amount goes to a line of its own rather
    // than past the paper's edge.
    LinhaColunas(l, "</fn><ad>",
                 {{TextoDe(p, "documento"), 10}, {" ", 1, false}, {ComZeros(InteiroDe(p, "parcela"), 3), 3},
                  {" ", 1, false}, {ComoVencimento(TextoDe(p, "vencimento")), 10}, {" ", 1, false},
                  {ComoDinheiro(NumeroDe(p, "valor")), cols - 26}},
                 "</ad>");
  }
}

// Feeds and cuts the paper, so it has to be the last block of a receipt.
void RodapeComum(TLinhasCupom& l) {
  l.Add("</linha_simples>");
  l.Add("</fb></ce>" + Trim(LerConfIni("geral", "rodape_fornecedor")));
  l.Add("</linha_simples>");
  l.Add("</fb></ce>Usuario " + Sessao->GetUsuario());
  l.Add("</fb></ce>" + Sessao->GetRodapeImpressao());
  l.Add("</pular_linhas>");
  l.Add("</corte_total>");
}
