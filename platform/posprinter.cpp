/*
 * Turns tagged UTF-8 receipt text into ESC/POS bytes, or plain text for model 0, and sends them to
 * the open port. Traduzir walks the text, LerTag recognises a tag and Tag acts on it; the result
 * gathers in saida, which Imprimir sends through Enviar whole or in groups of lines. TEstado
 * outlives a single job and remembers which styles and alignment the printer already has, so it
 * must stay in step with the printer: it starts afresh wherever the reset command is issued. Text
 * waits in pendente and must be flushed by Descarregar before a command joins saida, or the two
 * would change places.
 */
#include "posprinter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <vector>

#include "bmp.h"
#include "relogio.h"

namespace {

const char ESC = 0x1B;
const char GS = 0x1D;
const char FS = 0x1C;

// Must stay the last position of kNomesModeloPosPrinter; Ativar refuses anything above it.
const int kUltimoModelo = 13;

// NV graphics limits of the printer (raster format).
const int kLogoLarguraMaxima = 8192;
const int kLogoAlturaMaxima = 2304;

// Chosen by Imprimir for each job. IgnorarTags wins over TraduzirTags, and both win over the
// model.
enum class TModo {
  EscPos,   // tags become Epson commands
  Texto,    // model 0: no commands, the line tags as text
  SemTags,  // IgnorarTags: every tag dropped
  Literal,  // TraduzirTags off: tags printed as text
};

// The order matters for the two alignment groups: Tag subtracts the first member of the group to
// get 0, 1 or 2 (left, centre, right), the argument of ESC a. Keep each group contiguous and in
// this order.
enum class TTag {
  Zera, AlinharEsquerda, AlinharCentro, AlinharDireita,
  BlocoEsquerda, BlocoCentro, BlocoDireita,
  Expandido, FimExpandido, Alto, FimAlto, Negrito, FimNegrito,
  Condensado, FimCondensado, Invertido, FimInvertido,
  FonteNormal, FonteB, LinhaSimples, LinhaDupla, AvancoLinha, PularLinhas,
  CorteTotal, Corte, Logo, Code128, QrTipo, QrErro, QrLargura, QrCode,
};

// For a tag with content, LerTag builds the closing tag from nome, so nome must have the form of a
// plain opening tag.
struct TDefinicaoTag {
  const char* nome;
  TTag tag;
  bool comConteudo;  // "<x>...</x>": the text up to the closing tag is its argument
};

// Names must be in lower case, since LerTag lowers the text before comparing. The whole name up to
// the closing bracket is compared, so the order of entries does not matter and a short name cannot
// match the start of a longer one.
const TDefinicaoTag kTags[] = {
    {"</zera>", TTag::Zera, false},
    {"</ae>", TTag::AlinharEsquerda, false},
    {"</ce>", TTag::AlinharCentro, false},
    {"</ad>", TTag::AlinharDireita, false},
    {"<ae>", TTag::BlocoEsquerda, false},
    {"<ce>", TTag::BlocoCentro, false},
    {"<ad>", TTag::BlocoDireita, false},
    {"<e>", TTag::Expandido, false},
    {"</e>", TTag::FimExpandido, false},
    {"<a>", TTag::Alto, false},
    {"</a>", TTag::FimAlto, false},
    {"<n>", TTag::Negrito, false},
    {"</n>", TTag::FimNegrito, false},
    {"<c>", TTag::Condensado, false},
    {"</c>", TTag::FimCondensado, false},
    {"<in>", TTag::Invertido, false},
    {"</in>", TTag::FimInvertido, false},
    {"</fn>", TTag::FonteNormal, false},
    {"</fb>", TTag::FonteB, false},
    {"</linha_simples>", TTag::LinhaSimples, false},
    {"</linha_dupla>", TTag::LinhaDupla, false},
    {"</lf>", TTag::AvancoLinha, false},
    {"</pular_linhas>", TTag::PularLinhas, false},
    {"</corte_total>", TTag::CorteTotal, false},
    {"</corte>", TTag::Corte, false},
    {"</logo>", TTag::Logo, false},
    {"<code128>", TTag::Code128, true},
    {"<qrcode_tipo>", TTag::QrTipo, true},
    {"<qrcode_error>", TTag::QrErro, true},
    {"<qrcode_largura>", TTag::QrLargura, true},
    {"<qrcode>", TTag::QrCode, true},
};

// How far LerTag looks for the closing bracket, counted from the opening one. It must be at least
// the longest name in kTags (16 characters now), and it keeps a stray "<" from pairing with a
// distant ">".
const size_t kMaiorTag = 20;

std::string Minusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Only the text is lowered, so procurado must already be in lower case. Returns npos when nothing
// is found from position de on.
size_t AcharSemCaixa(const std::string& texto, const std::string& procurado, size_t de) {
  if (procurado.size() > texto.size()) return std::string::npos;
  for (size_t i = de; i + procurado.size() <= texto.size(); ++i) {
    size_t k = 0;
    while (k < procurado.size() &&
           std::tolower(static_cast<unsigned char>(texto[i + k])) == static_cast<unsigned char>(procurado[k]))
      ++k;
    if (k == procurado.size()) return i;
  }
  return std::string::npos;
}

std::string Aparar(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// On false, valor keeps its old value, so a malformed tag argument changes nothing. The limit of 6
// characters, sign included, keeps std::stoi from overflowing.
bool LerInteiro(const std::string& s, int& valor) {
  std::string t = Aparar(s);
  if (t.empty() || t.size() > 6) return false;
  size_t i = (t[0] == '-') ? 1 : 0;
  if (i == t.size() || t.find_first_not_of("0123456789", i) != std::string::npos) return false;
  valor = std::stoi(t);
  return true;
}

int Byte(int v) { return std::clamp(v, 0, 255); }

// Each value is cut to its low 8 bits, so callers must clamp or split larger numbers first.
std::string Cmd(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// A readable form of the bytes sent, for the printer's log.
std::string Escapar(std::string_view dados) {
  static const char* hex = "0123456789ABCDEF";
  std::string s;
  for (unsigned char c : dados) {
    switch (c) {
      case 0x1B: s += "<ESC>"; break;
      case 0x1D: s += "<GS>"; break;
      case 0x1C: s += "<FS>"; break;
      case 0x0A: s += "<LF>"; break;
      case 0x0D: s += "<CR>"; break;
      // Doubled so that a backslash in the data cannot be mistaken for the start of a hex escape:
      // byte 0xE7 is logged as \xE7.
      case '\\': s += "\\\\"; break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          s += static_cast<char>(c);
        } else {
          s += "\\x";
          s += hex[c >> 4];
          s += hex[c & 15];
        }
    }
  }
  return s;
}

std::string Carimbo() {
  TPartesData p = DecodeDateTime(Now());
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d.%03d", p.dia, p.mes, p.ano, p.hora, p.minuto,
                p.segundo, p.milissegundo);
  return buf;
}

}  // namespace

