/*
 * Turns a printer byte stream into transcript lines in one forward pass. Executar looks at the
 * byte at i_ and ends a line, adds a character or hands over to Esc, Gs or Fs, which read their
 * arguments, append markers to linha_ and move i_ past what they used. The page table and style
 * flags persist between commands, so the output for a byte depends on what came before it. A
 * handler returns false only when the data ends inside a command, which stops the pass.
 */
#include "escpos_decodificador.h"

#include <cstdio>

#include "paginacodigo.h"

namespace {

// One object serves one decode: Executar does not reset i_, the styles or qr_ on entry. b_ is a
// view, so the bytes must outlive the object.
class TDecodificador {
 public:
  explicit TDecodificador(std::string_view b) : b_(b) {}

  std::vector<std::string> Executar() {
    while (i_ < b_.size()) {
      const unsigned char c = Byte(i_);
      if (c == 0x0A) {
        linhas_.push_back(linha_);
        linha_.clear();
        ++i_;
      } else if (c == 0x0D) {
        ++i_;
      } else if (c == 0x1B) {
        if (!Esc()) break;
      } else if (c == 0x1D) {
        if (!Gs()) break;
      } else if (c == 0x1C) {
        if (!Fs()) break;
      } else if (c < 0x20) {
        Desconhecido(1);
      } else {
        Caractere(c);
        ++i_;
      }
    }
    // After a truncated command linha_ holds at least its [incompleto] marker, so that line is
    // kept. Data ending in LF adds no empty line here.
    if (!linha_.empty()) linhas_.push_back(linha_);
    return linhas_;
  }

 private:
  unsigned char Byte(size_t p) const { return static_cast<unsigned char>(b_[p]); }
  // Counts n from i_, so callers that have not moved i_ yet must include the command bytes already
  // looked at.
  bool Tem(size_t n) {
    if (i_ + n <= b_.size()) return true;
    linha_ += "[incompleto]";
    return false;
  }
  void Marca(const std::string& m) { linha_ += "[" + m + "]"; }
  static std::string N(int v) { return std::to_string(v); }

  void Caractere(unsigned char c) {
    if (c < 0x80 || !tabela_) {
      linha_ += static_cast<char>(c);
      return;
    }
    // The table covers only the upper half, so byte 0x80 reads entry 0. A zero entry means no
    // character and comes out as U+FFFD.
    char32_t u = tabela_[c - 0x80];
    AcrescentarUtf8(linha_, u ? u : U'\uFFFD');
  }

  // Moves on by n bytes only, because an unknown command's length can't be known: for 1B 70 00 the
  // marker is [?1B 70] and the 00 is then decoded on its own.
  void Desconhecido(size_t n) {
    char buf[16];
    std::string m = "?";
    for (size_t k = 0; k < n && i_ + k < b_.size(); ++k) {
      std::snprintf(buf, sizeof buf, "%s%02X", k ? " " : "", Byte(i_ + k));
      m += buf;
    }
    Marca(m);
    i_ += n;
  }

  // Writes a marker only on a change, so turning bold on twice gives a single [negrito].
  void Estilo(bool& atual, bool novo, const char* nome) {
    if (atual == novo) return;
    atual = novo;
    Marca(std::string(novo ? "" : "/") + nome);
  }

  // Clears the flags without closing markers; [zera] stands for them, and the next style command
  // is compared with the plain state.
  void Zerar() {
    negrito_ = largo_ = alto_ = fonteB_ = invertido_ = false;
    tabela_ = nullptr;
  }

