/*
 * Checks and runs the till actions of the sale screen, and opens the other screens of the store by
 * name. For the till, a TContextoCaixa is filled first, DecidirCaixa turns it and the action into
 * a decision without side effects, and ExecutarAcaoCaixa shows the message or calls the matching
 * session routine. The remaining functions pack their arguments into a JSON object and hand it to
 * dialogos(). The pre-sale import gets its answer back through Sessao->RetornoId.
 */
#include "controller.venda.portas.h"

#include "controller.liberacao.h"
#include "dialogos.h"
#include "funcoes.h"
#include "talmera_pdv.sessao.h"

const char* const kMensagemPreVenda = "Ambiente Pré-venda não permite essa operação";

namespace {

const char kNaoCheckout[] = "Não é permitido Abrir caixa neste terminal";
const char kCaixaJaAberto[] = "Ja Existe um caixa aberto em andamento";
const char kVendasEmAndamento[] = "Existe vendas em andamento feche-as primeiro";
const char kSemCaixa[] = "Este Checkout não possui caixa em aberto";

// Doors that handle money: refused on a pre-sale terminal.
void RecusarEmPreVenda() {
  // The callers test nothing afterwards and open their screen on the next line, so the refusal
  // depends on this call leaving by exception.
  if (Sessao->IsPreVendaPadrao()) MostrarErroAbortar(kMensagemPreVenda);
}

void AbrirPorNome(const char* tela, const TJsonObject& argumentos = {}) {
  dialogos().AbrirModal(tela, argumentos);
}

}  // namespace

TContextoCaixa TContextoCaixa::DaSessao(bool caixaAberto, bool vendasAbertas) {
  TContextoCaixa c;
  c.PreVenda = Sessao->IsPreVendaPadrao();
  c.Checkout = Sessao->ConsultarActiveCheckout();
  c.Balcao = Sessao->GetLayout() == "balcao";
  c.CaixaAberto = caixaAberto;
  c.VendasAbertas = vendasAbertas;
  return c;
}

TDecisaoCaixa DecidirCaixa(TAcaoCaixa acao, const TContextoCaixa& c) {
  auto mensagem = [](const char* texto) {
    TDecisaoCaixa d;
    d.Mensagem = texto;
    return d;
  };
  auto executar = [](bool recarregar) {
    TDecisaoCaixa d;
    d.Executar = true;
    d.Recarregar = recarregar;
    return d;
  };
  // The order of the checks decides which message wins: pre-sale comes before everything, then the
  // terminal, then the layout, then the state of the till.
  if (c.PreVenda) return mensagem(kMensagemPreVenda);
  switch (acao) {
    case TAcaoCaixa::Abrir:
      if (!c.Checkout) return mensagem(kNaoCheckout);
      // The counter layout gets neither message nor Executar, only Recarregar: no session routine
      // runs here, yet the tabs are rebuilt.
      if (c.Balcao) {
        TDecisaoCaixa d;
        d.Recarregar = true;
        return d;
      }
      if (c.CaixaAberto) return mensagem(kCaixaJaAberto);
      return executar(true);
    case TAcaoCaixa::Fechar:
      if (c.Balcao) return {};
      if (!c.CaixaAberto) return mensagem(kSemCaixa);
      if (c.VendasAbertas) return mensagem(kVendasEmAndamento);
      return executar(true);
    case TAcaoCaixa::Sangria:
    case TAcaoCaixa::Suprimento:
      return executar(false);
  }
  return {};
}

bool ExecutarAcaoCaixa(TAcaoCaixa acao, const TContextoCaixa& contexto) {
  TDecisaoCaixa d = DecidirCaixa(acao, contexto);
  // A message comes with Executar and Recarregar both false, so a refused action never reaches the
  // session.
  if (d.Mensagem) MostrarErroAbortar(*d.Mensagem);
  if (d.Executar) {
    switch (acao) {
      case TAcaoCaixa::Abrir:
        Sessao->AbrirCaixa();
        break;
      case TAcaoCaixa::Fechar:
        Sessao->FecharCaixa();
        break;
      case TAcaoCaixa::Sangria:
        Sessao->SangriaCaixa();
        break;
      case TAcaoCaixa::Suprimento:
        Sessao->SuprimentoCaixa();
        break;
    }
  }
  return d.Recarregar;
}

int64_t ClienteHistorico(const TJsonObject& cabecalho) {
  // Text that is no number falls to 0 and then to 1: " 42 " gives 42, while "", "0" and "-5" give
  // 1.
  int64_t id = StrToIntDef(Trim(cabecalho.Ler("cliente_id").AsString()), 0);
  return id > 0 ? id : 1;
}

void AbrirHistorico(const TJsonObject& cabecalho) {
  AbrirPorNome("Tf_historico", TJsonObject().Put("ClienteId", ClienteHistorico(cabecalho)));
}

void AbrirHistoricoItem(const TJsonObject& cabecalho, int64_t produtoId) {
  AbrirPorNome("Tf_historicoItem",
               TJsonObject().Put("ProdutoId", produtoId).Put("ClienteId", ClienteHistorico(cabecalho)));
}

void AbrirInfoProduto(int64_t produtoId) {
  if (produtoId == 0) return;
  Sessao->MostrarInfoProduto(produtoId);
}

void AbrirConsultaPreco() { AbrirPorNome("TfrmConsultaPreco"); }
void AbrirCondicional() { AbrirPorNome("Tfrm_CondicionalFIltrar"); }

void ImportarCondicional(int64_t vendaId, bool balcao) {
  AbrirPorNome("Tf_selecionaItensCondicional",
               TJsonObject().Put("venda_id", vendaId).Put("balcao", balcao));
}
void AbrirDevolucao() { AbrirPorNome("Tf_devolucaoFiltrar"); }

void AbrirRecebimento() {
  RecusarEmPreVenda();
  AbrirPorNome("Tf_crediario");
}

void AbrirPendente() {
  RecusarEmPreVenda();
  AbrirPorNome("Tf_pendente");
}

void VerCustoVenda(int64_t vendaId) {
  if (vendaId == 0) return;
  tLiberacao l;
  l.Tipo = 8;
  l.Referente = std::to_string(vendaId);
  l.AdicionarLinha("Tipo", "Analise Custos de Produto ", 15);
  l.Executar();
  if (!l.Liberado) return;
  AbrirPorNome("Tf_vendaCusto", TJsonObject().Put("VendaId", vendaId));
}

bool ImportarPreVenda() {
  {
    // Cleared so that a "true" left by an earlier dialog is not taken for this one's answer. The
    // block frees the lock before the modal opens, which may stay up for minutes.
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId.clear();
  }
  dialogos().AbrirModal("TfrmImportarPreVenda");
  return Sessao->Ler(Sessao->RetornoId) == "true";
}