// What the printer has been told, and what the tags ask for, across the
// jobs of one activation.
struct TPosPrinter::TEstado {
  // Condensed and font B are kept as separate flags although both select the same small font.
  // Ending condensed while font B is on therefore leaves Pequena() true, and no font command is
  // sent.
  struct TEstilo {
    bool negrito = false, largo = false, alto = false, condensado = false, fonteB = false, invertido = false;
    bool Pequena() const { return condensado || fonteB; }
  };

  // Refers to the owning printer, so changed settings are seen by the next job, except the QR
  // values, which Zerar copies.
  const TPosPrinter& cfg;
  TModo modo = TModo::EscPos;
  // pedido is what the tags ask for, enviado what the printer was last told; AplicarEstilo sends
  // the difference.
  TEstilo enviado, pedido;
  int alinhamentoEnviado = 0;
  int alinhamento = 0;  // of the switch tags
  int bloco = -1;       // alignment of an open block
  // Set when a block closes in the middle of a line: the next line break then brings back
  // alinhamento.
  bool restaurar = false;
  // False while the printer holds an unfinished line. It is carried from one job to the next, and
  // text still in pendente is not yet counted.
  bool inicioLinha = true;
  int qrTipo = 2, qrLargura = 4, qrErro = 0;

  std::string saida;
  std::vector<size_t> fimDeLinha;  // positions in saida just after each line break
  std::string pendente;            // text not yet converted

