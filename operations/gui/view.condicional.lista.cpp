/*
 * Lays out the list report as bands: title, column headings, one detail per row, a total and a
 * page footer. Each band function returns a height and a drawing lambda that is called when the
 * band is painted. Montar stacks the bands, and Visualizar builds the list from the JSON rows and
 * sends the result out with the page job.
 */
#include "view.condicional.lista.h"

#include "relogio.h"

namespace {

constexpr double kMargem = 10;
// Millimetres of A4 inside the margins: 210 - 20 = 190 wide and 297 - 20 = 277 high.
constexpr double kLargura = 210 - 2 * kMargem, kAltura = 297 - 2 * kMargem;
constexpr double kLinha = 5;

QString Q(const std::string& s) { return QString::fromStdString(s); }

struct TColuna {
  const char* titulo;
  double x, largura;
  bool direita;
};
// Positions are measured from the left margin. The last column takes what is left, 190 - 168 = 22
// mm, so a change of margin alters only that one.
constexpr TColuna kColunas[] = {
    {"Emissão", 0, 19, false},
    {"Doc.", 20, 14, false},
    {"Cliente", 35, 46, false},
    {"Vendedor", 82, 34, false},
    {"Unidade", 117, 28, false},
    {"Status", 146, 22, false},
    {"Valor", 168, kLargura - 168, true},
};

// Keeps half a millimetre free on each side: the value column, 168 to 190, writes its text from
// 168.5 to 189.5.
void Celula(TCanvasBanda& c, const TColuna& col, double y, const QString& texto) {
  c.Texto(col.x + 0.5, y, col.largura - 1, kLinha, texto,
          (col.direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

TBanda Titulo() {
  TBanda b;
  b.altura = 12;
  b.desenhar = [](TCanvasBanda& c) {
    c.Fonte(TRelatorioBandas::FonteArial(14, true));
    c.Texto(0, 0, c.Largura(), 10, QStringLiteral("Lista de Condicionais"), Qt::AlignCenter);
  };
  return b;
}

TBanda CabecalhoColunas() {
  TBanda b;
  b.altura = kLinha + 1.5;
  b.desenhar = [](TCanvasBanda& c) {
    c.Fonte(TRelatorioBandas::FonteArial(8, true));
    for (const TColuna& col : kColunas) Celula(c, col, 0, QString::fromUtf8(col.titulo));
    c.Linha(0, kLinha + 0.5, c.Largura(), kLinha + 0.5, 0.3);
  };
  return b;
}

TBanda Detalhe(const TLinhaListaCondicional& l) {
  TBanda b;
  b.altura = kLinha;
  // The row is captured by copy, so the band can still be drawn after the list it came from is
  // gone.
  b.desenhar = [l](TCanvasBanda& c) {
    c.Preencher(0, 0, c.Largura(), c.Altura(), l.Fundo);
    c.Fonte(TRelatorioBandas::FonteArial(8));
    // Same order as kColunas. The loop runs to the size of kColunas, so a new column there needs
    // its pointer here too.
    const std::string* valores[] = {&l.Emissao, &l.Documento, &l.Cliente, &l.Vendedor, &l.Unidade, &l.Status, &l.Valor};
    for (size_t i = 0; i < std::size(kColunas); ++i) Celula(c, kColunas[i], 0, Q(*valores[i]));
  };
  return b;
}

TBanda Sumario(const TListaCondicionais& lista) {
  TBanda b;
  b.altura = kLinha + 3;
  b.desenhar = [total = lista.Total](TCanvasBanda& c) {
    c.Linha(0, 1, c.Largura(), 1, 0.3);
    c.Fonte(TRelatorioBandas::FonteArial(9, true));
    const TColuna& valor = kColunas[std::size(kColunas) - 1];
    // The label ends 1 mm before the value column, and the total is then drawn in that column,
    // under the figures it sums.
    c.Texto(0, 2, valor.x - 1, kLinha, QStringLiteral("Total Pendente :"), Qt::AlignRight | Qt::AlignVCenter);
    Celula(c, valor, 2, Q(total));
  };
  return b;
}

TBanda RodapePagina(const TListaCondicionais& lista) {
  TBanda b;
  b.altura = 2 * kLinha + 1;
  b.desenhar = [usuario = lista.Usuario, credito = lista.Credito](TCanvasBanda& c) {
    c.Linha(0, 0.5, c.Largura(), 0.5, 0.2);
    c.Fonte(TRelatorioBandas::FonteArial(7));
    c.Texto(0, 1, c.Largura() - 30, kLinha, Q(usuario));
    c.Texto(0, 1 + kLinha, c.Largura() - 30, kLinha, Q(credito));
    // The page count is asked for while drawing, not when the band is built. The last 30 mm are
    // kept for it, which is why the texts on the left are 30 mm narrower.
    c.Texto(c.Largura() - 30, 1, 30, kLinha, QString("Pagina %1/%2").arg(c.Pagina()).arg(c.Paginas()),
            Qt::AlignRight | Qt::AlignVCenter);
  };
  return b;
}

}  // namespace

TTrabalhoPagina TfrmCondicionalLista::Trabalho() { return TrabalhoA4("Lista de Condicionais", kMargem, true); }

TRelatorioBandas TfrmCondicionalLista::Montar(const TListaCondicionais& lista) {
  TRelatorioBandas r(QSizeF(kLargura, kAltura), RodapePagina(lista));
  TGrupoBandas g;
  g.titulo = Titulo();
  g.cabecalhoColunas = CabecalhoColunas();
  for (const TLinhaListaCondicional& l : lista.Linhas) g.detalhes.push_back(Detalhe(l));
  g.sumario = Sumario(lista);
  r.Incluir(g);
  return r;
}

bool TfrmCondicionalLista::Visualizar(const TJsonArray& linhas) {
  return ImprimirRelatorioBandas(Trabalho(), Montar(MontarListaCondicionais(linhas, Now())), "a lista de condicionais");
}
