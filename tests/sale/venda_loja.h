// The store of the sale tests: every local table created from the stand-in
// back end's own definitions, and a small catalogue.
//
//   terminal 7 "CAIXA 2", checkout, table 1, storage 1; maria (id 1, level 1)
//   logged in with her till 55 open; DAV series 3 at number 41
//   products (table 1 unless said):
//     10  ARROZ 5KG         20,00  stock 100  GTIN 7891000000014
//     11  FEIJAO 1KG         8,00  stock 100  internal GTIN 789100
//     12  ACUCAR 1KG         5,00  stock 100  GTIN 12345678 (8 digits)
//     20  QUEIJO (KG)       30,00  stock 100
//     30  OLEO               9,00  stock 1
//     40  INATIVO            3,00  ativo 'false'
//     41  SEM PRECO          0,00
//     42  UNIDADE CURTA      4,00  unit "U"
//    100  CAMISETA P/M/G    50,00  three variants (grades 1, 2, 3), one GTIN
//    200  KIT CAFE         kit: 1 x 10 at 15,90 and 2 x 11 at 4,50
//    201  KIT CAMISETA     kit: 1 x 100 (grades) at 45,00 and 1 x 12 at 2,00
//    777  OUTRO             1,00  GTIN interno "11" (a trap for lookups by id)
#ifndef TESTS_SALE_VENDA_LOJA_H
#define TESTS_SALE_VENDA_LOJA_H

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "banco_teste.h"
#include "controller.liberacao.h"
#include "devserver.h"
#include "dialogos_roteiro.h"
#include "funcoes.esquema.h"
#include "jsonpack.h"
#include "talmera_pdv.sessao.h"
#include "zub.conexao.h"

// Sets up a complete small store that the sale code can run against without a server. VendaLoja
// first has CriarTabelasDefinicoes create or widen the tables from the JSON definitions, then runs
// this script, then logs maria in; the inserts fail if the tables are not there yet. Rows refer to
// each other by fixed ids, and tests assert on those ids and prices, so a changed value here can
// alter expected results elsewhere. TLiberacaoRoteiro is independent of the data and answers the
// release window for tests that need one.
inline const char* kLojaVenda = R"SQL(
insert into zub_pdv (token_remoto, apelido, primeira_sinc, id, status, layout, active_checkout,
  requisitar_vendedor, permitir_vendas, permitir_busca_produtos, requisitar_cpf_nota,
  conferencia_pre_venda, venda_somente_atraves_de_pre_venda, gerar_controle_entrega,
  update_table_sell, tabela_preco_id, produtos_armazenamento_id, conta_corrente_id,
  modelo_pre_venda, acima_de, tabela_acima_de, tipo_acima_de)
  values ('tk-123', 'CAIXA 2', 'N', 7, 'A', 'padrao', 'true', 'false', 'true', 'true', 'false',
  'false', 'false', 'false', 'false', 1, 1, 1, 'nenhum', '0', '0', 'Q');
insert into empresa (id, empresa, fantasia, nomeresumido, cnpj, cidade, parametros_venda_id,
  parametros_geral_id) values (1, 'LOJA EXEMPLO LTDA', 'Loja Exemplo', 'LOJA 1', '12345678000199',
  'Curitiba', 10, 20);
insert into parametros_venda (id, casadecimal_totalizador, casadecimal_unitario, casadecimal_quantidade,
  venda_sem_estoque, exigir_liberacao_senha, codigo_balanca, prazo_validade_orcamento)
  values (10, 2, 2, 2, 'false', 'false', '2CCCCCCTTTTTD', 10);
insert into parametros_geral (id, moeda_padrao_id) values (20, 30);
insert into moeda (id, simbolo, descricao) values (30, 'R$', 'Real');
insert into usuarios (id, usuario, nome_completo, ativo) values (1, 'maria', 'Maria Souza', 'true'),
  (2, 'joao', 'Joao Lima', 'true');
insert into usuario_schema (usuario_id, nivel_id, ativo) values (1, 1, 'true'), (2, 1, 'true');
insert into modelo_documento (id, abreviacao, descricao) values (1, 'NF-e', 'NF-e'), (2, 'NFC-e', 'NFC-e'),
  (3, 'DAV', 'DAV'), (4, 'ORC', 'Orcamento');
insert into serie_fiscal (id, serie, modelo_documento_id, documento) values (1, 1, 1, 0), (2, 1, 2, 0),
  (3, 1, 3, 41), (4, 1, 4, 0);
insert into financeiro_caixa (id, operador_id, pdv_id, empresa_id, saldo_abertura, data_abertura, status)
  values (55, 1, 7, 1, 100, '2026-12-26 08:00:00', 'A');
