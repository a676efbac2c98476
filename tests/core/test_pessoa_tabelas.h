// The people tables as the back end defines them (every server table with
// its local key hibrido_id), and a small store: terminal 7, two companies,
// customers, staff and price tables.
#ifndef TESTS_CORE_TEST_PESSOA_TABELAS_H
#define TESTS_CORE_TEST_PESSOA_TABELAS_H

#include "banco_teste.h"
#include "zub.conexao.h"

inline const char* kTabelasPessoa = R"SQL(
create table if not exists zub_pdv (token_remoto text, apelido text, primeira_sinc text, id integer,
  tabela_preco_id integer);
create table pessoas (hibrido_id integer primary key autoincrement, id integer, nome text,
  fantasia text, apelido text, cpf_cnpj text, codigooff text, rg_ie text, tipo_pessoa text,
  contribuinte_tributacao_id integer, empresa_registro_id integer, ativo text, colaborador text,
  cliente text, produtor_rural text, nascimento_fundacao text, datacriacao text, dataatualizacao text);
create table pessoas_fone (hibrido_id integer primary key autoincrement, id integer,
  pessoa_id integer, fone text, codigo_pais text, tipo text, contato text, ativo text,
  datacriacao text, dataatualizacao text, codigooff text);
create table pessoas_endereco (hibrido_id integer primary key autoincrement, id integer,
  pessoa_id integer, endereco text, numero text, bairro text, cidade text, uf text, cep text);
create table empresa (hibrido_id integer primary key autoincrement, id integer, empresa text,
  fantasia text, nomeresumido text, cnpj text, cidade text);
create table tabela_preco (hibrido_id integer primary key autoincrement, id integer,
  prioridade integer, descricao text, ativo text);
)SQL";

inline const char* kLojaPessoa = R"SQL(
insert into zub_pdv (token_remoto, apelido, primeira_sinc, id, tabela_preco_id) values ('tk', 'CAIXA', 'N', 7, 4);
insert into empresa (id, empresa, nomeresumido) values (3, 'LOJA CENTRO LTDA', 'CENTRO'), (5, 'LOJA BAIRRO LTDA', 'BAIRRO');
insert into tabela_preco (id, descricao, ativo) values (4, 'VAREJO', 'true'), (6, 'ATACADO', 'true'),
  (8, 'ANTIGA', 'false');
insert into pessoas (id, nome, fantasia, cpf_cnpj, ativo, colaborador, empresa_registro_id) values
  (10, 'MARIA PEREIRA', 'MARIA MODAS', '111.222.333-44', 'true', 'false', 3),
  (11, 'PEREIRA MARIA', '', '55566677788', 'true', 'false', 3),
  (12, 'JOHN O''BRIEN', 'PUB', '', 'true', 'false', 3),
  (13, 'DESCONTO 100% LTDA', '', '', 'true', 'false', 3),
  (14, 'DESCONTO 1000 LTDA', '', '', 'true', 'false', 3),
  (15, 'ANA INATIVA', '', '', 'false', 'false', 3),
  (20, 'CARLOS VENDEDOR', '', '', 'true', 'true', 3),
  (21, 'BEATRIZ VENDEDORA', '', '', 'true', 'true', 5),
  (22, 'DANIEL DEMITIDO', '', '', 'false', 'true', 3),
  (23, '  ', '', '', 'true', 'false', 3);
insert into pessoas (id, nome, codigooff, ativo, cliente) values
  (null, 'ZECA OFFLINE', '000007010320240900', 'true', 'true');
insert into pessoas_fone (pessoa_id, fone, codigo_pais) values (10, '45999123456', '55'),
  (11, '4533334444', '55'), (12, '5511988887777', '55');
insert into pessoas_fone (pessoa_id, fone, codigo_pais, codigooff) values
  (null, '41977776666', '55', '000007010320240900');
)SQL";

inline void CriarLojaPessoa(TBancoTeste& b) {
  b.Executar(kTabelasPessoa);
  { TConexao programa; }  // as at start-up: the program's own tables (the queue)
  b.Executar(kLojaPessoa);
}

#endif