  explicit TEstado(const TPosPrinter& c) : cfg(c) { Zerar(); }

  // Sends nothing: it only records the state the printer has after ESC @, so it belongs with that
  // command. Text and output already gathered are left alone.
  void Zerar() {
    enviado = pedido = TEstilo{};
    alinhamentoEnviado = alinhamento = 0;
    bloco = -1;
    restaurar = false;
    inicioLinha = true;
    qrTipo = std::clamp(cfg.ConfigQRCode.Tipo, 1, 2);
    qrLargura = std::clamp(cfg.ConfigQRCode.LarguraModulo, 1, 16);
    qrErro = std::clamp(cfg.ConfigQRCode.ErrorLevel, 0, 3);
  }

  // With 48 normal columns the small font gives 64, and expanded small text 32. Outside EscPos
  // mode no style reaches the printer, so the normal width holds. The minimum of 1 covers zero or
  // negative settings.
  int Largura() const {
    int colunas = (modo == TModo::EscPos && pedido.Pequena()) ? cfg.ColunasFonteCondensada() : cfg.ColunasFonteNormal;
    if (modo == TModo::EscPos && pedido.largo) colunas /= 2;
    return std::max(colunas, 1);
  }

  // --------------------------------------------------------------- output
  void Descarregar() {
    // Returning early keeps inicioLinha unchanged when there is no text to add.
    if (pendente.empty()) return;
    saida += ConverterParaPagina(pendente, PaginaPorIndice(cfg.PaginaDeCodigo));
    pendente.clear();
    inicioLinha = false;
  }

