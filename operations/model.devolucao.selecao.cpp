#include "model.devolucao.selecao.h"

#include <algorithm>

void TSelecaoDevolucao::Carregar(const TJsonObject& dadosConst) {
  TJsonObject dados = dadosConst;
  Itens.clear();
  TJsonArray disponivel = dados.A("disponivel");
  for (int i = 0; i < disponivel.Count(); ++i) {
    TJsonObject d = disponivel.O(i);
    TItemSelecao s;
    s.ProdutoId = d.I("produto_id");
    s.Quantidade = d.F("quantidade");
    s.Descricao = d.S("descricao");
    s.Unidade = d.S("medida_descricao");
    s.ValorUnitario = d.F("valor_final");
    s.VendaItemId = d.I("venda_item_id");
    Itens.push_back(s);
  }
  Devolvidos = dados.A("devolvidos").Clonar();
}

void TSelecaoDevolucao::Postar(size_t i) {
  if (i < Itens.size()) Itens[i].Check = Itens[i].Devolver > 0;
}

void TSelecaoDevolucao::Marcar(size_t i, bool marcado) {
  if (i >= Itens.size()) return;
  TItemSelecao& s = Itens[i];
  if (marcado && s.Devolver == 0) s.Devolver = s.Quantidade;
  if (!marcado) s.Devolver = 0;
  Postar(i);
}

bool TSelecaoDevolucao::Corpo(TJsonObject& corpo) const {
  corpo = TJsonObject();
  TJsonArray itens = corpo.A("itens");
  for (const TItemSelecao& s : Itens) {
    if (!s.Check) continue;
    TJsonObject l;
    l.Put("venda_item_id", s.VendaItemId);
    l.Put("quantidade", s.Devolver);
    itens.Add(l);
  }
  return itens.Count() > 0;
}

TJsonObject CorpoLocalizarVenda(const std::string& inicioIso, const std::string& fimIso, const std::string& empresaId,
                                int64_t vendedorId, const std::string& produto) {
  TJsonObject c;
  c.Put("emissao_inicial", inicioIso);
  c.Put("emissao_final", fimIso);
  if (!empresaId.empty() && empresaId != "-1") c.A("empresas").Add(empresaId);
  if (vendedorId > 0) c.Put("vendedor_id", vendedorId);
  c.Put("produto_id", produto);
  return c;
}

TLayoutDevolucao CalcularLayoutDevolucao(int w, int h, int p, int larguraGrade) {
  TLayoutDevolucao l;
  l.Fonte = std::max(10, static_cast<int>(10 + ((w + h) / 1774.0 - 1) * 10));
  l.AlturaBanner = static_cast<int>(h * 0.049);
  l.AlturaTopo = static_cast<int>(h * 0.12);
  l.AlturaTotais = static_cast<int>(h * 0.09);
  l.AlturaBotoes = static_cast<int>(h * 0.08);
  l.AlturaDados = static_cast<int>(h * 0.207);
  l.AlturaLinha = l.AlturaDados / 2;
  l.AlturaCaixa = static_cast<int>(l.AlturaLinha * 0.6);
  l.LarguraCaixa1 = static_cast<int>(p * 0.147);
  l.LarguraCaixa2 = static_cast<int>(p * 0.3027);
  const double fracoes[8] = {0.086, 0.07, 0.05, 0.089, 0.09, 0.05, 0.09, 0.1};
  int soma = 0;
  for (size_t i = 0; i < 8; ++i) {
    l.Colunas[i] = static_cast<int>(p * fracoes[i]);
    soma += l.Colunas[i];
  }
  l.Descricao = std::max(0, larguraGrade - soma - 30);
  return l;
}
