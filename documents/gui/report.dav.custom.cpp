/*
 * Lays out the DAV as bands on a grid of 17 cpi characters and sends it to the page output.
 * Imprimir settles whether unit values are shown, has the sale turned into ready-made text, and
 * gives Montar's report to ImprimirRelatorioBandas with the page from Trabalho. Montar builds one
 * group: title, column heads, a band per item and a summary. Each band declares its height first
 * and draws later through a closure, so the closures keep copies of their data and the declared
 * height must match what they draw.
 */
#include "report.dav.custom.h"

#include <algorithm>

namespace {

constexpr double kLarguraPapel = 210, kAlturaPapel = 139, kMargem = 3;
// About 1.49 mm. Column positions and the totals block are counted in this unit.
constexpr double kCaractere = 25.4 / 17;  // one character of the 17 cpi draft font
constexpr double kLinha = 3.4, kLinhaTitulo = 7.5;
// Rounds down so that the rule of "=" stays inside the paper: 204 mm / 1.494 gives 136.5, so 136
// characters.
constexpr int kColunasLinha = static_cast<int>((kLarguraPapel - 2 * kMargem) / kCaractere);

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The columns in characters of the 17 cpi font, as the heads read them.
struct TColuna {
  const char* cabecalho;
  int inicio, largura;
  bool direita;
};
// Columns are one character apart and the last ends at 117 + 16 = 133, within the 136 that fit.
// The order is tied to valores in Detalhe.
constexpr TColuna kColunas[] = {
    {"Codigo", 0, 8, false},        {"Qtde", 9, 9, true},     {"UN", 19, 4, false},
    {"Descrição", 24, 52, false},   {"S/Desconto", 77, 14, true}, {"ALiq %", 92, 8, true},
    {"Valor Unitario", 101, 15, true}, {"SubTotal", 117, 16, true},
};

void Celula(TCanvasBanda& c, const TColuna& col, const std::string& texto) {
  c.Texto(col.inicio * kCaractere, 0, col.largura * kCaractere, kLinha, Q(texto),
          (col.direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

void LinhaIgual(TCanvasBanda& c, double y) {
  c.Texto(0, y, c.Largura(), kLinha, QString(kColunasLinha, u'='));
}

TBanda Titulo(const TDadosDav& d) {
  TBanda b;
  // Has to count what the closure draws: two tall lines, then eleven normal ones (two centred,
  // three, a rule, four, a rule) and the 1.5 mm gap around the thin line, 53.9 mm in all. A line
  // added below needs its height added here.
  b.altura = 2 * kLinhaTitulo + 11 * kLinha + 1.5;
  // The copy of d matters: the drawing runs after Montar has returned, when the caller's reference
  // may no longer be valid.
  b.desenhar = [d](TCanvasBanda& c) {
    double y = 0;
    auto centrado = [&](const std::string& t, double altura) {
      c.Texto(0, y, c.Largura(), altura, Q(t), Qt::AlignHCenter | Qt::AlignVCenter);
      y += altura;
    };
    auto linha = [&](const std::string& t) {
      c.Texto(0, y, c.Largura(), kLinha, Q(t));
      y += kLinha;
    };
    c.Fonte(TRelatorioBandas::FonteCpi(6));
    centrado(d.modeloDocumento, kLinhaTitulo);
    centrado(d.fantasia, kLinhaTitulo);
    c.Fonte(TRelatorioBandas::FonteCpi(17));
    centrado(d.enderecoEmpresa, kLinha);
    centrado(d.telefoneEmpresa, kLinha);
    c.Linha(0, y + 0.75, c.Largura(), y + 0.75);
    y += 1.5;
    for (const std::string* t : {&d.numero, &d.data, &d.vendedor}) linha(*t);
    LinhaIgual(c, y);
    y += kLinha;
    for (const std::string* t : {&d.nome, &d.endereco, &d.cidade, &d.telefone}) linha(*t);
    LinhaIgual(c, y);
  };
  return b;
}

TBanda CabecalhoColunas() {
  TBanda b;
  b.altura = 2 * kLinha;
  b.desenhar = [](TCanvasBanda& c) {
    c.Fonte(TRelatorioBandas::FonteCpi(17));
    for (const TColuna& col : kColunas) Celula(c, col, col.cabecalho);
    LinhaIgual(c, kLinha);
  };
  return b;
}

TBanda Detalhe(const TItemDav& item) {
  TBanda b;
  b.altura = kLinha;
  b.desenhar = [item](TCanvasBanda& c) {
    c.Fonte(TRelatorioBandas::FonteCpi(17));
    // Same order as kColunas, since the loop pairs them by index; a new column needs an entry in
    // both.
    const std::string* valores[] = {&item.codigo,      &item.quantidade, &item.unidade,       &item.descricao,
                                    &item.semDesconto, &item.aliquota,   &item.valorUnitario, &item.subTotal};
    for (size_t i = 0; i < std::size(kColunas); ++i) Celula(c, kColunas[i], *valores[i]);
  };
  return b;
}

TBanda Sumario(const TDadosDav& d) {
  const std::pair<const char*, std::string> totais[] = {
      {"Total S/Desc :", d.semDesconto}, {"Total Desconto :", d.desconto}, {"Frete :", d.frete},
      {"Outros :", d.outros},            {"Total Entradas :", d.entrada},  {"Total Pagar :", d.pagar}};
  // The extra row is for the page count printed under the totals.
  const int linhasTotais = static_cast<int>(std::size(totais)) + 1;
  TBanda b;
  // One row for the rule plus the longer of the two sides: with up to seven notes it is 8 rows,
  // 27.2 mm; ten notes make it 11 rows, 37.4 mm.
  b.altura = kLinha * (1 + std::max<int>(linhasTotais, static_cast<int>(d.observacoes.size())));
  b.desenhar = [d, totais, linhasTotais](TCanvasBanda& c) {
    c.Fonte(TRelatorioBandas::FonteCpi(17));
    LinhaIgual(c, 0);
    // Totals start 140.4 mm from the left. Labels take 18 characters, 26.9 mm, and the values get
    // what remains, right-aligned to the edge.
    const double xTotais = 94 * kCaractere;  // the memo holds a line of two instalments
    for (size_t i = 0; i < d.observacoes.size(); ++i)
      c.Texto(0, kLinha * (1 + i), xTotais - 2, kLinha, Q(d.observacoes[i]));
    double largura = c.Largura() - xTotais;
    for (int i = 0; i < linhasTotais - 1; ++i) {
      double y = kLinha * (1 + i);
      c.Texto(xTotais, y, 18 * kCaractere, kLinha, totais[i].first, Qt::AlignRight | Qt::AlignVCenter);
      c.Texto(xTotais + 18 * kCaractere, y, largura - 18 * kCaractere, kLinha, Q(totais[i].second),
              Qt::AlignRight | Qt::AlignVCenter);
    }
    c.Fonte(TRelatorioBandas::FonteCpi(17, true));
    // Asked for while drawing, not when the band is built, because the number of pages depends on
    // the finished layout.
    c.Texto(xTotais, kLinha * linhasTotais, largura, kLinha, QString::number(c.Paginas()),
            Qt::AlignRight | Qt::AlignVCenter);
  };
  return b;
}

}  // namespace

TTrabalhoPagina Tf_davCustom::Trabalho(bool visualizar) {
  TTrabalhoPagina t;
  t.titulo = "Talmera";
  // Half a sheet is no standard size; ExactMatch keeps Qt from swapping it for a standard one of
  // similar dimensions.
  t.tamanho = QPageSize(QSizeF(kLarguraPapel, kAlturaPapel), QPageSize::Millimeter, QStringLiteral("DAV"),
                        QPageSize::ExactMatch);
  t.orientacao = QPageLayout::Portrait;
  t.margensMm = QMarginsF(kMargem, kMargem, kMargem, kMargem);
  t.visualizar = visualizar;
  return t;
}

TRelatorioBandas Tf_davCustom::Montar(const TDadosDav& d) {
  // The printable area, 204 × 133 mm. It subtracts the same kMargem that Trabalho gives the
  // device, and the two must agree.
  TRelatorioBandas r(QSizeF(kLarguraPapel - 2 * kMargem, kAlturaPapel - 2 * kMargem));
  TGrupoBandas g;
  g.titulo = Titulo(d);
  g.cabecalhoColunas = CabecalhoColunas();
  for (const TItemDav& item : d.itens) g.detalhes.push_back(Detalhe(item));
  g.sumario = Sumario(d);
  r.Incluir(g);
  return r;
}

bool Tf_davCustom::Imprimir(TJsonObject venda, bool imprimirDireto) {
  venda_ = venda;
  // Comes before MontarDadosDav, which needs the answer to fill the value columns.
  mostrarValores_ = MostrarValoresUnitarios(venda_);
  TDadosDav dados = MontarDadosDav(venda_, TLayoutDav::Matricial, mostrarValores_);
  totalBruto_ = dados.totalBruto;
  return ImprimirRelatorioBandas(Trabalho(!imprimirDireto), Montar(dados), "o DAV");
}
