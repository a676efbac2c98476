/*
 * Prints the DAV on A4, as two identical copies on one sheet when the items fit in half of it, or
 * as a single longer copy otherwise. Imprimir prepares the texts, logo and footer; Montar chooses
 * between the two forms and Copia assembles the bands of one copy. The halves line up because a
 * short copy is padded with blank rows and its bands have fixed heights, so changing a height in
 * one band affects whether both copies still fit. Band closures keep their own copies of the data
 * because they run after Montar returns.
 */
#include "report.dav.espelhada.h"

#include <algorithm>

#include "gui.logo.empresa.h"
#include "talmera_pdv.sessao.h"

namespace {

constexpr double kMargem = 8;
// 194 × 281 mm. A copy with 16 rows adds up to 35.4 title, 4.4 heads, 60.8 items, 29.8 totals and
// 4.6 footer, 135 mm, so two take 270.
constexpr double kLargura = 210 - 2 * kMargem, kAltura = 297 - 2 * kMargem;
constexpr double kLinha = 3.6, kLinhaItem = 3.8;
constexpr double kAlturaTotais = 8 * kLinha + 1;

QString Q(const std::string& s) { return QString::fromStdString(s); }

struct TColuna {
  const char* cabecalho;
  double inicio, largura;
  bool direita;
};
// In millimetres, ending at 170 + 24 = 194, the full width. Neighbours mostly touch, so Celula
// insets the text by half a millimetre on each side to keep values apart.
constexpr TColuna kColunas[] = {
    {"Codigo", 0, 16, false},       {"Qtde", 16, 14, true},       {"UN", 32, 9, false},
    {"Descrição", 41, 74, false},   {"S/Desconto", 115, 20, true}, {"ALiq %", 135, 13, true},
    {"V. Unitario", 148, 22, true}, {"SubTotal", 170, 24, true},
};

void Celula(TCanvasBanda& c, const TColuna& col, const std::string& texto, double altura) {
  c.Texto(col.inicio + 0.5, 0, col.largura - 1, altura, Q(texto),
          (col.direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

TBanda Titulo(const TDadosDav& d, const QImage& logo) {
  TBanda b;
  const double quadro = 6 * kLinha + 2;
  // The framed box is 23.6 mm high; below it come the three customer lines and 1 mm of slack, 35.4
  // in total.
  b.altura = quadro + 3 * kLinha + 1;
  b.desenhar = [d, logo, quadro](TCanvasBanda& c) {
    c.Retangulo(0, 0, c.Largura(), quadro);
    c.Imagem(1, 1, 34, quadro - 2, logo);
    const double x = 38, largura = c.Largura() - x - 1;
    c.Fonte(TRelatorioBandas::FonteArial(11, true));
    c.Texto(x, 1, largura, kLinha + 1, Q(d.fantasia));
    c.Fonte(TRelatorioBandas::FonteArial(8));
    double y = 2 + kLinha;
    for (const std::string* t : {&d.enderecoEmpresa, &d.data, &d.vendedor}) {
      c.Texto(x, y, largura, kLinha, Q(*t));
      y += kLinha;
    }
    c.Texto(x, y, 40, kLinha, QStringLiteral("Unidade :"));
    c.Fonte(TRelatorioBandas::FonteArial(9, true));
    // Shares its row with "Unidade :": the label sits at the left and the number is aligned to the
    // right edge of the box.
    c.Texto(x, y, largura, kLinha, Q(d.numero), Qt::AlignRight | Qt::AlignVCenter);
    c.Fonte(TRelatorioBandas::FonteArial(8));
    y = quadro + 0.5;
    for (const std::string* t : {&d.nome, &d.endereco, &d.cidade}) {
      c.Texto(1, y, c.Largura() - 2, kLinha, Q(*t));
      y += kLinha;
    }
  };
  return b;
}

TBanda CabecalhoColunas() {
  TBanda b;
  b.altura = kLinha + 0.8;
  b.desenhar = [](TCanvasBanda& c) {
    c.Fonte(TRelatorioBandas::FonteArial(7.5, true));
    for (const TColuna& col : kColunas) Celula(c, col, col.cabecalho, kLinha);
    c.Linha(0, kLinha + 0.4, c.Largura(), kLinha + 0.4);
  };
  return b;
}

// A row of the item, or a blank row (the copies of a sheet keep their 16 rows).
TBanda Detalhe(const TItemDav* item) {
  TBanda b;
  b.altura = kLinhaItem;
  // A blank row still takes its 3.8 mm, which is what keeps the totals of both copies at the same
  // height. It has no drawing function.
  if (!item) return b;
  // Copies the item, so the pointer need only be valid while the band is being built.
  b.desenhar = [i = *item](TCanvasBanda& c) {
    c.Fonte(TRelatorioBandas::FonteArial(7.5));
    const std::string* valores[] = {&i.codigo,      &i.quantidade, &i.unidade,       &i.descricao,
                                    &i.semDesconto, &i.aliquota,   &i.valorUnitario, &i.subTotal};
    for (size_t k = 0; k < std::size(kColunas); ++k) Celula(c, kColunas[k], *valores[k], kLinhaItem);
  };
  return b;
}

TBanda Totais(const TDadosDav& d) {
  TBanda b;
  // The fixed height covers up to seven notes. From the eighth on the notes decide: eight need 3.6
  // × 9 = 32.4 mm, and the pair of copies grows by twice the difference.
  b.altura = std::max(kAlturaTotais, kLinha * static_cast<double>(d.observacoes.size() + 1));
  b.desenhar = [d](TCanvasBanda& c) {
    c.Linha(0, 0.3, c.Largura(), 0.3);
    c.Fonte(TRelatorioBandas::FonteArial(7.5));
    const double xTotais = 124, xValor = 156, largura = c.Largura() - xValor;
    for (size_t i = 0; i < d.observacoes.size(); ++i)
      c.Texto(0.5, 1 + kLinha * i, xTotais - 2, kLinha, Q(d.observacoes[i]));
    double y = 1;
    // Draws one label and value and moves y down a row, so the order of the calls is the order on
    // paper. It sets both fonts on every call, since the previous one leaves its value font
    // active.
    auto total = [&](const char* rotulo, const std::string& valor, const QFont& fonteRotulo, const QFont& fonteValor) {
      c.Fonte(fonteRotulo);
      c.Texto(xTotais, y, xValor - xTotais, kLinha, rotulo, Qt::AlignRight | Qt::AlignVCenter);
      c.Fonte(fonteValor);
      c.Texto(xValor, y, largura, kLinha, Q(valor), Qt::AlignRight | Qt::AlignVCenter);
      y += kLinha;
    };
    QFont normal = TRelatorioBandas::FonteArial(8), negrito = TRelatorioBandas::FonteArial(8, true);
    total("Total S/Desc :", d.semDesconto, normal, normal);
    total("Total Desconto :", d.desconto, normal, normal);
    total("Frete :", d.frete, normal, normal);
    total("Outros :", d.outros, normal, normal);
    c.Linha(xTotais + 10, y + 0.5, c.Largura(), y + 0.5);
    // Room for the rule above; with it the seven rows end at 27.2 mm, inside the 29.8 reserved.
    y += 1;
    total("TOTAL NOTA :", d.totalNota, TRelatorioBandas::FonteArial(8, true, true), negrito);
    total("Total Entrada :", d.entrada, normal, normal);
    total("Total Pagar :", d.pagar, negrito, negrito);
  };
  return b;
}

TBanda Rodape(const std::string& rodape) {
  TBanda b;
  b.altura = kLinha + 1;
  b.desenhar = [t = Q(rodape)](TCanvasBanda& c) {
    c.Linha(0, 0.3, c.Largura(), 0.3);
    c.Fonte(TRelatorioBandas::FonteArial(7));
    c.Texto(0, 0.6, c.Largura(), kLinha, t, Qt::AlignRight | Qt::AlignVCenter);
  };
  return b;
}

// One copy: all its items, or exactly the rows of a sheet's half.
TGrupoBandas Copia(const TDadosDav& d, const QImage& logo, const std::string& rodape, bool duasPorFolha) {
  TGrupoBandas g;
  g.titulo = Titulo(d, logo);
  g.cabecalhoColunas = CabecalhoColunas();
  // A half-sheet copy has a fixed number of rows, and items past it would be left out, so
  // duasPorFolha may be true only when they all fit. Such a copy puts its totals in rodapeColunas,
  // a long one in sumario.
  size_t linhas = duasPorFolha ? TfReportEspelhado::kLinhasCopia : d.itens.size();
  for (size_t i = 0; i < linhas; ++i) g.detalhes.push_back(Detalhe(i < d.itens.size() ? &d.itens[i] : nullptr));
  (duasPorFolha ? g.rodapeColunas : g.sumario) = Totais(d);
  g.rodape = Rodape(rodape);
  return g;
}

}  // namespace

TTrabalhoPagina TfReportEspelhado::Trabalho(bool visualizar) { return TrabalhoA4("Talmera", kMargem, visualizar); }

TRelatorioBandas TfReportEspelhado::Montar(const TDadosDav& d, const QImage& logo, const std::string& rodape) {
  TRelatorioBandas r(QSizeF(kLargura, kAltura));
  // With 16 rows to a copy, 16 items still give two copies and 17 give one. A sale without items
  // also prints two, with blank rows.
  bool duasPorFolha = d.itens.size() <= static_cast<size_t>(kLinhasCopia);
  r.Incluir(Copia(d, logo, rodape, duasPorFolha));
  if (duasPorFolha) r.Incluir(Copia(d, logo, rodape, true));
  return r;
}

bool TfReportEspelhado::Imprimir(TJsonObject venda, bool imprimirDireto) {
  venda_ = venda;
  mostrarValores_ = MostrarValoresUnitarios(venda_);
  TDadosDav dados = MontarDadosDav(venda_, TLayoutDav::Espelhado, mostrarValores_);
  totalBruto_ = dados.totalBruto;
  // The logo and footer are fetched for each print and passed in, so Montar itself does not depend
  // on the session.
  return ImprimirRelatorioBandas(Trabalho(!imprimirDireto),
                                 Montar(dados, CarregarLogoEmpresa(), Sessao->GetRodapeImpressao()), "o DAV");
}
