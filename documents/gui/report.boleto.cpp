/*
 * Turns the server's answer about receivables into printed boleto pages. ImprimirBoleto waits for
 * the server and passes the reply to GerarBoletos, which builds the whole pack before opening a
 * print job and then gives ImprimirPaginas a callback that runs DesenharBoletos. That function
 * picks the layout, single page or booklet, and the part functions below it draw through one
 * TFolha, which converts millimetres to device pixels. The parts share the painter's pen, brush
 * and font, so a helper that leaves an unusual pen or brush behind would spoil the next one.
 * Positions are fixed numbers, so a part that grows must be checked against its neighbours.
 */
#include "report.boleto.h"

#include <QFileInfo>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

#include "dialogos.h"
#include "funcoes.h"
#include "gui.saida.pagina.h"
#include "model.relatorios.servidor.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Equals 210 mm less the two 10 mm margins set in GerarBoletos; change them together or the
// right-hand column leaves the printable area.
const double kLargura = 190;   // mm between the side margins of A4
const double kRotulo = 5;      // point size of the field captions
const double kValor = 8;       // and of their contents

// Draws in millimetres from the top-left margin of the page.
class TFolha {
 public:
  // One scale serves both axes, taken from the horizontal resolution: at 300 dpi a millimetre is
  // 300 / 25.4 = 11.8 pixels. The device must therefore have the same resolution vertically for
  // heights to come out true.
  TFolha(QPainter& p, QPagedPaintDevice& d) : p_(p), mm_(d.logicalDpiX() / 25.4) {}

  double Px(double mm) const { return mm * mm_; }
  QRectF R(double x, double y, double l, double a) const { return QRectF(Px(x), Px(y), Px(l), Px(a)); }

  void Fonte(double pontos, bool negrito = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    p_.setFont(f);
  }

  // Text takes the colour of the painter's current pen, so a caller must not leave Qt::NoPen set
  // before coming here.
  void Texto(double x, double y, double l, double a, const std::string& t, double pontos, bool negrito = false,
             Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter) {
    Fonte(pontos, negrito);
    p_.drawText(R(x, y, l, a), static_cast<int>(alinhamento) | Qt::TextSingleLine, Q(t));
  }