insert into pessoas (id, nome) values (1, 'CONSUMIDOR FINAL'), (8, 'VENDEDOR JOSE');
insert into tabela_preco (id, prioridade, descricao, ativo) values (1, 1, 'VAREJO', 'true'),
  (2, 2, 'ATACADO', 'true'), (3, 3, 'ANTIGA', 'false');
insert into produtos_unidades (id, un) values (1, 'UN'), (2, 'KG'), (3, 'U');
insert into produtos_marcas (id, descricao) values (1, 'MARCA A');
insert into produtos_grades (id, descricao, descricao_resumida) values (1, 'TAMANHO', 'TAM'), (2, 'COR', 'COR');
insert into produtos_grades_itens (id, grade_id, descricao) values (1, 1, 'P'), (2, 1, 'M'), (3, 1, 'G'),
  (4, 2, 'AZUL');
insert into produtos_gradeamento (id, grade_item_id, grade_item2_id) values (1, 1, 4), (2, 2, 4), (3, 3, 4);
insert into produtos (id, descricao, gtin, gtin_interno, tipo_produto, unidade_id, marca_id, ativo,
  ignorar_campanhas, saldo_disponivel, preco_custo_g, gradeamento_id, ncm_id) values
  (10, 'ARROZ 5KG', '7891000000014', '000010', 'P', 1, 1, 'true', 'false', 100, 12, null, '10063021'),
  (11, 'FEIJAO 1KG', '7891000000021', '789100', 'P', 1, 1, 'true', 'false', 100, 5, null, '07133319'),
  (12, 'ACUCAR 1KG', '12345678', '000012', 'P', 1, 1, 'true', 'false', 100, 3, null, '17019900'),
  (20, 'QUEIJO', '2000020000000', '000020', 'P', 2, 1, 'true', 'false', 100, 18, null, '04069000'),
  (30, 'OLEO', '7891000000030', '000030', 'P', 1, 1, 'true', 'false', 1, 6, null, '15079011'),
  (40, 'INATIVO', '7891000000040', '000040', 'P', 1, 1, 'false', 'false', 100, 1, null, ''),
  (41, 'SEM PRECO', '7891000000041', '000041', 'P', 1, 1, 'true', 'false', 100, 1, null, ''),
  (42, 'UNIDADE CURTA', '7891000000042', '000042', 'P', 3, 1, 'true', 'false', 100, 1, null, ''),
  (100, 'CAMISETA', '7891000001004', '000100', 'P', 1, 1, 'true', 'false', 10, 20, 1, '61091000'),
  (100, 'CAMISETA', '7891000001004', '000100', 'P', 1, 1, 'true', 'false', 10, 20, 2, '61091000'),
  (100, 'CAMISETA', '7891000001004', '000100', 'P', 1, 1, 'true', 'false', 10, 20, 3, '61091000'),
  (200, 'KIT CAFE', '7891000002001', '000200', 'K', 1, 1, 'true', 'false', 100, 0, null, ''),
  (201, 'KIT CAMISETA', '7891000002018', '000201', 'K', 1, 1, 'true', 'false', 100, 0, null, ''),
  (777, 'OUTRO', '7891000007770', '11', 'P', 1, 1, 'true', 'false', 100, 0, null, '');
insert into produtos_preco_venda (id, produto_id, tabela_id, valor, acima_de, valor_acima) values
  (1, 10, 1, 20, 0, 0), (2, 11, 1, 8, 0, 0), (3, 12, 1, 5, 0, 0), (4, 20, 1, 30, 0, 0),
  (5, 30, 1, 9, 0, 0), (6, 40, 1, 3, 0, 0), (7, 41, 1, 0, 0, 0), (8, 42, 1, 4, 0, 0),
  (9, 100, 1, 50, 0, 0), (10, 200, 1, 40, 0, 0), (11, 201, 1, 47, 0, 0), (12, 777, 1, 1, 0, 0),
  (13, 10, 2, 18, 0, 0);
insert into produtos_kits (id, produto_id, produto_kit_id, quantidade) values
  (1, 10, 200, 1), (2, 11, 200, 2), (3, 100, 201, 1), (4, 12, 201, 1);
insert into produtos_kits_tabela (id, produto_kit_id, tabela_id, valor) values
  (1, 1, 1, 15.9), (2, 2, 1, 4.5), (3, 3, 1, 45), (4, 4, 1, 2);
)SQL";