  bool Esc() {
    if (!Tem(2)) return false;
    const unsigned char cmd = Byte(i_ + 1);
    switch (cmd) {
      case '@':
        Zerar();
        Marca("zera");
        i_ += 2;
        return true;
      case '2':
        Marca("espaco padrao");
        i_ += 2;
        return true;
      default: break;
    }
    // These are the commands with one argument byte. One added to the switch below must be added
    // here too, or it is reported as unknown before reaching it.
    if (cmd != 't' && cmd != '3' && cmd != 'a' && cmd != 'E' && cmd != 'M' && cmd != '!' && cmd != 'd') {
      Desconhecido(2);
      return true;
    }
    if (!Tem(3)) return false;
    const int n = Byte(i_ + 2);
    i_ += 3;
    switch (cmd) {
      case 't': {
        const TPaginaCodigo paginas[] = {TPaginaCodigo::pc437, TPaginaCodigo::pc850, TPaginaCodigo::pc852,
                                         TPaginaCodigo::pc860, TPaginaCodigo::pc1252};
        const char* nomes[] = {"437", "850", "852", "860", "1252"};
        for (int k = 0; k < 5; ++k) {
          // Compares with the number NumeroEscPosPagina gives for each page, so no page numbers
          // are repeated here. Without a match the table is dropped and high bytes pass unchanged.
          if (NumeroEscPosPagina(paginas[k]) == n) {
            tabela_ = TabelaPagina(paginas[k]);
            Marca(std::string("pagina ") + nomes[k]);
            return true;
          }
        }
        tabela_ = nullptr;
        Marca("pagina ?" + N(n));
        return true;
      }
      case '3': Marca("espaco " + N(n)); return true;
      case 'a': {
        const char* nomes[] = {"esquerda", "centro", "direita"};
        // Takes the value as a number or as an ASCII digit: 1 and 49 ('1') both give centro.
        const int a = (n >= '0') ? n - '0' : n;
        Marca(a >= 0 && a <= 2 ? nomes[a] : "alinhamento ?" + N(n));
        return true;
      }
      // Only the lowest bit counts, so 0 and '0' (48) turn bold off, while 1 and '1' (49) turn it
      // on.
      case 'E': Estilo(negrito_, n & 1, "negrito"); return true;
      case 'M': Estilo(fonteB_, n & 1, "fonte b"); return true;
      // Sets four styles at once, and a clear bit switches its style off: 0x18 leaves bold and
      // double height on, normal font and normal width.
      case '!':
        Estilo(fonteB_, n & 0x01, "fonte b");
        Estilo(negrito_, n & 0x08, "negrito");
        Estilo(alto_, n & 0x10, "alto");
        Estilo(largo_, n & 0x20, "expandido");
        return true;
      case 'd': Marca("avanca " + N(n)); return true;
    }
    return true;
  }

  bool Gs() {
    if (!Tem(2)) return false;
    const unsigned char cmd = Byte(i_ + 1);
    if (cmd == '(') return GsParenteses();
    if (cmd == '8') return GsOitoL();
    if (cmd == 'k') return Code128();
    if (cmd != '!' && cmd != 'B' && cmd != 'V' && cmd != 'w' && cmd != 'h' && cmd != 'H') {
      Desconhecido(2);
      return true;
    }
    if (!Tem(3)) return false;
    const int n = Byte(i_ + 2);
    i_ += 3;
    switch (cmd) {
      case '!':
        // Width sits in bits 4 to 6 and height in bits 0 to 2. Any nonzero value counts as
        // enlarged, so going from 0x11 to 0x21 writes no marker.
        Estilo(largo_, (n >> 4) & 7, "expandido");
        Estilo(alto_, n & 7, "alto");
        return true;
      case 'B': Estilo(invertido_, n & 1, "invertido"); return true;
      case 'V':
        // Function B (65, 66) carries one more byte: the feed before the cut.
        if (n == 65 || n == 66) {
          // i_ is already past the three fixed bytes, so this asks for the feed byte alone.
          if (!Tem(1)) return false;
          ++i_;
        }
        Marca((n == 0 || n == 48 || n == 65) ? "corte total" : "corte parcial");
        return true;
      case 'w': Marca("barras largura " + N(n)); return true;
      case 'h': Marca("barras altura " + N(n)); return true;
      case 'H': {
        const char* nomes[] = {"nao", "acima", "abaixo", "ambos"};
        // The mask keeps the index inside the four names; '2' (50) becomes 2, abaixo.
        Marca(std::string("barras hri ") + nomes[(n >= '0' ? n - '0' : n) & 3]);
        return true;
      }
    }
    return true;
  }

  bool Code128() {
    if (!Tem(4)) return false;
    const int m = Byte(i_ + 2);
    // Only form 73 carries a length byte. For other forms three bytes are skipped and the rest is
    // decoded as ordinary input.
    if (m != 73) {
      Desconhecido(3);
      return true;
    }
    const size_t n = Byte(i_ + 3);
    if (!Tem(4 + n)) return false;
    std::string dados(b_.substr(i_ + 4, n));
    i_ += 4 + n;
    std::string subset = "?";
    if (dados.size() >= 2 && dados[0] == '{') {
      subset = dados.substr(1, 1);
      dados = dados.substr(2);
    }
    std::string limpo;
    // A literal brace is sent doubled, so the payload {B12{{3 gives subset B and data 12{3.
    for (size_t k = 0; k < dados.size(); ++k) {
      limpo += dados[k];
      if (dados[k] == '{' && k + 1 < dados.size() && dados[k + 1] == '{') ++k;
    }
    Marca("code128 " + subset + " " + limpo);
    return true;
  }