  void Texto(const std::string& s) {
    // Control bytes in a text would reach the printer as commands (a
    // product name could open the drawer or cut the paper).
    for (char c : s)
      if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) pendente += c;
  }

  void QuebraLinha() {
    Descarregar();
    saida += cfg.SemComandos() ? "\r\n" : "\n";
    // Recorded before the alignment is restored, so that when the job is sent in groups of lines,
    // that command travels with the line it affects.
    fimDeLinha.push_back(saida.size());
    inicioLinha = true;
    if (restaurar) {
      restaurar = false;
      Alinhar(alinhamento);
    }
  }

  // Flushing comes first because only then does inicioLinha tell whether the line holds text.
  void IniciarLinha() {
    Descarregar();
    if (!inicioLinha) QuebraLinha();
  }

  // Does not flush pendente; callers do so first, or waiting text would come out after the
  // alignment command.
  void Alinhar(int a) {
    if (alinhamentoEnviado == a) return;
    saida += Cmd({ESC, 'a', a});
    alinhamentoEnviado = a;
  }

  // Flushes first so that text read before the tag is printed in the old style.
  void AplicarEstilo() {
    Descarregar();
    if (pedido.Pequena() != enviado.Pequena()) saida += Cmd({ESC, 'M', pedido.Pequena() ? 1 : 0});
    // Width and height share one command, so a change in either sends both: double width alone is
    // 0x10, both together 0x11.
    if (pedido.largo != enviado.largo || pedido.alto != enviado.alto)
      saida += Cmd({GS, '!', (pedido.largo ? 0x10 : 0) | (pedido.alto ? 0x01 : 0)});
    if (pedido.negrito != enviado.negrito) saida += Cmd({ESC, 'E', pedido.negrito ? 1 : 0});
    if (pedido.invertido != enviado.invertido) saida += Cmd({GS, 'B', pedido.invertido ? 1 : 0});
    enviado = pedido;
  }

  void Linha(char c) {
    IniciarLinha();
    saida.append(static_cast<size_t>(Largura()), c);
    // No break follows the rule itself; the next line break in the text, or the next element that
    // needs a new line, ends it.
    inicioLinha = false;
  }

  void PularLinhas() {
    // The first feed ends the current line if it holds text, so fewer blank lines than
    // LinhasEntreCupons appear in that case.
    for (int k = std::clamp(cfg.LinhasEntreCupons, 0, 255); k > 0; --k) QuebraLinha();
  }

  // ------------------------------------------------------------ commands
  std::string ComandoLogo() const {
    return Cmd({GS, '(', 'L', 6, 0, 48, 69, Byte(ByteChaveLogo(cfg.ConfigLogo.KeyCode1)),
                Byte(ByteChaveLogo(cfg.ConfigLogo.KeyCode2)),
                std::clamp(cfg.ConfigLogo.FatorX, 1, 2), std::clamp(cfg.ConfigLogo.FatorY, 1, 2)});
  }

  // Characters outside printable ASCII are skipped, and nothing at all is sent when none remain.
  void Code128(const std::string& conteudo) {
    std::string dados;
    for (char c : Aparar(conteudo)) {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) continue;
      // "{" introduces a code set selection in Code 128 data, so a literal one is sent doubled and
      // counts as two bytes.
      const size_t tamanho = (c == '{') ? 2 : 1;
      if (dados.size() + tamanho > 253) break;  // GS k takes at most 255 bytes with "{B"
      dados.append(tamanho, c);
    }
    if (dados.empty()) return;
    IniciarLinha();
    const TConfigBarras& b = cfg.ConfigBarras;
    if (b.LarguraLinha > 0) saida += Cmd({GS, 'w', std::clamp(b.LarguraLinha, 1, 6)});
    if (b.Altura > 0) saida += Cmd({GS, 'h', std::clamp(b.Altura, 1, 255)});
    saida += Cmd({GS, 'H', b.MostrarCodigo ? 2 : 0});
    // The length counts the two bytes of "{B" as well: 10 data bytes give 12, and the maximum of
    // 253 gives 255, which still fits the single length byte.
    saida += Cmd({GS, 'k', 73, static_cast<int>(dados.size()) + 2, '{', 'B'});
    saida += dados;
    // The printer ends the line after a barcode, so what follows needs no break, and a block
    // closing right after it restores the alignment at once.
    inicioLinha = true;
  }

  // Sends the settings first, then stores the data, then prints the symbol. The content goes out
  // as it stands, without conversion to the code page.
  void QrCode(const std::string& conteudo) {
    std::string dados = Aparar(conteudo);
    if (dados.size() > 7089) dados.resize(7089);  // the largest QR code
    if (dados.empty()) return;
    IniciarLinha();
    // The length covers the three bytes 49, 80, 48 before the data and is sent low byte first: 300
    // bytes give 303, sent as 47 and 1.
    const int n = static_cast<int>(dados.size()) + 3;
    saida += Cmd({GS, '(', 'k', 4, 0, 49, 65, 48 + qrTipo, 0});
    saida += Cmd({GS, '(', 'k', 3, 0, 49, 67, qrLargura});
    saida += Cmd({GS, '(', 'k', 3, 0, 49, 69, 48 + qrErro});
    saida += Cmd({GS, '(', 'k', n & 0xFF, n >> 8, 49, 80, 48});
    saida += dados;
    saida += Cmd({GS, '(', 'k', 3, 0, 49, 81, 48});
    inicioLinha = true;
  }

  // ---------------------------------------------------------------- tags
  void Tag(TTag t, const std::string& conteudo) {
    // Markup vanishes here, but the content of a barcode or QR code stays readable as text.
    if (modo == TModo::SemTags) {
      if (t == TTag::Code128 || t == TTag::QrCode) Texto(Aparar(conteudo));
      return;
    }
    if (modo == TModo::Texto) {
      switch (t) {
        case TTag::LinhaSimples: Linha('-'); break;
        case TTag::LinhaDupla: Linha('='); break;
        case TTag::AvancoLinha: QuebraLinha(); break;
        case TTag::PularLinhas: PularLinhas(); break;
        case TTag::Code128:
        case TTag::QrCode: Texto(Aparar(conteudo)); break;
        default: break;
      }
      return;
    }
    int valor = 0;
    switch (t) {
      case TTag::Zera:
        // Ends the current line before the reset; the state is cleared only afterwards, since the
        // break may still need the old alignment.
        IniciarLinha();
        saida += cfg.ComandosIniciais();
        Zerar();
        break;
      case TTag::AlinharEsquerda:
      case TTag::AlinharCentro:
      case TTag::AlinharDireita: {
        const int a = static_cast<int>(t) - static_cast<int>(TTag::AlinharEsquerda);
        Descarregar();
        // A block's closing tag is spelled like the tag that switches alignment, so the open block
        // decides which is meant. With left in force, a centred block sends ESC a 1 when it opens;
        // closing after text only sets restaurar, and the next break sends ESC a 0.
        if (bloco == a) {
          // The block's own line keeps its alignment; the next one gets back
          // the alignment in force.
          bloco = -1;
          if (inicioLinha)
            Alinhar(alinhamento);
          else
            restaurar = alinhamentoEnviado != alinhamento;
        } else {
          // No block of this alignment is open, so the tag changes the alignment in force, and a
          // pending restore is dropped.
          alinhamento = a;
          restaurar = false;
          Alinhar(a);
        }
        break;
      }
      case TTag::BlocoEsquerda:
      case TTag::BlocoCentro:
      case TTag::BlocoDireita:
        Descarregar();
        bloco = static_cast<int>(t) - static_cast<int>(TTag::BlocoEsquerda);
        restaurar = false;
        Alinhar(bloco);
        break;
      case TTag::Expandido: pedido.largo = true; AplicarEstilo(); break;
      case TTag::FimExpandido: pedido.largo = false; AplicarEstilo(); break;
      case TTag::Alto: pedido.alto = true; AplicarEstilo(); break;
      case TTag::FimAlto: pedido.alto = false; AplicarEstilo(); break;
      case TTag::Negrito: pedido.negrito = true; AplicarEstilo(); break;
      case TTag::FimNegrito: pedido.negrito = false; AplicarEstilo(); break;
      case TTag::Condensado: pedido.condensado = true; AplicarEstilo(); break;
      case TTag::FimCondensado: pedido.condensado = false; AplicarEstilo(); break;
      case TTag::Invertido: pedido.invertido = true; AplicarEstilo(); break;
      case TTag::FimInvertido: pedido.invertido = false; AplicarEstilo(); break;
      // Replacing the whole style also clears both small-font flags, which ending condensed alone
      // cannot do.
      case TTag::FonteNormal: pedido = TEstilo{}; AplicarEstilo(); break;
      case TTag::FonteB: pedido.fonteB = true; AplicarEstilo(); break;
      case TTag::LinhaSimples: Linha('-'); break;
      case TTag::LinhaDupla: Linha('='); break;
      case TTag::AvancoLinha: QuebraLinha(); break;
      case TTag::PularLinhas: PularLinhas(); break;
      case TTag::CorteTotal:
      case TTag::Corte:
        if (!cfg.CortaPapel) break;
        IniciarLinha();
        // Function B: feed up to the cutter, then cut.
        saida += Cmd({GS, 'V', t == TTag::CorteTotal ? 65 : 66, 0});
        break;
      case TTag::Logo:
        IniciarLinha();
        saida += ComandoLogo();
        break;
      case TTag::Code128: Code128(conteudo); break;
      case TTag::QrTipo:
        if (LerInteiro(conteudo, valor)) qrTipo = std::clamp(valor, 1, 2);
        break;
      case TTag::QrErro:
        if (LerInteiro(conteudo, valor)) qrErro = std::clamp(valor, 0, 3);
        break;
      case TTag::QrLargura:
        if (LerInteiro(conteudo, valor)) qrLargura = std::clamp(valor, 1, 16);
        break;
      case TTag::QrCode: QrCode(conteudo); break;
    }
  }

  // Reads a known tag at texto[i] ('<'); advances i past it (and past its
  // argument and closing tag). False when no known tag starts there.
  bool LerTag(const std::string& texto, size_t& i) {
    // The search covers only the window of kMaiorTag characters, so in "5 < 6" no bracket is found
    // and Traduzir prints the "<" as text.
    const size_t fim = std::string_view(texto).substr(0, i + kMaiorTag).find('>', i + 1);
    if (fim == std::string::npos) return false;
    const std::string nome = Minusculas(texto.substr(i, fim - i + 1));
    for (const TDefinicaoTag& d : kTags) {
      if (nome != d.nome) continue;
      std::string conteudo;
      // i moves only once the name is known; on false the caller still stands at the "<".
      i = fim + 1;
      if (d.comConteudo) {
        const std::string fecho = "</" + nome.substr(1);
        size_t f = AcharSemCaixa(texto, fecho, i);
        // Without a closing tag, the rest of the text becomes the argument; the std::min below
        // then keeps i within the text.
        if (f == std::string::npos) f = texto.size();
        conteudo = texto.substr(i, f - i);
        i = std::min(texto.size(), f + fecho.size());
      }
      Tag(d.tag, conteudo);
      return true;
    }
    return false;
  }

  void Traduzir(const std::string& texto) {
    size_t i = 0;
    while (i < texto.size()) {
      const char c = texto[i];
      if (c == '\n') {
        QuebraLinha();
        ++i;
      } else if (c == '\r') {
        // Dropping CR makes CR LF a single break; a CR on its own leaves no trace.
        ++i;
      } else if (c == '<' && modo != TModo::Literal && LerTag(texto, i)) {
        // handled
      } else {
        // Starting one past i guarantees progress: a "<" that opens no known tag is taken as text
        // along with what follows it.
        size_t j = i + 1;
        while (j < texto.size() && texto[j] != '<' && texto[j] != '\n' && texto[j] != '\r') ++j;
        Texto(texto.substr(i, j - i));
        i = j;
      }
    }
    // Nothing may stay in pendente between jobs. No line break is added, so the next job can
    // continue this line.
    Descarregar();
  }
};

