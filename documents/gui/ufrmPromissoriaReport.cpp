#include "ufrmPromissoriaReport.h"

#include "gui.logo.empresa.h"

namespace {

constexpr double kMargem = 8;
constexpr double kLargura = 210 - 2 * kMargem, kAltura = 297 - 2 * kMargem;
constexpr double kAlturaNota = kAltura / 4;
constexpr double kLinha = 5;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The guarantor's column, left blank for the hand: captions read upwards.
void ColunaAvalista(TCanvasBanda& c, double altura) {
  const char* rotulos[] = {"AVALISTA", "NOME", "CPF / CNPJ :", "ENDEREÇO :"};
  c.Fonte(TRelatorioBandas::FonteArial(7, true));
  double x = 0;
  for (const char* r : rotulos) {
    c.TextoVertical(x, 2, 4, altura - 4, QString::fromUtf8(r));
    x += 6;
    c.Linha(x - 1, 2, x - 1, altura - 4, 0.15);
  }
}

// A caption followed by its value on the same line; a value of more than
// one line (the amount in words) flows on under it.
double Campo(TCanvasBanda& c, double x, double y, double largura, const char* rotulo, const std::string& valor,
             int linhas = 1) {
  c.Fonte(TRelatorioBandas::FonteArial(8));
  QString r = QString::fromUtf8(rotulo);
  double larguraRotulo = c.LarguraTexto(r) + 1.5;
  c.Texto(x, y, larguraRotulo, kLinha, r);
  // A one-line value too long for its room (a store's long legal name as the
  // payee) is set smaller rather than cut: a note must name it whole.
  const double sobra = largura - larguraRotulo;
  int pontos = 9;
  c.Fonte(TRelatorioBandas::FonteArial(pontos, true));
  while (linhas == 1 && pontos > 5 && c.LarguraTexto(Q(valor)) > sobra)
    c.Fonte(TRelatorioBandas::FonteArial(--pontos, true));
  int alinhamento = linhas > 1 ? Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap : Qt::AlignLeft | Qt::AlignVCenter;
  c.Texto(x + larguraRotulo, y + (linhas > 1 ? 0.8 : 0), sobra, kLinha * linhas, Q(valor),
          alinhamento);
  return y + kLinha * linhas;
}

TBanda Nota(const TParcelaImpressa& p, const QImage& logo) {
  TBanda b;
  b.altura = kAlturaNota;
  b.desenhar = [p, logo](TCanvasBanda& c) {
    const double altura = c.Altura();
    ColunaAvalista(c, altura);
    c.Linha(25, 2, 25, altura - 4, 0.3);
    const double x = 28, largura = c.Largura() - x;
    c.Imagem(x, 2, 32, 13, logo);
    Campo(c, x + 36, 3, 80, "N:", p.numero);
    c.Retangulo(x + largura - 52, 2, 52, 8);
    Campo(c, x + largura - 50, 3.5, 48, "R$:", p.valor);
    double y = 16;
    y = Campo(c, x, y, largura, "Ao(s)", p.vencimentoExtenso);
    y = Campo(c, x, y, largura, "Pagarei por esta unica via de NOTA PROMISSÓRIA  a", p.credor);
    y = Campo(c, x, y, largura, "ou á sua ordem, a quantia de ", p.valorExtenso, 2);
    y = Campo(c, x, y, largura, "em moeda corrente deste pais, pagágel em ", p.pagavelEm);
    y = Campo(c, x, y, largura, "EMITENTE:", p.emitente);
    y = Campo(c, x, y, largura, "Endereço", p.enderecoEmitente);
    Campo(c, x, y, largura / 2, "Cidade:", p.cidadeEmitente);
    Campo(c, x + largura / 2, y, largura / 2, "Data Emissão", p.dataEmissao);
    c.Linha(x + largura - 70, altura - 6, x + largura, altura - 6);
    c.Fonte(TRelatorioBandas::FonteArial(7));
    c.Texto(x + largura - 70, altura - 5.8, 70, 3.5, QStringLiteral("Assinatura"), Qt::AlignHCenter | Qt::AlignTop);
    c.Linha(0, altura - 0.5, c.Largura(), altura - 0.5, 0.2, true);  // the rule to cut along
  };
  return b;
}

}  // namespace

TTrabalhoPagina TfrmPromissoriaReport::Trabalho() { return TrabalhoA4("Promissoria", kMargem, true); }

TRelatorioBandas TfrmPromissoriaReport::Montar(const std::vector<TParcelaImpressa>& parcelas, const QImage& logo) {
  TRelatorioBandas r(QSizeF(kLargura, kAltura));
  TGrupoBandas g;
  for (const TParcelaImpressa& p : parcelas) g.detalhes.push_back(Nota(p, logo));
  r.Incluir(g);
  return r;
}

bool TfrmPromissoriaReport::Visualizar(TJsonObject dados) {
  logo_ = CarregarLogoEmpresa();
  dados_ = dados;
  return ImprimirRelatorioBandas(Trabalho(), Montar(MontarParcelasImpressas(dados_), logo_), "as promissórias");
}
