/*
 * Turns the instalments of one data object into texts ready to print. MontarParcelasImpressas
 * reads the company and the customer once and passes both with each item to Parcela, which fills
 * one record through the address and date helpers. Due dates are taken as plain calendar days,
 * while the issue date is moved from UTC to local time. The amount's mask and that conversion come
 * from Sessao, so the session must exist before the call.
 */
#include "promissoria.campos.h"

#include "formatacao.h"
#include "funcoes.h"
#include "report.escpos.h"
#include "talmera_pdv.sessao.h"

namespace {

// endereco + ", " + numero, then ", " + complemento when there is one.
std::string Endereco(TJsonObject o) {
  std::string e = TextoDe(o, "endereco") + ", " + TextoDe(o, "numero");
  std::string complemento = TextoDe(o, "complemento");
  return complemento.empty() ? e : e + ", " + complemento;
}

bool LerVencimento(const std::string& texto, TDateTime& d) {
  // Only the date part counts: "2024-05-10T00:00:00Z" is read as 2024-05-10, so no time zone can
  // move the due day. A text shorter than ten characters fails.
  std::string t = Trim(texto).substr(0, 10);
  return t.size() == 10 && TryISO8601ParaData(t, d);
}

std::string VencimentoExtenso(const std::string& texto) {
  TDateTime d;
  return LerVencimento(texto, d) ? FormatDateTime("dd \"de\" mmmm \"de\" yyyy", d) : "";
}

// A server date-time as its local date.
std::string DataLocal(const std::string& texto) {
  TDateTime utc;
  return TryISO8601ParaData(Trim(texto), utc) ? FormatDateTime("dd/mm/yyyy", Sessao->UtcParaLocal(utc)) : "";
}

TParcelaImpressa Parcela(TJsonObject item, TJsonObject empresa, TJsonObject cliente) {
  // Must run before dataEmissao is worked out below, which reads the same key.
  if (TextoDe(item, "datacriacao").empty()) item.Put("datacriacao", AgoraISO8601UTC());
  TParcelaImpressa p;
  double valor = NumeroDe(item, "valor");
  p.parcela = TextoDe(item, "parcela") + "/" + TextoDe(item, "parcela_de");
  p.documento = TextoDe(item, "documento");
  p.numero = p.documento + "  (" + p.parcela + ")";
  p.valor = FormatFloat(Sessao->GetMascaraTotalizador(false), valor);
  p.vencimento = ComoVencimento(TextoDe(item, "vencimento"));
  p.vencimentoExtenso = VencimentoExtenso(TextoDe(item, "vencimento"));
  p.credor = TextoDe(empresa, "empresa");
  p.valorExtenso = ValorPorExtenso(valor);
  p.pagavelEm = TextoDe(empresa, "cidade") + ", " + TextoDe(empresa, "uf");
  p.emitente = TextoDe(cliente, "nome");
  p.enderecoEmitente = Endereco(cliente);
  p.cidadeEmitente = TextoDe(cliente, "cidade") + ", " + TextoDe(cliente, "uf");
  p.dataEmissao = DataLocal(TextoDe(item, "datacriacao"));
  p.cedente = {TextoDe(empresa, "empresa"), Endereco(empresa),
               TextoDe(empresa, "bairro") + ", " + TextoDe(empresa, "cidade") + ", " + TextoDe(empresa, "uf")};
  p.sacado = {TextoDe(cliente, "nome"), Endereco(cliente),
              TextoDe(cliente, "bairro") + ", " + TextoDe(cliente, "cidade") + ", " + TextoDe(cliente, "uf")};
  return p;
}

}  // namespace

std::vector<TParcelaImpressa> MontarParcelasImpressas(TJsonObject dados) {
  TJsonObject empresa = ObjetoDe(dados, "empresa");
  TJsonObject cliente = ObjetoDe(dados, "cliente");
  TJsonArray itens = ListaDe(dados, "itens");
  std::vector<TParcelaImpressa> parcelas;
  // Elements that are not objects are skipped, so the result can be shorter than itens.
  for (int i = 0; i < itens.Count(); ++i)
    if (itens[i].IsObject()) parcelas.push_back(Parcela(itens.O(i), empresa, cliente));
  return parcelas;
}