int ByteChaveLogo(int codigo) {
  // 0 gives 48 and 3 gives 51, while 10 to 31 fall through to -1.
  if (codigo >= 0 && codigo <= 9) return '0' + codigo;
  if (codigo >= 32 && codigo <= 126) return codigo;
  return -1;
}

// TEstado reads ConfigQRCode while being built, which works because estado_ is declared after the
// settings and so is initialised after them.
TPosPrinter::TPosPrinter() : estado_(std::make_unique<TEstado>(*this)) {}

TPosPrinter::~TPosPrinter() {
  // An exception leaving a destructor would end the program.
  try {
    Desativar();
  } catch (...) {
  }
}

// Multiplies before dividing so that little is lost to rounding: 42 gives 168 / 3 = 56, and 40
// gives 53.
int TPosPrinter::ColunasFonteCondensada() const { return std::max(ColunasFonteNormal, 1) * 4 / 3; }

bool TPosPrinter::Ativo() const { return porta_ != nullptr; }

// The reset must come first, since it would undo a code page or line spacing selected before it.
std::string TPosPrinter::ComandosIniciais() const {
  std::string s = Cmd({ESC, '@'});
  const TPaginaCodigo pagina = PaginaPorIndice(PaginaDeCodigo);
  if (pagina == TPaginaCodigo::pcUTF8)
    s += Cmd({FS, '(', 'C', 2, 0, 48, 2});
  else if (int n = NumeroEscPosPagina(pagina); n >= 0)
    s += Cmd({ESC, 't', n});
  if (EspacoEntreLinhas > 0) s += Cmd({ESC, '3', std::clamp(EspacoEntreLinhas, 1, 255)});
  return s;
}

