// The store of the release tests: the session's tables plus nivel and
// log_hibrido, operators, supervisors and their levels, and a scripted
// release window that the tests drive in place of the Qt one.
//
//   id  user   name              password    level  note
//    1  maria  Maria Souza       maria123    3      the logged operator
//    2  joao   Joao Lima         joao123     1      an unrestricted operator
//    5  ana    Ana Supervisora   ana123      2      card 7788 (Base64, blanks around)
//    6  bia    Bia Gerente       bia123      1
//    7  rui    Rui Inativo       rui123      2      usuarios.ativo 'false'
//    8  leo    Leo Fora          leo123      2      usuario_schema.ativo 'false'
//    9  sem    Sem Schema        sem123      -      no usuario_schema row
//   10  cid    Cid Cartao        cid123      2      card 9900 stored without Base64
//   11  gil    Gil Limite        gil123      4      over the limit, not overdue
//   12  zeca   Zeca Sem Nivel    zeca123     9      no nivel row
//
// Level 2 may do everything; level 3 may remove items only (ctrl-a and
// vercusto 'false', no row for cancelling a sale, every flag 'false').
#ifndef TESTS_CORE_TEST_LIBERACAO_LOJA_H
#define TESTS_CORE_TEST_LIBERACAO_LOJA_H

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "banco_teste.h"
#include "controller.liberacao.h"
#include "devserver.h"
#include "dialogos_roteiro.h"
#include "funcoes.h"
#include "test_sessao_tabelas.h"

inline const char* kTabelasLiberacao = R"SQL(
create table nivel (hibrido_id integer primary key autoincrement, id integer,
  permitir_venda_sem_saldo text, permitir_limite_excedido text, permitir_venda_inadimplente text,
  dispensar_juros text, permitir_divergencia_itens text, permitir_venda_sem_pre_venda text);
create table log_hibrido (hibrido_id integer primary key autoincrement, id integer,
  usuario_requerente_id integer, usuario_liberacao_id integer, tabela text, text text, acao text,
  tipo_liberacao text, referencia text, referente text, hash text, flag text, datacriacao text);
insert into empresa (id, empresa, fantasia, nomeresumido, cnpj, cidade, parametros_venda_id,
  parametros_geral_id, schema_info_id)
  values (1, 'LOJA EXEMPLO LTDA', 'Loja Exemplo', 'LOJA 1', '12345678000199', 'Curitiba', 10, 20, ' s1 ');
insert into parametros_venda (id, casadecimal_totalizador, casadecimal_unitario, casadecimal_quantidade,
  exigir_liberacao_senha) values (10, 2, 2, 3, 'false');
insert into usuario_schema (usuario_id, nivel_id, ativo) values
  (1, 3, 'true'), (2, 1, 'true'), (5, 2, 'true'), (6, 1, 'true'), (7, 2, 'true'), (8, 2, ' False '),
  (10, 2, 'true'), (11, 4, 'true'), (12, 9, 'true');
insert into nivel (id, permitir_venda_sem_saldo, permitir_limite_excedido, permitir_venda_inadimplente,
  dispensar_juros, permitir_divergencia_itens, permitir_venda_sem_pre_venda) values
  (2, ' true ', 'true', 'true', 'true', 'true', 'true'),
  (3, 'false', 'false', 'false', 'false', 'false', 'false'),
  (4, 'false', 'true', 'false', 'false', 'false', 'false');
insert into recurso (id, nome) values (1, 'vendas');
insert into recurso_acao (id, recurso_id, acao, url, metodo) values
  (10, 1, 'alterar preço', '/vendas/ctrl-a', 'get'),
  (11, 1, 'remover item', '/vendas/{p}/item/{p}', 'delete'),
  (12, 1, 'cancelar', '/vendas/{p}', 'delete'),
  (13, 1, 'ver custo', '/vendas/{p}/vercusto', 'get');
insert into nivel_itens (nivel_id, talmera_recurso_acao_id, permissao) values
  (2, 10, 'true'), (2, 11, 'true'), (2, 12, 'true'), (2, 13, 'true'),
  (3, 10, 'false'), (3, 11, 'true'), (3, 13, 'false');
)SQL";

