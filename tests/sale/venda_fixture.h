// Fixture of the closing tests: the stand-in back end in-process, a terminal
// database after its first synchronisation (the demo store's terms,
// currencies, brands, customers and series), the operator "caixa" logged in,
// and draft sales built directly in vendas / venda_itens.
#ifndef TESTS_SALE_VENDA_FIXTURE_H
#define TESTS_SALE_VENDA_FIXTURE_H

#include "../core/test_sinc_base.h"
#include "dialogos_roteiro.h"

class TVendaTeste : public TSincTeste {
 protected:
  void SetUp() override {
    TSincTeste::SetUp();
    // João's seeded overdue instalments would make every credit sale to him
    // ask for the overdue release; these tests sell to a customer who owes
    // nothing yet.
    servidor->DefinirParcelas(2, devserver::json::array());
    PrimeiraSincronizacao();
    // The terminal's own settings come with the first package after it.
    auto s = NovaSinc();
    Esvaziar(*s);
    Sessao->LimparCache();
  }

  // A draft sale of the DAV series with one item per value (quantity 1);
  // promotional items as asked. Returns its local key.
  std::string NovaVenda(std::vector<double> valores, int clienteId = 2, std::vector<double> promocionais = {}) {
    int documento = ++documento_;
    banco->Executar("insert into vendas (id, cliente_id, vendedor_id, operador_id, pdv_id, empresa_id, serie_id, "
                    "documento, prazo_id, modalidade_id, canal_venda_id, coi_id, tabela_id, data_emissao, status, "
                    "entrada_saida, modelo_conversao_id) values (" +
                    std::to_string(documento) + ", " + std::to_string(clienteId) + ", 4, 2, 1, 1, 3, " +
                    std::to_string(documento) + ", 1, 1, 1, 1, 1, '2026-03-01T12:00:00.000Z', 'rascunho', 'S', 0)");
    std::string h = Valor("select max(hibrido_id) from vendas");
    auto item = [&](double v, bool promo) {
      std::string t = std::to_string(v);
      banco->Executar("insert into venda_itens (hibrido_venda_id, produto_id, quantidade, valor_unitario, valor, "
                      "vl_produtos, valor_final, vl_desconto, status, promocional) values (" + h + ", 1, 1, " + t + ", " + t +
                      ", " + t + ", " + t + ", 0, 'rascunho', '" + (promo ? "true" : "false") + "')");
    };
    for (double v : valores) item(v, false);
    for (double v : promocionais) item(v, true);
    return h;
  }

  // The operator's open till, as the till's opening writes it.
  void AbrirCaixa() {
    banco->Executar("insert into financeiro_caixa (operador_id, pdv_id, empresa_id, saldo_abertura, data_abertura, "
                    "status) values (2, 1, 1, 100, '2026-03-01T08:00:00.000Z', 'A')");
  }

  // The return parameters a return's receipt reads, as the server
  // defines them.
  void ParametrosDevolucao() {
    banco->Executar("create table if not exists parametros_devolucao (id integer, msg_report text)");
    for (const char* c : {"devolucao_display", "dias_maximodevolucao"})
      if (Valor(std::string("select count(*) from pragma_table_info('parametros_devolucao') where name = '") + c + "'") ==
          "0")
        banco->Executar(std::string("alter table parametros_devolucao add column ") + c + " text");
  }

  TJsonObject UltimaNaFila() {
    TJsonObject linha = TJsonObject::Parse(Valor("select json from sincronizacao order by id desc limit 1"));
    return linha.O("venda");
  }

  int64_t VendasNaFila() { return std::stoll(Valor("select count(*) from sincronizacao where json like '{\"venda\":%'")); }

  // Another terminal of the store in this process: a fresh database of its
  // own, its first synchronisation, the operator logged in. The checkout's
  // database waits aside until VoltarAoCaixa.
  void OutroTerminal(const std::string& apelido) {
    caixa_ = std::move(banco);
    terminalCaixa_ = terminal;
    for (const auto& t : servidor->Terminais())
      if (t.apelido == apelido) terminal = t;
    ASSERT_EQ(terminal.apelido, apelido);
    banco = std::make_unique<TBancoTeste>();
    EscreverConf();
    { TConexao c; }
    Sessao->SetUsuarioLogado("caixa", "caixa123", 2, "Maria Operadora");
    PrimeiraSincronizacaoConfirmada = false;
    PrimeiraSincronizacao();
    auto s = NovaSinc();
    Esvaziar(*s);
    Sessao->LimparCache();
  }
  void VoltarAoCaixa() {
    banco = std::move(caixa_);
    banco->Instalar();
    terminal = terminalCaixa_;
  }

  TDialogosRoteiro dlg;

 private:
  int documento_ = 100;
  std::unique_ptr<TBancoTeste> caixa_;
  devserver::TTerminal terminalCaixa_;
};

#endif