void TPosPrinter::Registrar(const std::string& texto) {
  // The file is opened anew for each entry, and a failure to open it is ignored.
  if (ArqLOG.empty()) return;
  // The log must never stop a printout.
  std::ofstream f(ArqLOG, std::ios::app | std::ios::binary);
  if (f) f << Carimbo() << ' ' << texto << '\n';
}

void TPosPrinter::Enviar(const std::string& dados) {
  if (!porta_) throw EPosPrinter("A impressora não está ativa");
  if (dados.empty()) return;
  // Logged before sending, so the log also shows the data of a send that failed.
  if (!ArqLOG.empty()) {
    // One log line per printed line.
    size_t inicio = 0;
    while (inicio < dados.size()) {
      size_t fim = dados.find('\n', inicio);
      fim = (fim == std::string::npos) ? dados.size() : fim + 1;
      Registrar("TX: " + Escapar(std::string_view(dados).substr(inicio, fim - inicio)));
      inicio = fim;
    }
  }
  try {
    porta_->Enviar(dados);
  } catch (const EPosPrinter& e) {
    Registrar(std::string("Erro: ") + e.what());
    throw;
  }
}

void TPosPrinter::Ativar() {
  // An active printer keeps its port and state; changed port settings take effect only after
  // Desativar.
  if (porta_) return;
  if (Modelo < 0 || Modelo > kUltimoModelo)
    throw EPosPrinter("Modelo de impressora inválido: " + std::to_string(Modelo));
  Registrar("Ativar: porta " + Porta);
  try {
    porta_ = TPortaImpressora::Abrir(Porta, TempoLimiteMs);
  } catch (const EPosPrinter& e) {
    Registrar(std::string("Erro: ") + e.what());
    throw;
  }
  // A new state matches the reset printer and picks up the current QR settings. Model 0 gets one
  // too, although nothing is sent to it.
  estado_ = std::make_unique<TEstado>(*this);
  if (SemComandos()) return;
  try {
    Enviar(ComandosIniciais());
  } catch (...) {
    // Without this, Ativo() would report true after a failed activation.
    porta_.reset();
    throw;
  }
}