  // A field of the slip: its caption small at the top, its value below.
  void Campo(double x, double y, double l, double a, const std::string& rotulo, const std::string& valor,
             bool direita = false, bool negrito = false) {
    p_.setPen(QPen(Qt::black, Px(0.2)));
    p_.drawRect(R(x, y, l, a));
    Texto(x + 0.8, y + 0.3, l - 1.6, 2.6, rotulo, kRotulo);
    // The value is placed from the bottom edge, so it stays there whatever the row height. In an 8
    // mm field it starts at 3.6 mm, below the caption that ends at 2.9; in the booklet's 6.5 mm
    // rows it starts at 2.1 and the two boxes overlap slightly.
    Texto(x + 0.8, y + a - 4.4, l - 1.6, 4.2, valor, kValor, negrito,
          (direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  }

  // Several lines of text in a box with its caption.
  void Bloco(double x, double y, double l, double a, const std::string& rotulo, const std::vector<std::string>& linhas,
             double pontos = 7) {
    p_.setPen(QPen(Qt::black, Px(0.2)));
    p_.drawRect(R(x, y, l, a));
    Texto(x + 0.8, y + 0.3, l - 1.6, 2.6, rotulo, kRotulo);
    // Line pitch in millimetres from the point size: 7 points give 3.36 mm and 6 points give 2.88.
    // With 3 mm kept for the caption, a 32 mm box holds eight lines of 7 points.
    double passo = pontos * 0.48;
    for (size_t i = 0; i < linhas.size(); ++i) Texto(x + 0.8, y + 3 + i * passo, l - 1.6, passo, linhas[i], pontos);
  }

  void Corte(double y, const std::string& legenda) {
    QPen pen(Qt::black, Px(0.2), Qt::DashLine);
    p_.setPen(pen);
    p_.drawLine(QPointF(0, Px(y)), QPointF(Px(kLargura), Px(y)));
    // Back to a solid pen, or the frames and text that follow would inherit the dashes.
    p_.setPen(QPen(Qt::black));
    if (!legenda.empty()) Texto(0, y - 3, kLargura, 2.8, legenda, kRotulo, false, Qt::AlignRight | Qt::AlignVCenter);
  }

  void CorteVertical(double x, double y, double a) {
    p_.setPen(QPen(Qt::black, Px(0.2), Qt::DashLine));
    p_.drawLine(QPointF(Px(x), Px(y)), QPointF(Px(x), Px(y + a)));
    p_.setPen(QPen(Qt::black));
  }

  // Interleaved 2 of 5: narrow 0.25 mm, wide three times it, 13 mm tall.
  void Barras(double x, double y, const std::string& digitos) {
    const double estreita = 0.25;
    double cursor = x;
    bool barra = true;
    // No outline: a pen stroke would widen each bar and narrow the gaps beside it, which upsets
    // the ratio a scanner reads.
    p_.setPen(Qt::NoPen);
    p_.setBrush(Qt::black);
    // Elements alternate bar and space, starting with a bar, and each is a multiple of the narrow
    // width. The values 1 then 3 draw a 0.25 mm bar and leave a 0.75 mm gap. The cursor advances
    // for spaces too, which keeps later bars in place.
    for (int e : ElementosI2of5(digitos)) {
      if (barra) p_.drawRect(QRectF(Px(cursor), Px(y), Px(e * estreita), Px(13)));
      cursor += e * estreita;
      barra = !barra;
    }
    // The brush must be cleared as well as the pen restored: Campo and Bloco draw their frames
    // with drawRect and would come out as solid black boxes.
    p_.setBrush(Qt::NoBrush);
    p_.setPen(QPen(Qt::black));
  }

  QPainter& Pintor() { return p_; }

 private:
  QPainter& p_;
  double mm_;
};

std::string Pagador(const TPessoaBoleto& p) { return p.nome + (p.documento.empty() ? "" : " - CPF/CNPJ: " + p.documento); }

// Three lines: name with document, street, city. Each optional piece brings its own separator, so
// an empty one leaves no stray comma or dash; numero 10 with an empty bairro ends the street line
// in ", 10".
std::vector<std::string> EnderecoPagador(const TPessoaBoleto& p) {
  return {Pagador(p), p.endereco + (p.numero.empty() ? "" : ", " + p.numero) + (p.bairro.empty() ? "" : " - " + p.bairro),
          p.cidade + (p.uf.empty() ? "" : "/" + p.uf) + (p.cep.empty() ? "" : "  CEP: " + p.cep)};
}

std::string Beneficiario(const TPacoteBoletos& b) {
  return b.cedente.nome + (b.cedente.documento.empty() ? "" : " - CNPJ: " + b.cedente.documento);
}

// Bank logo (logos/<code>.png) or its name, the bank's code, and what goes
// to the right of them (the digitable line or the part's name).
void Cabecalho(TFolha& f, const TPacoteBoletos& pacote, const TBoleto& b, double x, double y, double l,
               const std::string& direita, double pontosDireita) {
  // The booklet's slip is 136 mm wide and gets the 20 mm logo area, which leaves 99 mm for the
  // digitable line; at the full 190 mm the area is 36 and 137 mm remain.
  const double logo = l < 150 ? 20 : 36;
  QImage imagem(Q(PastaExecutavel() + "logos/" + std::to_string(pacote.banco) + ".png"));
  if (!imagem.isNull()) {
    QRectF area = f.R(x, y + 0.5, logo, 7);
    // Fits the image inside the area without distorting it: one twice as wide as tall becomes 14 ×
    // 7 mm, aligned to the left.
    QSizeF tamanho = QSizeF(imagem.size()).scaled(area.size(), Qt::KeepAspectRatio);
    f.Pintor().drawImage(QRectF(area.topLeft(), tamanho), imagem);
  } else {
    f.Texto(x, y, logo, 8, pacote.nomeBanco, 9, true);
  }
  f.Pintor().setPen(QPen(Qt::black, f.Px(0.5)));
  f.Pintor().drawLine(QPointF(f.Px(x + logo), f.Px(y + 1)), QPointF(f.Px(x + logo), f.Px(y + 8)));
  f.Pintor().drawLine(QPointF(f.Px(x + logo + 16), f.Px(y + 1)), QPointF(f.Px(x + logo + 16), f.Px(y + 8)));
  f.Texto(x + logo, y, 16, 8, b.codigo.banco, 12, true, Qt::AlignCenter);
  f.Texto(x + logo + 17, y, l - logo - 17, 8, direita, pontosDireita, true, Qt::AlignRight | Qt::AlignVCenter);
  f.Pintor().setPen(QPen(Qt::black, f.Px(0.5)));
  f.Pintor().drawLine(QPointF(f.Px(x), f.Px(y + 8)), QPointF(f.Px(x + l), f.Px(y + 8)));
}

// The bank slip (ficha de compensação), l wide from (x, y), with its bar
// code: 110 mm tall on a page of its own, 88 mm in the booklet (compacta).
void Ficha(TFolha& f, const TPacoteBoletos& pacote, const TBoleto& b, double x, double y, double l,
           bool compacta = false) {
  Cabecalho(f, pacote, b, x, y, l, b.codigo.linhaDigitavel, compacta ? 7 : 10);
  // The right column has a fixed width and the left one takes the rest. A full slip splits 190
  // into 148 + 42 mm, the booklet's 136 into 98 + 38, and the five small fields share the left
  // part equally, 29.6 or 19.6 mm each.
  const double h = compacta ? 6.5 : 8, dir = compacta ? 38 : 42, esq = l - dir;
  const int linhasInstrucao = compacta ? 3 : 4;
  const double pagador = compacta ? 12 : 13;
  double yy = y + 8.5;
  f.Campo(x, yy, esq, h, "Local de pagamento", "Pagável em qualquer banco até o vencimento");
  f.Campo(x + esq, yy, dir, h, "Vencimento", DataBoleto(b.vencimento), true, true);
  yy += h;
  f.Campo(x, yy, esq, h, "Beneficiário", Beneficiario(pacote));
  f.Campo(x + esq, yy, dir, h, "Agência / Código do Beneficiário", b.codigo.agenciaCodigo, true);
  yy += h;
  const double c = esq / 5;
  f.Campo(x, yy, c, h, "Data do documento", DataBoleto(b.dataDocumento));
  f.Campo(x + c, yy, c, h, "Nº do documento", b.documento);
  f.Campo(x + 2 * c, yy, c, h, "Espécie doc.", b.especie);
  f.Campo(x + 3 * c, yy, c, h, "Aceite", b.aceite);
  f.Campo(x + 4 * c, yy, c, h, "Data processamento", DataBoleto(b.dataProcessamento));
  f.Campo(x + esq, yy, dir, h, "Nosso número", b.codigo.nossoNumero, true);
  yy += h;
  f.Campo(x, yy, c, h, "Uso do banco", "");
  f.Campo(x + c, yy, c, h, "Carteira", b.carteira);
  f.Campo(x + 2 * c, yy, c, h, "Espécie", "R$");
  f.Campo(x + 3 * c, yy, c, h, "Quantidade", "");
  f.Campo(x + 4 * c, yy, c, h, "Valor", "");
  f.Campo(x + esq, yy, dir, h, "(=) Valor do documento", ValorBoleto(b.centavos), true, true);
  yy += h;
  f.Bloco(x, yy, esq, linhasInstrucao * h, "Instruções (texto de responsabilidade do beneficiário)", b.instrucoes,
          compacta ? 6 : 7);
  const char* direitos[] = {"(-) Desconto / Abatimento", "(+) Mora / Multa", "(=) Valor cobrado",
                            "(-) Outras deduções"};
  // Each row lists indexes into direitos, from top to bottom. The booklet has room for three
  // boxes, so it uses the first row without "Outras deduções"; the loop stops at linhasInstrucao
  // and does not reach that row's fourth entry.
  const int ordem[][4] = {{0, 1, 2, 2}, {0, 3, 1, 2}};
  for (int i = 0; i < linhasInstrucao; ++i)
    f.Campo(x + esq, yy + i * h, dir, h, direitos[ordem[compacta ? 0 : 1][i]], "", true);
  yy += linhasInstrucao * h;
  f.Bloco(x, yy, l, pagador, "Pagador", EnderecoPagador(b.pagador), compacta ? 6 : 7);
  yy += pagador;
  f.Texto(x, yy + 0.3, l, 3, "Autenticação mecânica - Ficha de Compensação", kRotulo, false,
          Qt::AlignRight | Qt::AlignVCenter);
  // From the slip's top, the bars start at 89 mm and end at 102 on a full page, or run from 69.5
  // to 82.5 in the booklet.
  f.Barras(x + 3, yy + 3.5, b.codigo.barras);
}

// The head of both receipts: bank, title, and the boleto's identity in
// three rows; returns where the rows end.
double CabecaRecibo(TFolha& f, const TPacoteBoletos& pacote, const TBoleto& b, double y, const std::string& titulo) {
  Cabecalho(f, pacote, b, 0, y, kLargura, titulo, 10);
  const double h = 8, dir = 48, esq = kLargura - dir;
  double yy = y + 8.5;
  f.Campo(0, yy, esq, h, "Beneficiário", Beneficiario(pacote));
  f.Campo(esq, yy, dir, h, "Vencimento", DataBoleto(b.vencimento), true, true);
  yy += h;
  f.Campo(0, yy, esq, h, "Pagador", Pagador(b.pagador));
  f.Campo(esq, yy, dir, h, "(=) Valor do documento", ValorBoleto(b.centavos), true, true);
  yy += h;
  const double c = esq / 3;
  f.Campo(0, yy, c, h, "Nº do documento", b.documento);
  f.Campo(c, yy, c, h, "Nosso número", b.codigo.nossoNumero);
  f.Campo(2 * c, yy, c, h, "Data do documento", DataBoleto(b.dataDocumento));
  f.Campo(esq, yy, dir, h, "Agência / Código do Beneficiário", b.codigo.agenciaCodigo, true);
  // Always y + 32.5: 8.5 for the bank header and three 8 mm rows. Both receipts place their own
  // fields from this value.
  return yy + h;
}

// The delivery receipt that the beneficiary keeps, signed by the payer.
void ReciboEntrega(TFolha& f, const TPacoteBoletos& pacote, const TBoleto& b, double y) {
  double yy = CabecaRecibo(f, pacote, b, y, "Recibo de Entrega");
  f.Texto(0, yy + 1, kLargura, 4, "Recebi(emos) o boleto com as características acima.", 7);
  f.Campo(0, yy + 6, 45, 8, "Data de recebimento", "");
  f.Campo(45, yy + 6, kLargura - 45, 8, "Assinatura do recebedor", "");
}

// The part the payer keeps once paid.
void ReciboPagador(TFolha& f, const TPacoteBoletos& pacote, const TBoleto& b, double y) {
  double yy = CabecaRecibo(f, pacote, b, y, "Recibo do Pagador");
  f.Bloco(0, yy, kLargura, 18, "Instruções", b.instrucoes);
  f.Texto(0, yy + 18.3, kLargura, 3, "Autenticação mecânica - Recibo do Pagador", kRotulo, false,
          Qt::AlignRight | Qt::AlignVCenter);
}

// The booklet's stub: what the payer keeps of each month.
void Canhoto(TFolha& f, const TPacoteBoletos& pacote, const TBoleto& b, double y, double l) {
  f.Texto(0, y, l, 8, pacote.nomeBanco + "  " + b.codigo.banco, 8, true);
  const double h = 7.5;
  double yy = y + 8.5;
  f.Campo(0, yy, l, h, "Vencimento", DataBoleto(b.vencimento), true, true);
  yy += h;
  f.Campo(0, yy, l, h, "Agência / Código do Beneficiário", b.codigo.agenciaCodigo, true);
  yy += h;
  f.Campo(0, yy, l, h, "Nosso número", b.codigo.nossoNumero, true);
  yy += h;
  f.Campo(0, yy, l, h, "Nº do documento", b.documento, true);
  yy += h;
  f.Campo(0, yy, l, h, "(=) Valor do documento", ValorBoleto(b.centavos), true, true);
  yy += h;
  f.Campo(0, yy, l, h, "(=) Valor cobrado", "", true);
  yy += h;
  f.Bloco(0, yy, l, 12, "Pagador", {b.pagador.nome, b.pagador.documento}, 6);
  f.Texto(0, yy + 12.3, l, 3, "Recibo do Pagador", kRotulo, false, Qt::AlignRight | Qt::AlignVCenter);
}

// The three parts stack with a cut line between them. The delivery receipt ends at 46.5 mm, the
// payer's at about 117 and the slip's bars at 236, inside the 277 mm that 10 mm margins leave on
// A4.
void PaginaUnica(TFolha& f, const TPacoteBoletos& pacote, const TBoleto& b) {
  ReciboEntrega(f, pacote, b, 0);
  f.Corte(60, "Corte na linha pontilhada");
  ReciboPagador(f, pacote, b, 63);
  f.Corte(130, "Corte na linha pontilhada");
  Ficha(f, pacote, b, 0, 134, kLargura);
}

}  // namespace

void DesenharBoletos(QPainter& painter, QPagedPaintDevice& dispositivo, const TPacoteBoletos& pacote) {
  TFolha f(painter, dispositivo);
  // Booklet bands are 92 mm, so three take 276 of the page's 277 mm. Across, the stub takes 50,
  // the vertical cut falls at 52 and the slip starts at 54, reaching the right margin at 190.
  const double canhoto = 50, faixa = 92;
  for (size_t i = 0; i < pacote.boletos.size(); ++i) {
    const TBoleto& b = pacote.boletos[i];
    if (!pacote.carne) {
      if (i > 0) dispositivo.newPage();
      PaginaUnica(f, pacote, b);
      continue;
    }
    const size_t naPagina = i % 3;
    // A page opens just before its first boleto, so no blank page trails the job: seven boletos
    // call newPage() twice, at indexes 3 and 6.
    if (i > 0 && naPagina == 0) dispositivo.newPage();
    const double y = naPagina * faixa;
    Canhoto(f, pacote, b, y, canhoto);
    f.CorteVertical(canhoto + 2, y, faixa - 4);
    Ficha(f, pacote, b, canhoto + 4, y, kLargura - canhoto - 4, true);
    // A horizontal cut appears only where another boleto follows on the same page; five boletos
    // get one after the first, second and fourth.
    if (naPagina < 2 && i + 1 < pacote.boletos.size()) f.Corte(y + faixa - 1.5, "");
  }
}

bool GerarBoletos(TJsonObject pedido, const std::string& nomePdf, std::string& erro) {
  TPacoteBoletos pacote;
  if (!MontarBoletos(pedido, pacote, erro)) return false;
  if (pacote.boletos.empty()) return true;
  TTrabalhoPagina trabalho;
  // Drops the folder and the last extension: "pasta/carne.01.pdf" becomes "carne.01".
  trabalho.titulo = nomePdf.empty() ? "boleto" : QFileInfo(Q(nomePdf)).completeBaseName().toStdString();
  trabalho.margensMm = QMarginsF(10, 10, 10, 10);
  trabalho.visualizar = true;
  // The callback holds pacote by reference, so it must not outlive this call. DesenharBoletos
  // keeps nothing between runs, so the preview can ask for the pages again.
  return ImprimirPaginas(
      trabalho, [&](QPainter& p, QPagedPaintDevice& d) { DesenharBoletos(p, d, pacote); }, erro);
}

bool ImprimirBoleto(const TJsonObject& dados) {
  TRespostaServidor r = AguardarServidor([dados] { return RequisitarBoleto(dados); });
  if (!r.Ok) {
    dialogos().Erro(MensagemFalhaServidor(r, kFalhaBoleto));
    return false;
  }
  std::string erro;
  // An answer without boletos also ends in true, with nothing shown to the operator.
  if (!GerarBoletos(r.Retorno, "", erro)) {
    dialogos().Erro(erro);
    return false;
  }
  return true;
}
