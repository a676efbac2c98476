// The local tables the session reads, created as the back end defines them
// (every server table with its local key hibrido_id), and a small store:
// terminal 7 "CAIXA 2", one company, its sale and general parameters, the
// currency "R$", the operators maria (id 1, level 3) and joao (id 2, level 1).
#ifndef TESTS_CORE_TEST_SESSAO_TABELAS_H
#define TESTS_CORE_TEST_SESSAO_TABELAS_H

#include <string>

#include "banco_teste.h"
#include "sqlconector.h"

// Apart from zub_pdv, each table has two keys: hibrido_id, which SQLite numbers locally, and id, a
// plain column that may be null or repeated because the schema puts no constraint on it. Flags are
// text such as 'true' or 'N', not numbers. Only zub_pdv is created with "if not exists", so a
// table of that name already in the database is kept as it is, with its columns. The other
// statements fail when run twice on the same database, so the script belongs to a fresh one.
inline const char* kTabelasSessao = R"SQL(
create table if not exists zub_pdv (token_remoto text, apelido text, primeira_sinc text, id integer,
  status text, layout text, active_checkout text, requisitar_vendedor text, permitir_vendas text,
  permitir_busca_produtos text, requisitar_cpf_nota text, conferencia_pre_venda text,
  venda_somente_atraves_de_pre_venda text, print_promissoria text, print_carne text,
  gerar_controle_entrega text, update_table_sell text, tabela_preco_id integer,
  produtos_armazenamento_id integer, conta_corrente_id integer, modelo_pre_venda text,
  acima_de text, tabela_acima_de text, tipo_acima_de text);
create table empresa (hibrido_id integer primary key autoincrement, id integer, empresa text,
  fantasia text, nomeresumido text, cnpj text, cidade text, uf text, parametros_venda_id integer,
  parametros_geral_id integer, parametros_fiscal_id integer, schema_info_id text);
create table parametros_venda (hibrido_id integer primary key autoincrement, id integer,
  casadecimal_totalizador integer, casadecimal_unitario integer, casadecimal_quantidade integer,
  prazo_validade_orcamento integer, venda_sem_estoque text, gerar_nfce_cartao text,
  gerar_nfce_crediario text, exigir_liberacao_senha text, informar_vendedor text,
  codigo_balanca text, modelo_promissoria text, mensagem_1 text, mensagem_2 text,
  notificacao_report_venda text);
create table parametros_devolucao (hibrido_id integer primary key autoincrement, id integer,
  msg_report text, devolucao_display text, dias_maximodevolucao text);
create table parametros_geral (hibrido_id integer primary key autoincrement, id integer,
  moeda_padrao_id integer);
create table moeda (hibrido_id integer primary key autoincrement, id integer, simbolo text,
  descricao text, ativo text);
create table usuarios (hibrido_id integer primary key autoincrement, id integer, usuario text,
  nome_completo text, senha text, chavecartao text, ativo text);
create table usuario_schema (hibrido_id integer primary key autoincrement, id integer,
  usuario_id integer, nivel_id integer, ativo text);
create table serie_fiscal (hibrido_id integer primary key autoincrement, id integer, serie text,
  modelo_documento_id integer, documento integer);
create table financeiro_caixa (hibrido_id integer primary key autoincrement, id integer,
  operador_id integer, pdv_id integer, empresa_id integer, saldo_abertura real,
  data_abertura text, status text, uuid text, finalizado text);
create table nivel_itens (hibrido_id integer primary key autoincrement, id integer,
  nivel_id integer, talmera_recurso_acao_id integer, permissao text);
create table recurso_acao (hibrido_id integer primary key autoincrement, id integer,
  recurso_id integer, acao text, url text, metodo text);
create table recurso (hibrido_id integer primary key autoincrement, id integer, nome text);
create table produtos (hibrido_id integer primary key autoincrement, id integer,
  gradeamento_id integer, descricao text, gtin text, referencia text, marca_id integer,
  saldo_disponivel real, preco_custo_g real);
create table produtos_marcas (hibrido_id integer primary key autoincrement, id integer, descricao text);
create table produtos_preco_venda (hibrido_id integer primary key autoincrement, id integer,
  produto_id integer, tabela_id integer, valor real);
create table tabela_preco (hibrido_id integer primary key autoincrement, id integer,
  prioridade integer, descricao text, ativo text);
)SQL";

// The rows are linked by id, not by hibrido_id: company 1 points to sale parameters 10 and general
// parameters 20, which point to currency 30. The parameter rows get hibrido_id 1 from SQLite, so a
// lookup through the wrong key finds nothing. Totals have 2 decimals and quantities 3, which
// exposes a mix-up of the two columns. Some texts carry spaces at both ends on purpose of the
// checks: the receipt footer, for one, expects ' CAIXA 2 ' trimmed. User levels come through
// usuario_schema, where usuario_id 1 has level 3 and usuario_id 2 has level 1.
inline const char* kLojaSessao = R"SQL(
insert into zub_pdv (token_remoto, apelido, primeira_sinc, id, tabela_preco_id, active_checkout)
  values ('tk-123', ' CAIXA 2 ', 'N', 7, 4, 'true');
insert into empresa (id, empresa, fantasia, nomeresumido, cnpj, cidade, parametros_venda_id,
  parametros_geral_id, schema_info_id)
  values (1, 'LOJA EXEMPLO LTDA', 'Loja Exemplo', 'LOJA 1', '12345678000199', 'Curitiba', 10, 20, ' s1 ');
insert into parametros_venda (id, casadecimal_totalizador, casadecimal_unitario, casadecimal_quantidade)
  values (10, 2, 2, 3);
insert into parametros_devolucao (id, msg_report) values (1, ' troca em 30 dias ');
insert into parametros_geral (id, moeda_padrao_id) values (20, 30);
insert into moeda (id, simbolo, descricao) values (30, ' R$ ', 'Real');
insert into usuarios (id, usuario, nome_completo) values (1, 'maria', 'Maria Souza'), (2, 'joao', 'Joao Lima');
insert into usuario_schema (usuario_id, nivel_id) values (1, 3), (2, 1);
)SQL";

// Tables and the store, with maria logged in.
inline void CriarLojaSessao(TBancoTeste& b) {
  // The order matters: the inserts need the tables, and the login names user id 1, which the
  // inserts create. Call it once for each test database, since most of the create statements
  // cannot be repeated. Sessao is shared by the process, so the login replaces whatever user an
  // earlier test left there.
  b.Executar(kTabelasSessao);
  b.Executar(kLojaSessao);
  Sessao->SetUsuarioLogado("maria", "segredo", 1, "Maria Souza");
}

// A value as an SQL literal, or null.
inline std::string Literal(const char* v) { return v ? QuotedStr(v) : "null"; }

#endif