void TPosPrinter::Desativar() {
  if (!porta_) return;
  // Taking the port out first leaves the printer inactive even when Fechar raises, and makes a
  // second call return at once.
  std::unique_ptr<TPortaImpressora> porta = std::move(porta_);
  Registrar("Desativar");
  try {
    porta->Fechar();
  } catch (const EPosPrinter& e) {
    Registrar(std::string("Erro: ") + e.what());
    throw;
  }
}

void TPosPrinter::ImprimirLogo() {
  if (!porta_) throw EPosPrinter("A impressora não está ativa");
  if (SemComandos()) return;
  TEstado& e = *estado_;
  e.modo = TModo::EscPos;
  e.saida.clear();
  // Ends a line that an earlier Imprimir left open, so the logo starts on its own line.
  e.IniciarLinha();
  e.saida += e.ComandoLogo();
  Enviar(e.saida);
  e.saida.clear();
}

void TPosPrinter::Imprimir(const std::string& texto) {
  if (!porta_) throw EPosPrinter("A impressora não está ativa");
  TEstado& e = *estado_;
  if (IgnorarTags)
    e.modo = TModo::SemTags;
  else if (!TraduzirTags)
    e.modo = TModo::Literal;
  else
    e.modo = SemComandos() ? TModo::Texto : TModo::EscPos;
  e.saida.clear();
  e.fimDeLinha.clear();
  e.Traduzir(texto);
  std::string saida = std::move(e.saida);
  // A moved-from string has an unspecified value, so it is emptied explicitly.
  e.saida.clear();

  if (LinhasBuffer <= 0) {
    Enviar(saida);
    return;
  }
  size_t inicio = 0;
  // Cuts only at recorded line breaks, since a byte equal to LF may also occur inside command
  // data. With LinhasBuffer 3 and 7 breaks, the cuts fall after breaks 3 and 6, and the rest goes
  // out below.
  for (size_t k = static_cast<size_t>(LinhasBuffer) - 1; k < e.fimDeLinha.size(); k += LinhasBuffer) {
    Enviar(saida.substr(inicio, e.fimDeLinha[k] - inicio));
    inicio = e.fimDeLinha[k];
  }
  // The rest may be empty, in which case Enviar does nothing.
  Enviar(saida.substr(inicio));
}

