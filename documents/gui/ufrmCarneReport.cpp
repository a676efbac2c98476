#include "ufrmCarneReport.h"

#include "gui.logo.empresa.h"

namespace {

constexpr double kMargem = 8;
constexpr double kLargura = 210 - 2 * kMargem, kAltura = 297 - 2 * kMargem;
constexpr double kAlturaCupom = kAltura / 4;
constexpr double kCanhoto = 50;  // the stub's width

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A box with its caption at the top and the value under it.
void Caixa(TCanvasBanda& c, double x, double y, double largura, double altura, const char* rotulo,
           const std::string& valor, int alinhamento = Qt::AlignLeft) {
  c.Retangulo(x, y, largura, altura, 0.15);
  c.Fonte(TRelatorioBandas::FonteArial(6));
  c.Texto(x + 0.8, y + 0.3, largura - 1.6, 2.8, QString::fromUtf8(rotulo));
  c.Fonte(TRelatorioBandas::FonteArial(8.5, true));
  c.Texto(x + 0.8, y + 3, largura - 1.6, altura - 3.3, Q(valor), alinhamento | Qt::AlignVCenter);
}

void Canhoto(TCanvasBanda& c, const TParcelaImpressa& p, const QImage& logo) {
  c.Imagem(1, 2, kCanhoto - 4, 12, logo);
  double y = 16;
  const std::pair<const char*, std::string> caixas[] = {
      {"Parcela", p.parcela}, {"Vencimento", p.vencimento}, {"Documento", p.documento},
      {"Valor Documento", p.valor}, {"Data Pagamento", ""}};
  for (const auto& [rotulo, valor] : caixas) {
    Caixa(c, 0, y, kCanhoto - 2, 9, rotulo, valor);
    y += 9.5;
  }
}

void Cupom(TCanvasBanda& c, const TParcelaImpressa& p, const QImage& logo) {
  const double x = kCanhoto + 4, largura = c.Largura() - x;
  c.Imagem(x, 2, 32, 12, logo);
  c.Fonte(TRelatorioBandas::FonteArial(9, true));
  c.Texto(x + 35, 2, largura - 35, 4.5, Q(p.cedente[0]));
  c.Fonte(TRelatorioBandas::FonteArial(7.5));
  c.Texto(x + 35, 6.5, largura - 35, 3.8, Q(p.cedente[1]));
  c.Texto(x + 35, 10.3, largura - 35, 3.8, Q(p.cedente[2]));
  const double y = 16, l = largura / 6;
  Caixa(c, x, y, l, 9, "Parcela", p.parcela);
  Caixa(c, x + l, y, l, 9, "Vencimento", p.vencimento);
  Caixa(c, x + 2 * l, y, l, 9, "Documento", p.documento);
  Caixa(c, x + 3 * l, y, l * 0.6, 9, "Espécie", "R$");
  Caixa(c, x + 3.6 * l, y, l * 1.2, 9, "Valor Documento", p.valor, Qt::AlignRight);
  Caixa(c, x + 4.8 * l, y, l * 1.2, 9, "Data Processamento", p.dataEmissao);
  Caixa(c, x, y + 9, l * 4.2, 17, "Observação Geral", "");
  Caixa(c, x + 4.2 * l, y + 9, l * 1.8, 17, "Data Pagamento", "");
  c.Retangulo(x, y + 26, largura, 16, 0.15);
  c.Fonte(TRelatorioBandas::FonteArial(6));
  c.Texto(x + 0.8, y + 26.3, 30, 2.8, QStringLiteral("Sacado"));
  c.Fonte(TRelatorioBandas::FonteArial(8));
  for (size_t i = 0; i < p.sacado.size(); ++i) c.Texto(x + 0.8, y + 29.5 + 4 * i, largura - 1.6, 4, Q(p.sacado[i]));
}

TBanda CupomComCanhoto(const TParcelaImpressa& p, const QImage& logo) {
  TBanda b;
  b.altura = kAlturaCupom;
  b.desenhar = [p, logo](TCanvasBanda& c) {
    Canhoto(c, p, logo);
    c.Linha(kCanhoto + 1, 1, kCanhoto + 1, c.Altura() - 2, 0.2, true);
    Cupom(c, p, logo);
    c.Linha(0, c.Altura() - 0.5, c.Largura(), c.Altura() - 0.5, 0.2, true);
  };
  return b;
}

}  // namespace

TTrabalhoPagina TfrmCarneReport::Trabalho() { return TrabalhoA4("Carne", kMargem, true); }

TRelatorioBandas TfrmCarneReport::Montar(const std::vector<TParcelaImpressa>& parcelas, const QImage& logo) {
  TRelatorioBandas r(QSizeF(kLargura, kAltura));
  TGrupoBandas g;
  for (const TParcelaImpressa& p : parcelas) g.detalhes.push_back(CupomComCanhoto(p, logo));
  r.Incluir(g);
  return r;
}

bool TfrmCarneReport::Visualizar(TJsonObject dados) {
  logo_ = CarregarLogoEmpresa();
  dados_ = dados;
  return ImprimirRelatorioBandas(Trabalho(), Montar(MontarParcelasImpressas(dados_), logo_), "o carnê");
}
