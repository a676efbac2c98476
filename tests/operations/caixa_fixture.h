// The till tests' store: the stand-in back end in this process, a terminal
// database with the tills table as the server defines it, the demo
// operator "caixa" (id 2) logged in at terminal 1, and helpers that play
// the synchronisation's part (sending the queued opening, writing the
// server's id back).
#ifndef TESTS_OPERATIONS_CAIXA_FIXTURE_H
#define TESTS_OPERATIONS_CAIXA_FIXTURE_H

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>

#include "banco_teste.h"
#include "devserver.h"
#include "dialogos_roteiro.h"
#include "funcoes.h"
#include "servidor_local.h"
#include "talmera_pdv.sessao.h"
#include "zub.conexao.h"

// The fixture below runs the real session code against a local database and a server living in the
// same process. SetUp has a fixed order: the server supplies the address and terminal for
// conf.ini, conf.ini must exist before the first TConexao, and these tables are created after it.
// Opening a till writes a local row and a queue record; SincronizarCaixa posts that record and
// copies the returned id into the row. From then on the till has two keys, hibrido_id locally and
// id on the server, and helpers must be given the right one.
inline const char* kTabelasCaixa = R"SQL(
create table financeiro_caixa (hibrido_id integer primary key autoincrement, id integer,
  operador_id integer, pdv_id integer, empresa_id integer, saldo_abertura real, saldo_fechamento real,
  saldo_fechamentocredito real, saldo_fechamentodebito real, saldo_fechamentovale real,
  data_abertura text, data_fechamento text, status text, inf_caixa text, finalizado text, uuid text);
create table usuarios (hibrido_id integer primary key autoincrement, id integer, usuario text,
  nome_completo text, senha text, chavecartao text, ativo text);
create table empresa (hibrido_id integer primary key autoincrement, id integer, empresa text,
  fantasia text, nomeresumido text, cnpj text, cidade text, parametros_venda_id integer,
  parametros_geral_id integer);
create table parametros_venda (hibrido_id integer primary key autoincrement, id integer,
  casadecimal_totalizador integer, casadecimal_unitario integer, casadecimal_quantidade integer,
  mensagem_1 text, mensagem_2 text);
create table parametros_devolucao (hibrido_id integer primary key autoincrement, id integer, msg_report text);
create table parametros_geral (hibrido_id integer primary key autoincrement, id integer, moeda_padrao_id integer);
create table moeda (hibrido_id integer primary key autoincrement, id integer, simbolo text, descricao text);
create table pessoas (hibrido_id integer primary key autoincrement, id integer, nome text, fantasia text,
  cpf_cnpj text, codigooff text, ativo text, cliente text, colaborador text, tipo_pessoa text);
insert into usuarios (id, usuario, nome_completo, ativo) values
  (1, 'admin', 'Administrador da Loja', 'true'), (2, 'caixa', 'Maria Operadora', 'true');
insert into empresa (id, empresa, fantasia, nomeresumido, cnpj, cidade, parametros_venda_id, parametros_geral_id)
  values (1, 'LOJA DEMO LTDA', 'Loja Demo', 'Matriz Centro', '11222333000181', 'São Paulo', 1, 1);
insert into parametros_venda (id, casadecimal_totalizador, casadecimal_unitario, casadecimal_quantidade)
  values (1, 2, 2, 2);
insert into parametros_geral (id, moeda_padrao_id) values (1, 1);
insert into moeda (id, simbolo, descricao) values (1, 'R$', 'Real');
insert into pessoas (id, nome, fantasia, ativo, cliente, colaborador, tipo_pessoa) values
  (1, 'Consumidor Final', 'Consumidor Final', 'true', 'true', 'false', 'f'),
  (3, 'Joana Tesoureira', 'Joana', 'true', 'true', 'true', 'f');
)SQL";