// The key codes, the file and the picture size are all checked before the first byte is sent, so a
// refused picture leaves the stored logo untouched.
void TPosPrinter::GravarLogo(const std::string& arquivoBmp) {
  if (!porta_) throw EPosPrinter("A impressora não está ativa");
  if (SemComandos()) return;
  // Logs the message and returns the exception, which the caller must throw.
  auto falha = [&](const std::string& motivo) {
    const std::string msg = "Não foi possível gravar o logotipo na impressora: " + arquivoBmp + " (" + motivo + ")";
    Registrar("Erro: " + msg);
    return EPosPrinter(msg);
  };
  const int kc1 = ByteChaveLogo(ConfigLogo.KeyCode1), kc2 = ByteChaveLogo(ConfigLogo.KeyCode2);
  if (kc1 < 0 || kc2 < 0) throw falha("códigos de chave KC1 e KC2 devem estar entre 0 e 9 ou entre 32 e 126");
  TBitmapMono img;
  try {
    img = LerArquivoBmpMonocromatico(arquivoBmp);
  } catch (const EBitmap& e) {
    throw falha(e.what());
  }
  if (img.Largura > kLogoLarguraMaxima || img.Altura > kLogoAlturaMaxima)
    throw falha("imagem de " + std::to_string(img.Largura) + "x" + std::to_string(img.Altura) +
                " pontos; o máximo é " + std::to_string(kLogoLarguraMaxima) + "x" +
                std::to_string(kLogoAlturaMaxima));

  // Raster rows from the top, 8 dots a byte, the leftmost in the high bit.
  const int bytesLinha = (img.Largura + 7) / 8;
  // Starts as all zero bits, meaning white. Widths are rounded up to whole bytes: 203 dots take 26
  // bytes, with the last 5 bits unused. Dot x = 10 sets 0x20 in the second byte of its row.
  std::string raster(static_cast<size_t>(bytesLinha) * img.Altura, '\0');
  for (int y = 0; y < img.Altura; ++y)
    for (int x = 0; x < img.Largura; ++x)
      if (img.Preto(x, y)) raster[static_cast<size_t>(y) * bytesLinha + x / 8] |= static_cast<char>(0x80 >> (x % 8));

  // Delete what the key codes hold, then define the picture (one colour).
  std::string cmd = Cmd({GS, '(', 'L', 4, 0, 48, 66, kc1, kc2});
  const std::string parametros = Cmd({48, 67, 48, kc1, kc2, 1, img.Largura & 0xFF, img.Largura >> 8,
                                      img.Altura & 0xFF, img.Altura >> 8, 49});
  // The length counts the 11 parameter bytes plus the raster. A 576 by 200 picture gives 11 +
  // 14400 = 14411, sent as 75 and 56; above 65535 the form with a four-byte length is needed.
  const size_t n = parametros.size() + raster.size();
  if (n <= 0xFFFF) {
    cmd += Cmd({GS, '(', 'L', static_cast<int>(n & 0xFF), static_cast<int>(n >> 8)});
  } else {
    cmd += Cmd({GS, '8', 'L', static_cast<int>(n & 0xFF), static_cast<int>((n >> 8) & 0xFF),
                static_cast<int>((n >> 16) & 0xFF), static_cast<int>(n >> 24)});
  }
  cmd += parametros;
  cmd += raster;
  Enviar(cmd);
}