struct TUsuarioLoja {
  int id;
  const char* usuario;
  const char* nome;
  const char* senha;
  const char* cartao;  // as stored in chavecartao
  const char* ativo;
};

inline const TUsuarioLoja kUsuariosLoja[] = {
    {1, "maria", "Maria Souza", "maria123", "", "true"},
    {2, "joao", "Joao Lima", "joao123", "", "true"},
    {5, "ana", "Ana Supervisora", "ana123", "  Nzc4OA== ", "true"},
    {6, "bia", "Bia Gerente", "bia123", "", "true"},
    {7, "rui", "Rui Inativo", "rui123", "", "false"},
    {8, "leo", "Leo Fora", "leo123", "", "true"},
    {9, "sem", "Sem Schema", "sem123", "", "true"},
    {10, "cid", "Cid Cartao", "cid123", "9900", "true"},
    {11, "gil", "Gil Limite", "gil123", "", "true"},
    {12, "zeca", "Zeca Sem Nivel", "zeca123", "", "true"},
};

// The tables, the store, and maria logged in (the store's short name read
// as the login does).
inline void CriarLojaLiberacao(TBancoTeste& b) {
  b.Executar(kTabelasSessao);
  b.Executar(kTabelasLiberacao);
  for (const auto& u : kUsuariosLoja) {
    // Stored as the server sends it: upper-case hexadecimal is read too.
    std::string md5 = u.id == 5 ? UpperCase(MD5Texto(u.senha)) : MD5Texto(u.senha);
    b.Executar("insert into usuarios (id, usuario, nome_completo, senha, chavecartao, ativo) values (" +
               std::to_string(u.id) + ", " + QuotedStr(u.usuario) + ", " + QuotedStr(u.nome) + ", " +
               QuotedStr(md5) + ", " + QuotedStr(u.cartao) + ", " + QuotedStr(u.ativo) + ")");
  }
  Sessao->SetUsuarioLogado("maria", "maria123", 1, "Maria Souza");
  Sessao->GetEmpresaId();
}

// The release window as a test drives it: records focus changes, panel
// texts and the closing; runs posted calls while it waits, on the test's
// thread. Hooks let a test act at a panel text (on the test's thread) or at
// a post (on the polling thread, before it waits again).
class TJanelaRoteiro : public TJanelaLiberacao {
 public:
  explicit TJanelaRoteiro(TDialogoLiberacao& d) : d_(d) { d_.Ligar(this); }
  ~TJanelaRoteiro() override { d_.Ligar(nullptr); }

  void Mostrar() { d_.FormShow(); }

  void Atualizar() override {
    ++atualizacoes;
    if (d_.Aguardando() && (Status.empty() || Status.back() != d_.StatusEspera)) {
      Status.push_back(d_.StatusEspera);
      if (AoStatus) AoStatus(d_.StatusEspera);
    }
  }
  void Focar(TCampoLiberacao campo) override { Focos.push_back(campo); }
  void Fechar() override { ++Fechamentos; }
  void Aguardar(const std::function<bool()>& pronto) override {
    if (AoAguardar) AoAguardar();
    auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      std::function<void()> f;
      {
        std::unique_lock l(m_);
        cv_.wait_until(l, limite, [&] { return !fila_.empty() || pronto(); });
        if (!fila_.empty()) {
          f = std::move(fila_.front());
          fila_.pop_front();
        } else if (pronto()) {
          return;
        } else {
          ADD_FAILURE() << "a espera não terminou";
          return;
        }
      }
      f();
    }
  }
  void Postar(std::function<void()> chamada) override {
    int n;
    {
      std::lock_guard l(m_);
      n = ++postagens_;
    }
    if (NaThreadAoPostar) NaThreadAoPostar(n);
    std::lock_guard l(m_);
    fila_.push_back(std::move(chamada));
    cv_.notify_all();
  }

  bool Fechada() const { return Fechamentos > 0; }

  std::vector<std::string> Status;  // waiting-panel texts, in order
  std::vector<TCampoLiberacao> Focos;
  int Fechamentos = 0;
  int atualizacoes = 0;
  std::function<void(const std::string&)> AoStatus;
  std::function<void()> AoAguardar;
  std::function<void(int)> NaThreadAoPostar;  // the n-th post, on the polling thread

 private:
  TDialogoLiberacao& d_;
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> fila_;
  int postagens_ = 0;
};