// Every table of the back end's definitions, as the first synchronisation
// creates them.
inline void CriarTabelasDefinicoes() {
  // The folder comes from a macro set by the build. A missing file is not reported here: the
  // stream would just leave the text empty for the parser.
  std::ifstream f(std::string(PDV_DEVSERVER_DADOS) + "/definicoes.json");
  std::stringstream texto;
  texto << f.rdbuf();
  TJsonObject definicoes = TJsonObject::Parse(texto.str());
  TJsonObject tabelas = definicoes.O("tabelas");
  // Takes no argument, so it relies on the test database already being in place when this function
  // is called.
  TConexao c;
  // The definitions map each table name to an object of column names and types, while CriarTabela
  // takes a list of column_name and data_type pairs, so each table is reshaped first. ASSERT_TRUE
  // works only in a function that returns void, so this loop cannot simply move into VendaLoja's
  // constructor.
  for (int i = 0; i < tabelas.Count(); ++i) {
    std::string nome = tabelas.Nome(i);
    TJsonObject colunas = tabelas.Valor(i).AsObject();
    TJsonArray ddl;
    for (int k = 0; k < colunas.Count(); ++k) {
      TJsonObject col = ddl.AddObject();
      col.Put("column_name", colunas.Nome(k));
      col.Put("data_type", colunas.Valor(k).AsString());
    }
    if (c.TabelaExiste(nome))
      c.AtualizarTabela(nome, ddl);  // zub_pdv, the terminal's own, widened
    else
      ASSERT_TRUE(c.CriarTabela(nome, ddl)) << nome;
  }
}

// A release window that grants (the operator's level allows every kind) or
// refuses, counting how often it was opened.
class TLiberacaoRoteiro {
 public:
  // Registers a handler that runs whenever TfrmLiberacao would open and plays the whole window
  // inside that call. It captures this, so the object must not be copied or moved, and must stay
  // alive while dlg can still open that window.
  explicit TLiberacaoRoteiro(TDialogosRoteiro& dlg) {
    dlg.AoAbrir("TfrmLiberacao", [this](const TJsonObject&) {
      tLiberacao* l = LiberacaoEmExibicao();
      // Counted before the null check, so Aberturas can be higher than the size of Tipos if the
      // window opens with no release on display.
      ++Aberturas;
      if (!l) return;
      // Tipos grows with each opening, while Linhas and Referente keep just the latest one.
      Tipos.push_back(l->Tipo);
      Linhas = l->Linhas;
      Referente = l->Referente;
      // The window must be attached before FormShow, so that the dialog has something to call
      // back. It is detached when the handler ends, after the answer has been given.
      Janela janela(l->Dialogo());
      l->Dialogo().FormShow();
      // Read at the moment of opening, so a test can refuse once, switch the flag and be granted
      // the next time with the same object.
      if (Conceder)
        l->Dialogo().acAvancarExecute();
      else
        l->Dialogo().acFecharExecute();
    });
  }
  // Grants unless the test says otherwise. Granting runs the dialog's own advance action, so its
  // checks still apply to the logged-in operator.
  bool Conceder = true;
  int Aberturas = 0;
  std::vector<int> Tipos;
  std::vector<std::string> Linhas;
  std::string Referente;

 private:
  // A window without a screen: construction links it to the dialog and destruction unlinks it, so
  // the dialog is not left pointing at a dead object. Drawing, focus and closing do nothing.
  struct Janela : TJanelaLiberacao {
    explicit Janela(TDialogoLiberacao& d) : d_(d) { d_.Ligar(this); }
    ~Janela() override { d_.Ligar(nullptr); }
    void Atualizar() override {}
    void Focar(TCampoLiberacao) override {}
    void Fechar() override {}
    // Returns at once without calling the condition, so nothing in the scripted window can block
    // on it.
    void Aguardar(const std::function<bool()>&) override {}
    // Runs the posted work immediately, inside the call that posts it, because no message loop
    // exists here to run it later.
    void Postar(std::function<void()> f) override { f(); }
    // Held by reference, so the dialog must outlive this window; the handler's scope keeps to
    // that.
    TDialogoLiberacao& d_;
  };
};

class VendaLoja {
 public:
  // The banco member is built before this body runs, which gives the table creation a database to
  // work on. The login comes last and uses id 1, matching maria's row in usuarios and the operator
  // of open till 55; with another id, that till would belong to someone else.
  VendaLoja() {
    CriarTabelasDefinicoes();
    banco.Executar(kLojaVenda);
    Sessao->SetUsuarioLogado("maria", "segredo", 1, "Maria Souza");
    Sessao->SetLogado(true);
  }
  // Public so that tests can run SQL and read values directly; the database lasts as long as this
  // object.
  TBancoTeste banco;
};

#endif