// Tests derive from this class or use it under an alias. A derived TearDown has to finish its own
// work before calling this one, which destroys the database and the server.
class TCaixaTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    servidorLocal = IniciarServidorLocal();
    servidor = servidorLocal.get();
    terminal = servidor->Terminais().at(0);
    banco = std::make_unique<TBancoTeste>();
    EscreverConf(LinhasServidorLocal(*servidor));
    ModoTeste = true;
    { TConexao c; }  // seeds zub_pdv from conf.ini, creates the queue
    banco->Executar(kTabelasCaixa);
    // Id 2 is the 'caixa' row in usuarios, and the tests compare it with the operador_id of the
    // tills this session opens.
    Sessao->SetUsuarioLogado("caixa", "caixa123", 2, "Maria Operadora");
  }

  void TearDown() override {
    banco.reset();
    servidorLocal.reset();
  }

  // Replaces the whole conf.ini, keeping the terminal and the general section and changing just
  // the server lines. Needs banco and terminal already set, and linhasServidor must end in a line
  // break because tempo_total follows it directly.
  void EscreverConf(const std::string& linhasServidor) {
    banco->Pasta().Escrever("conf.ini", "[servidor]\n" + linhasServidor + "tempo_total=10\n" +
                                            SecaoTerminal(terminal) + "[geral]\nrodape_fornecedor=www.talmera.com.br\n");
  }
  // Points the terminal at a closed port.
  void ServidorForaDoAr() { EscreverConf(LinhasServidorLocal(*servidor, "http://127.0.0.1:1")); }

  // The queue record of the local till sent as the sync would, and the
  // server's id written back into the row; returns that id.
  int64_t SincronizarCaixa() {
    // Takes the newest record, which right after an opening is the opening itself.
    std::string json = banco->Valor("select json from sincronizacao order by id desc limit 1");
    auto r = Enviar(json);
    EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "sem resposta");
    // The 64-bit default also sets the type that is read; a reply without an id gives 0.
    int64_t id = devserver::json::parse(r->body).value("id", int64_t(0));
    // There is no where clause, so the table must hold a single till when this runs. Tests that
    // open several tills delete the earlier rows first.
    banco->Executar("update financeiro_caixa set id = " + std::to_string(id));
    // Emptying the queue lets a test count later records from zero.
    banco->Executar("delete from sincronizacao");
    return id;
  }

  // A till open on both sides, with this opening balance; its server id.
  int64_t CaixaAberto(const std::string& saldo) {
    // The answer has to be in place before AbrirCaixa, which asks for the balance in a dialog.
    dialogos.ResponderTexto(saldo);
    Sessao->AbrirCaixa();
    return SincronizarCaixa();
  }

  // Posts straight to the running server's address and not to the one in conf.ini, so it still
  // works after ServidorForaDoAr. Tills and sales use this same route.
  httplib::Result Enviar(const std::string& corpo) {
    httplib::Client c(servidor->UrlBase());
    return c.Post("/api/v1/cadastro/hibrido/send-json",
                  {{"token-pdv", terminal.token}, {"empresa-id", "1"}, {"usuario-id", "2"}}, corpo,
                  "application/json");
  }

  // A closed sale of the till (local key) paid as given.
  void VendaNoCaixa(int64_t hibridoVenda, const devserver::json& pagamento) {
    std::string local = banco->Valor("select hibrido_id from financeiro_caixa order by hibrido_id desc limit 1");
    // caixa_id carries the till's local key, not the server's id, as a sale recorded at the
    // terminal would.
    devserver::json venda = {{"venda",
                              {{"hibrido_id", hibridoVenda},
                               {"caixa_id", std::stoll(local)},
                               {"status", "salva"},
                               {"pagamento", pagamento}}}};
    auto r = Enviar(venda.dump());
    ASSERT_TRUE(r && r->status == 200);
  }

  // Makes a route answer with this status and body. The fault stays registered after the call, so
  // a test that wants another answer calls LimparFalhas first.
  void Falhar(const std::string& rota, const std::string& metodo, int status, const std::string& corpo) {
    devserver::TFalha f;
    f.rota = rota;
    f.metodo = metodo;
    f.status = status;
    f.corpo = corpo;
    servidor->DefinirFalha(f);
  }

  // A plain pointer into servidorLocal, which owns the server; it is no longer valid after
  // TearDown.
  devserver::TServidor* servidor = nullptr;
  devserver::TTerminal terminal;
  std::unique_ptr<TBancoTeste> banco;
  // Answers are queued here before the action that asks for them. The texts shown pile up, which
  // is why tests call Limpar just before the step they want to check.
  TDialogosRoteiro dialogos;
  std::unique_ptr<devserver::TServidor> servidorLocal;
};

#endif