// The database, the scripted dialogs and the store; Abrir makes the next
// showing of the release window run the given script.
class LiberacaoBase : public ::testing::Test {
 protected:
  void SetUp() override { CriarLojaLiberacao(banco); }

  // What the operator does while the dialog is shown.
  void AoAbrir(std::function<void(TJanelaRoteiro&, TDialogoLiberacao&)> roteiro) {
    dlg.AoAbrir("TfrmLiberacao", [this, roteiro](const TJsonObject&) {
      tLiberacao* l = LiberacaoEmExibicao();
      ASSERT_NE(l, nullptr);
      TJanelaRoteiro janela(l->Dialogo());
      janela.Mostrar();
      ++aberturas;
      roteiro(janela, l->Dialogo());
      fechada = janela.Fechada();
      fechamentos = janela.Fechamentos;
    });
  }

  void ExigirSenha(bool sim) {
    banco.Executar(std::string("update parametros_venda set exigir_liberacao_senha = '") + (sim ? "true" : "false") +
                   "'");
    Sessao->LimparCache();
  }

  // Every log_hibrido row as "column=value|..." of the columns a grant writes.
  std::vector<std::string> Logs() {
    std::vector<std::string> r;
    int64_t n = banco.Contar("log_hibrido");
    for (int64_t i = 0; i < n; ++i) {
      r.push_back(banco.Valor(
          "select 'requerente=' || ifnull(usuario_requerente_id, '') || '|liberacao=' || "
          "ifnull(usuario_liberacao_id, '') || '|tabela=' || ifnull(tabela, '') || '|acao=' || ifnull(acao, '') || "
          "'|tipo=' || ifnull(tipo_liberacao, '') || '|referente=' || ifnull(referente, '') || '|hash=' || "
          "ifnull(hash, '') || '|flag=' || ifnull(flag, '') from log_hibrido order by hibrido_id limit 1 offset " +
          std::to_string(i)));
    }
    return r;
  }
  std::string TextoLog(int i = 0) {
    return banco.Valor("select text from log_hibrido order by hibrido_id limit 1 offset " + std::to_string(i));
  }

  TBancoTeste banco;
  TDialogosRoteiro dlg;
  int aberturas = 0;
  bool fechada = false;
  int fechamentos = 0;
};

// The store and the stand-in back end on a loopback port, with maria at the
// terminal and the password demanded (remote releases start from the
// credentials page).
class LiberacaoRemota : public LiberacaoBase {
 protected:
  void SetUp() override {
    LiberacaoBase::SetUp();
    devserver::TOpcoes opcoes;
    opcoes.controle = true;
    servidor = std::make_unique<devserver::TServidor>(opcoes);
    servidor->Iniciar();
    devserver::TTerminal t = servidor->Terminais().at(0);
    std::string url = servidor->UrlBase();
    banco.Pasta().Escrever("conf.ini", "[servidor]\n"
                                       "url_producao=http://127.0.0.1:1\n"
                                       "url_desenvolvimento=" + url + "\n"
                                       "url_desenvolvimento_raiz=" + url + "/api/pdv/\n"
                                       "canal_token=" + servidor->CanalToken() + "\n");
    banco.Executar("insert into zub_pdv (token_remoto, apelido, id) values (" + QuotedStr(t.token) + ", " +
                   QuotedStr(t.apelido) + ", " + std::to_string(t.id) + ")");
    ModoTeste = true;
    // The server's token is asked for with the credentials typed at login.
    Sessao->SetUsuarioLogado("admin", "admin123", 1, "Maria Souza");
    ExigirSenha(true);
  }
  void TearDown() override { servidor.reset(); }

  // A cancelled sale's request, with one detail line.
  void Pedir(tLiberacao& l) {
    l.Tipo = 2;
    l.Referente = "42";
    l.AdicionarLinha("Tipo", "Cancelar a venda 42", 15);
  }

  int64_t IdPendente() { return std::stoll(PermissaoPendenteId()); }

  std::unique_ptr<devserver::TServidor> servidor;
};

#endif