  // GS ( k (QR code) and GS ( L (NV graphics): pL pH then the arguments.
  bool GsParenteses() {
    if (!Tem(5)) return false;
    const unsigned char func = Byte(i_ + 2);
    // The length is low byte first: 03 01 means 3 + 256 = 259 argument bytes.
    const size_t n = Byte(i_ + 3) | (Byte(i_ + 4) << 8);
    if (func != 'k' && func != 'L') {
      Desconhecido(3);
      return true;
    }
    if (!Tem(5 + n)) return false;
    std::string_view a = b_.substr(i_ + 5, n);
    i_ += 5 + n;
    // Returns -1 for a missing argument, so a short block falls to an unknown marker or prints -1
    // instead of reading past its end.
    auto A = [&](size_t k) { return k < a.size() ? static_cast<int>(static_cast<unsigned char>(a[k])) : -1; };
    if (func == 'k') {
      if (A(0) != 49) return Outro("qrcode ?");
      switch (A(1)) {
        case 65: Marca("qrcode modelo " + N(A(2) - 48)); break;
        case 67: Marca("qrcode modulo " + N(A(2))); break;
        case 69: {
          const int e = A(2) - 48;
          Marca(std::string("qrcode erro ") + (e >= 0 && e <= 3 ? "LMQH"[e] : '?'));
          break;
        }
        // Storing writes no marker; function 81 shows the text later. The first three bytes are
        // header, and the min keeps substr from throwing on a shorter block.
        case 80: qr_ = std::string(a.substr(std::min<size_t>(3, a.size()))); break;
        case 81: Marca("qrcode " + qr_); break;
        default: return Outro("qrcode ?" + N(A(1)));
      }
      return true;
    }
    return Grafico(a);
  }

  bool GsOitoL() {
    if (!Tem(7)) return false;
    if (Byte(i_ + 2) != 'L') {
      Desconhecido(3);
      return true;
    }
    // Same layout as GS ( L but with a four-byte length, for images over 65535 bytes. The upper
    // bytes are widened before the shift so that shifting by 24 can't overflow an int.
    const size_t n = Byte(i_ + 3) | (Byte(i_ + 4) << 8) | (static_cast<size_t>(Byte(i_ + 5)) << 16) |
                     (static_cast<size_t>(Byte(i_ + 6)) << 24);
    if (!Tem(7 + n)) return false;
    std::string_view a = b_.substr(i_ + 7, n);
    i_ += 7 + n;
    return Grafico(a);
  }

  bool Grafico(std::string_view a) {
    auto A = [&](size_t k) { return k < a.size() ? static_cast<int>(static_cast<unsigned char>(a[k])) : -1; };
    if (A(0) != 48) return Outro("grafico ?");
    switch (A(1)) {
      case 69: Marca("logo kc1=" + N(A(2)) + " kc2=" + N(A(3)) + " x=" + N(A(4)) + " y=" + N(A(5))); break;
      case 66: Marca("apaga logo kc1=" + N(A(2)) + " kc2=" + N(A(3))); break;
      case 67:
        // Sizes are low byte first at positions 6 to 9: 10 00 08 00 in hex gives 16x8.
        Marca("grava logo kc1=" + N(A(3)) + " kc2=" + N(A(4)) + " " + N(A(6) | (A(7) << 8)) + "x" +
              N(A(8) | (A(9) << 8)));
        break;
      default: return Outro("grafico ?" + N(A(1)));
    }
    return true;
  }

  bool Outro(const std::string& m) {
    Marca(m);
    return true;
  }

  bool Fs() {
    if (!Tem(2)) return false;
    if (Byte(i_ + 1) != '(') {
      Desconhecido(2);
      return true;
    }
    if (!Tem(5)) return false;
    const unsigned char func = Byte(i_ + 2);
    const size_t n = Byte(i_ + 3) | (Byte(i_ + 4) << 8);
    if (!Tem(5 + n)) return false;
    std::string_view a = b_.substr(i_ + 5, n);
    if (func == 'C' && a.size() == 2 && static_cast<unsigned char>(a[0]) == 48) {
      const int m = static_cast<unsigned char>(a[1]);
      i_ += 5 + n;
      if (m == 2 || m == 50) {
        // With no table, high bytes pass unchanged, which is right for text already in UTF-8. A
        // later ESC t is needed to convert from a code page again.
        tabela_ = nullptr;
        Marca("pagina utf8");
      } else {
        Marca("pagina um byte");
      }
      return true;
    }
    Desconhecido(3);
    return true;
  }

  std::string_view b_;
  size_t i_ = 0;
  std::string linha_;
  std::vector<std::string> linhas_;
  const char32_t* tabela_ = nullptr;
  bool negrito_ = false, largo_ = false, alto_ = false, fonteB_ = false, invertido_ = false;
  std::string qr_;
};

}  // namespace

std::vector<std::string> DecodificarEscPos(std::string_view bytes) { return TDecodificador(bytes).Executar(); }
