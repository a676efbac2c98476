#include "model.sinc.down.h"

#include <fcntl.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "arquivoprivado.h"
#include "formatacao.h"
#include "funcoes.esquema.h"
#include "funcoes.h"
#include "indice.pesquisa.h"
#include "model.request.http.h"
#include "sqlquery.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "zub.conexao.h"

std::atomic<bool> PrimeiraSincronizacaoConfirmada{false};

namespace {

// The fault of DefinirFalhaDeStatus; armada spares the status lines the lock
// when there is none.
struct TFalhaDeStatus {
  std::mutex m;
  std::function<void(const std::string&)> falha;
  std::atomic<bool> armada{false};
};

TFalhaDeStatus& FalhaDeStatus() {
  static TFalhaDeStatus f;
  return f;
}

void AplicarFalhaDeStatus(const std::string& texto) {
  TFalhaDeStatus& f = FalhaDeStatus();
  if (!f.armada.load(std::memory_order_relaxed)) return;
  std::function<void(const std::string&)> falha;
  {
    std::lock_guard l(f.m);
    falha = f.falha;
  }
  if (falha) falha(texto);
}

}  // namespace

void DefinirFalhaDeStatus(std::function<void(const std::string&)> falha) {
  TFalhaDeStatus& f = FalhaDeStatus();
  std::lock_guard l(f.m);
  f.armada = static_cast<bool>(falha);
  f.falha = std::move(falha);
}

namespace fs = std::filesystem;

namespace {

// Till rows (built whole, as their checks read them) stored per transaction.
constexpr int kLinhasPorBloco = 100;
// A block of package rows ends as soon as another thread waits for the
// database (which then waits for one row and the commit), and at the
// latest at these, so that its commit stays short.
constexpr int kMaximoLinhasPorBloco = 5000;
constexpr auto kTempoMaximoBloco = std::chrono::milliseconds(20);
constexpr auto kIntervaloPassos = std::chrono::milliseconds(5000);
constexpr auto kEsperaAposErro = std::chrono::milliseconds(1000);
// The sync package, in the program folder while it is imported.
const char* const kArquivoPacote = "pacote.json";
// What of a reply goes to the logs.
bool Logado() { return Sessao && Sessao->GetLogado(); }

bool EhTabela(const std::string& tabela, std::string_view nome) { return SameText(Trim(tabela), nome); }

// Masked before it is cut, so that no secret is left half shown at the cut.
std::string Resumo(const std::string& texto, size_t limite = kRespostaNoLog) {
  std::string s = MascararSegredos(texto);
  return s.size() > limite ? s.substr(0, limite) + "..." : s;
}

std::string Duracao(std::chrono::steady_clock::duration d) {
  auto s = std::chrono::duration_cast<std::chrono::seconds>(d).count();
  char b[32];
  std::snprintf(b, sizeof b, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return b;
}

// The text a failed request leaves on the status: the server's msg, else
// the reply itself when it is short text, else a plain notice.
std::string MensagemRequisicao(const TRequisicao& r) {
  TJsonObject o;
  if (TJsonObject::TentarParse(r.Resposta.Text(), o)) {
    std::string msg = Trim(o.Ler("msg").AsString());
    if (!msg.empty()) return msg;
  }
  std::string texto = Trim(r.Resposta.Text());
  if (!texto.empty() && texto.front() != '{' && texto.front() != '<' && texto.size() <= 200) return texto;
  if (r.Status == 0) return "Falha na comunicação com o servidor";
  return "Falha na comunicação com o servidor (status " + std::to_string(r.Status) + ")";
}

// A file over HTTP(S) into pasta/nome: saved only from a 2xx reply, through
// a temporary file that then takes the name.
bool BaixarParaPasta(const std::string& url, const std::string& pasta, const std::string& nome, std::string& erro) {
  TRequisicao r;
  r.UrlBase = url;
  r.Metodo = "get";
  r.LimiteResposta = LimiteBytes(TLimite::Imagem);
  r.Tipo = TTipoRequisicao::Transferencia;
  if (!r.Executar(false)) {
    erro = "status " + std::to_string(r.Status);
    return false;
  }
  const std::string& corpo = r.Resposta.Text();
  if (corpo.empty()) {
    erro = "resposta vazia";
    return false;
  }
  std::string motivo;
  if (!GravarArquivoAtomico(pasta + nome, corpo, 0644, &motivo)) {
    erro = motivo;
    return false;
  }
  return true;
}

bool SoDigitos(const std::string& s) {
  if (s.empty() || s.size() > 18) return false;
  for (char ch : s)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// A bare file name: no folder, no way up, nothing a path would read.
bool NomeArquivoSimples(const std::string& s) {
  if (s.empty() || s == "." || s.find("..") != std::string::npos) return false;
  for (char ch : s)
    if (ch == '/' || ch == '\\' || static_cast<unsigned char>(ch) < 32 || ch == ':') return false;
  return true;
}

// The first bytes of a file, for the log.
std::string PrimeirosBytes(const std::string& caminho, size_t n) {
  std::ifstream f(caminho, std::ios::binary);
  std::string lido(n, '\0');
  f.read(lido.data(), static_cast<std::streamsize>(n));
  lido.resize(static_cast<size_t>(std::max<std::streamsize>(0, f.gcount())));
  return lido;
}

// The file's text from its first character that is not blank, up to a few
// kilobytes ("" when it holds nothing else).
std::string InicioDoArquivo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::string lido;
  char bloco[4096];
  while (f.read(bloco, sizeof bloco), f.gcount() > 0) {
    lido.append(bloco, static_cast<size_t>(f.gcount()));
    size_t i = lido.find_first_not_of(" \t\r\n");
    if (i != std::string::npos) return lido.substr(i, 1024);
    lido.clear();
  }
  return "";
}

std::string ParaLog(std::string s) {
  for (char& ch : s)
    if (static_cast<unsigned char>(ch) < 32) ch = '?';
  return s;
}

std::string ParaLogTexto(const std::string& s) { return ParaLog(s.size() > 40 ? s.substr(0, 40) + "..." : s); }

}  // namespace

// ------------------------------------------------------------ row writer

namespace {

// A row's member by its name (letter case aside): the last of that name,
// which is the one the tree keeps. nullptr when absent (read as null).
const TMembroLinha* MembroDe(const TMembrosLinha& linha, std::string_view nome) {
  const TMembroLinha* achado = nullptr;
  for (const TMembroLinha& m : linha)
    if (jsonpack::ChaveIgual(m.nome, nome)) achado = &m;
  return achado;
}

// The member's value as a handle reads it (rare kinds only: built on demand).
TJsonValor ComoValor(const TMembroLinha& m, TJsonArray& dono) {
  dono.No()->itens.clear();
  if (m.texto)
    dono.No()->itens.emplace_back(std::string(m.vista));
  else
    dono.No()->itens.push_back(m.valor);
  return dono.Item(0);
}

// TJsonValor::AsString of the member.
std::string TextoDe(const TMembroLinha* m) {
  if (!m) return "";
  if (m->texto) return std::string(m->vista);
  if (std::holds_alternative<int64_t>(m->valor)) return std::to_string(std::get<int64_t>(m->valor));
  if (std::holds_alternative<std::nullptr_t>(m->valor)) return "";
  TJsonArray dono;
  return ComoValor(*m, dono).AsString();
}

// TJsonValor::AsInteger of the member.
int64_t InteiroDe(const TMembroLinha* m) {
  if (!m) return 0;
  if (!m->texto && std::holds_alternative<int64_t>(m->valor)) return std::get<int64_t>(m->valor);
  TJsonArray dono;
  return ComoValor(*m, dono).AsInteger();
}

// TConexao::TextoValor of the member.
std::string TextoSQLDe(const TMembroLinha* m) {
  if (!m) return "";
  return m->texto ? std::string(m->vista) : TConexao::TextoValor(m->valor);
}

// The members that key a row (nullptr: absent).
struct TChavesLinha {
  const TMembroLinha* id = nullptr;
  const TMembroLinha* grade = nullptr;
  const TMembroLinha* hibrido = nullptr;
};

TChavesLinha ChavesDe(const TMembrosLinha& linha) {
  TChavesLinha c;
  for (const TMembroLinha& m : linha) {
    if (m.nome.size() == 2 && jsonpack::ChaveIgual(m.nome, "id")) c.id = &m;
    if (m.nome.size() == 14 && jsonpack::ChaveIgual(m.nome, "gradeamento_id")) c.grade = &m;
    if (m.nome.size() == 10 && jsonpack::ChaveIgual(m.nome, "hibrido_id")) c.hibrido = &m;
  }
  return c;
}

bool VazioSQL(const TMembroLinha& m) {
  return m.texto ? m.vista.empty() : TConexao::TextoValor(m.valor).empty();
}

}  // namespace

// Stores the rows of one table as the check of TConexao::ChecaSQL, then
// its insert (TConexao::InserirLote) or update (TConexao::AtualizarLote)
// would, one row at a time, with statements prepared once and values
// bound: the same rows and values, without building and parsing SQL text
// for each row, nor a tree for the row. Column names in the statements are
// the table's own. Made and used with the database lock held; it may live
// across transactions (its statements are reset after each use).
class TGravadorTabela {
 public:
  TGravadorTabela(TConectorSQLite& c, const std::string& tabela) : conector_(c), db_(c.Handle()), tabela_(tabela) {
    auto trava = c.Travar();
    produtos_ = EhTabela(tabela, "produtos");
    porHibrido_ = EhTabela(tabela, "vendas") || EhTabela(tabela, "venda_itens") || EhTabela(tabela, "financeiro_caixa");
    sqlite3_stmt* st = Fixo("select name from pragma_table_info(?1)");
    sqlite3_bind_text(st, 1, tabela.c_str(), static_cast<int>(tabela.size()), SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const char* nome = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      colunas_.push_back(nome ? nome : "");
      std::string m = LowerCase(colunas_.back());
      if (m == "id") colunaId_ = static_cast<int>(colunas_.size()) - 1;
      if (m == "gradeamento_id") colunaGrade_ = static_cast<int>(colunas_.size()) - 1;
      minusculas_.push_back(std::move(m));
    }
    Terminar(st, rc, "pragma_table_info");
    if (colunas_.empty()) throw ESQL("Tabela Invalida " + tabela);
    if (!porHibrido_) {
      const std::string vazia = "select not exists (select 1 from " + tabela_ + ")";
      st = Fixo(vazia);
      rc = sqlite3_step(st);
      vaziaNoInicio_ = rc == SQLITE_ROW && sqlite3_column_int(st, 0) == 1;
      Terminar(st, rc == SQLITE_ROW ? SQLITE_DONE : rc, vazia);
    }
    indexada_.assign(colunas_.size(), 0);
    st = Fixo("select distinct ii.cid from pragma_index_list(?1) il, pragma_index_info(il.name) ii");
    sqlite3_bind_text(st, 1, tabela.c_str(), static_cast<int>(tabela.size()), SQLITE_TRANSIENT);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const int c = sqlite3_column_int(st, 0);
      if (c >= 0 && c < static_cast<int>(colunas_.size()) && c != colunaId_) indexada_[static_cast<size_t>(c)] = 1;
    }
    Terminar(st, rc, "pragma_index_info");
    // Rows found by the check are updated by their rowid, where the table
    // has one and no column takes its name.
    comRowid_ = std::none_of(minusculas_.begin(), minusculas_.end(),
                             [](const std::string& c) { return c == "rowid" || c == "_rowid_" || c == "oid"; });
    if (comRowid_) {
      sqlite3_stmt* teste = nullptr;
      const std::string sql = "select rowid from " + tabela_ + " limit 0";
      comRowid_ = sqlite3_prepare_v2(db_, sql.c_str(), -1, &teste, nullptr) == SQLITE_OK;
      sqlite3_finalize(teste);
    }
  }

  ~TGravadorTabela() {
    auto trava = conector_.Travar();
    for (auto& [_, st] : preparados_) sqlite3_finalize(st);
  }

  TGravadorTabela(const TGravadorTabela&) = delete;
  TGravadorTabela& operator=(const TGravadorTabela&) = delete;

  // Check, then insert or update.
  void Gravar(const TMembrosLinha& linha) {
    const TChavesLinha chaves = ChavesDe(linha);
    Mapear(linha);
    if (!NaoGravada(chaves) && Existe(chaves)) {
      Atualizar(chaves);
    } else {
      Inserir();
      if (vaziaNoInicio_) Gravada(chaves);
    }
  }

  // Update by the row's key, whatever the check would say (the till rows).
  void Atualizar(const TMembrosLinha& linha) {
    const TChavesLinha chaves = ChavesDe(linha);
    Mapear(linha);
    iguais_.assign(escolhidas_.size(), 0);
    alvos_.clear();
    Atualizar(chaves);
  }

  const std::string& Tabela() const { return tabela_; }

  // A fixed statement with text parameters ?1, ?2, ...
  void Executar(const std::string& sql, std::initializer_list<std::string_view> valores) {
    sqlite3_stmt* st = Fixo(sql);
    int i = 1;
    for (std::string_view v : valores) sqlite3_bind_text(st, i++, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
    Terminar(st, Passo(st), sql);
  }

 private:
  bool PorGrade(const TChavesLinha& chaves) const { return produtos_ && !TextoDe(chaves.grade).empty(); }

  // A table that was empty when this writer was made holds only the rows
  // it has written since (nothing else writes the server's tables, and the
  // tables the terminal also writes are left out): a row whose numeric id
  // it never wrote is not there, and needs no look; nor a product's grade
  // variation, numbered, of an id whose every row it wrote had a numbered
  // variation (the variations of a product come one after the other). Any
  // other row (a text id, an id written before) is looked up as always.
  static std::optional<int64_t> Inteiro(const TMembroLinha* m) {
    if (!m || m->texto || !std::holds_alternative<int64_t>(m->valor)) return std::nullopt;
    return std::get<int64_t>(m->valor);
  }

  bool NaoGravada(const TChavesLinha& chaves) const {
    const std::optional<int64_t> id = Inteiro(chaves.id);
    if (!vaziaNoInicio_ || !id) return false;
    if (ultimoId_ && *id == *ultimoId_) {
      if (!produtos_ || !ultimoCompleto_) return false;
      const std::optional<int64_t> grade = Inteiro(chaves.grade);
      return grade && std::find(gradesDoUltimo_.begin(), gradesDoUltimo_.end(), *grade) == gradesDoUltimo_.end();
    }
    return !idsGravados_.contains(*id);
  }

  void Gravada(const TChavesLinha& chaves) {
    const int64_t id = InteiroDe(chaves.id);
    if (!ultimoId_ || id != *ultimoId_) {
      const bool novo = idsGravados_.insert(id).second;
      ultimoCompleto_ = novo && Inteiro(chaves.id).has_value();
      ultimoId_ = id;
      gradesDoUltimo_.clear();
    }
    const std::optional<int64_t> grade = Inteiro(chaves.grade);
    if (grade && ultimoCompleto_)
      gradesDoUltimo_.push_back(*grade);
    else
      ultimoCompleto_ = false;
  }

  // The update of the columns mapped, less those iguais_ marks. The key id
  // is never set, nor an empty grade key of a product (it would blank every
  // grade variation).
  void Atualizar(const TChavesLinha& chaves) {
    const TMembroLinha* id = chaves.id;
    const TMembroLinha* hibrido = chaves.hibrido;
    if (InteiroDe(id) <= 0 && InteiroDe(hibrido) <= 0) return;
    size_t k = 0;
    std::erase_if(escolhidas_, [&](const auto& e) {
      return iguais_[k++] || e.first == colunaId_ || (produtos_ && e.first == colunaGrade_ && VazioSQL(*e.second));
    });
    if (escolhidas_.empty()) return;
    const TMembroLinha* grade = chaves.grade;
    const bool porGrade = PorGrade(chaves);
    const bool porRowid = alvos_.size() == 1;
    Chave(porRowid ? 'R' : porGrade ? 'G' : 'U');
    const int n = static_cast<int>(escolhidas_.size());
    sqlite3_stmt* st = Preparado(chave_, [&] {
      std::string sql = "update " + tabela_ + " set ";
      for (int j = 0; j < n; ++j) sql += (j ? "," : "") + colunas_[escolhidas_[j].first] + "=?" + std::to_string(j + 1);
      std::string a = "?" + std::to_string(n + 1), b = "?" + std::to_string(n + 2);
      if (porRowid)
        sql += " where rowid = " + a;
      else if (produtos_)
        sql += " where id = " + a + (porGrade ? " and gradeamento_id = " + b : "");
      else if (porHibrido_)
        sql += ", id = " + a + " where hibrido_id = " + b;
      else
        sql += " where id = " + a;
      return sql;
    });
    for (int j = 0; j < n; ++j) Ligar(st, j + 1, escolhidas_[j].second, false);
    if (porRowid) {
      sqlite3_bind_int64(st, n + 1, alvos_.front());
    } else {
      Ligar(st, n + 1, id, false);
      if (porGrade) Ligar(st, n + 2, grade, false);
      if (porHibrido_ && !produtos_) Ligar(st, n + 2, hibrido, false);
    }
    Concluir(st, Passo(st), "update ", tabela_);
  }

  // Whether the row is there to be updated (a product once per grade
  // variation). Meanwhile it marks in iguais_ the mapped columns that an
  // index holds and whose value already is the one an update would store,
  // in every row that update would touch: set again, each would rewrite its
  // index entries for nothing. That comparison is SQLite's own (the column's
  // affinity applied to the new value, bytes compared as they are). It also
  // keeps in alvos_ the rowids of those rows, so that an update of one row
  // finds it without a second search. Both only where the update finds its
  // rows by the key looked up here. A product given a grade variation is
  // looked for in that variation only, the one the update would touch: its
  // other variations are not read at all.
  bool Existe(const TChavesLinha& chaves) {
    const bool comparar = produtos_ || !porHibrido_;
    const std::string grade = produtos_ ? TextoDe(chaves.grade) : std::string();
    const bool porGrade = !grade.empty();
    comparadas_.clear();
    if (comparar)
      for (size_t k = 0; k < escolhidas_.size(); ++k)
        if (indexada_[static_cast<size_t>(escolhidas_[k].first)]) comparadas_.push_back(k);
    const int n = static_cast<int>(comparadas_.size());
    chave_.assign(produtos_ ? (porGrade ? "EG" : "EP") : "EI");
    for (size_t k : comparadas_) {
      chave_.push_back(static_cast<char>(escolhidas_[k].first & 0xff));
      chave_.push_back(static_cast<char>((escolhidas_[k].first >> 8) & 0xff));
    }
    // Columns: the key read, whether the row is one the update would touch,
    // then one flag per column compared.
    sqlite3_stmt* st = Preparado(chave_, [&] {
      std::string sql = produtos_ ? "select gradeamento_id, " : "select id, ";
      const std::string alvo = porGrade ? "gradeamento_id = ?" + std::to_string(n + 2) : std::string("1");
      sql += alvo;
      for (int j = 0; j < n; ++j) {
        const std::string igual =
            colunas_[escolhidas_[comparadas_[j]].first] + " is ?" + std::to_string(j + 1) + " collate binary";
        sql += "," + (porGrade ? "case when " + alvo + " then " + igual + " end" : igual);
      }
      if (comparar && comRowid_) sql += ", rowid";
      return sql + " from " + tabela_ + " where id = ?" + std::to_string(n + 1) + (porGrade ? " and " + alvo : "");
    });
    for (int j = 0; j < n; ++j) Ligar(st, j + 1, escolhidas_[comparadas_[j]].second, false);
    Ligar(st, n + 1, chaves.id, false);
    if (porGrade) Ligar(st, n + 2, chaves.grade, false);
    const int64_t procurado = produtos_ ? 0 : InteiroDe(chaves.id);
    bool algum = false, mesmaGrade = false, achou = false;
    int alvos = 0;
    alvos_.clear();
    iguais_.assign(escolhidas_.size(), 0);
    for (size_t k : comparadas_) iguais_[k] = 1;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      if (produtos_) {
        algum = true;
        const char* g = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (grade == (g ? g : "")) mesmaGrade = true;
      } else if (sqlite3_column_int64(st, 0) == procurado) {
        achou = true;
      }
      if (sqlite3_column_int(st, 1) != 1) continue;
      ++alvos;
      if (comparar && comRowid_) alvos_.push_back(sqlite3_column_int64(st, n + 2));
      for (int j = 0; j < n; ++j)
        if (sqlite3_column_type(st, j + 2) == SQLITE_NULL || sqlite3_column_int(st, j + 2) != 1)
          iguais_[comparadas_[j]] = 0;
    }
    Concluir(st, rc, produtos_ ? "select gradeamento_id" : "select id");
    if (alvos == 0) std::fill(iguais_.begin(), iguais_.end(), 0);
    return produtos_ ? algum && (grade.empty() || mesmaGrade) : achou;
  }

  void Inserir() {
    if (escolhidas_.empty()) return;
    Chave('I');
    sqlite3_stmt* st = Preparado(chave_, [&] {
      std::string nomes, marcas;
      for (size_t k = 0; k < escolhidas_.size(); ++k) {
        nomes += (k ? "," : "") + colunas_[escolhidas_[k].first];
        marcas += (k ? ",?" : "?") + std::to_string(k + 1);
      }
      return "insert into " + tabela_ + " (" + nomes + ") values (" + marcas + ")";
    });
    for (size_t k = 0; k < escolhidas_.size(); ++k) Ligar(st, static_cast<int>(k + 1), escolhidas_[k].second, true);
    Concluir(st, Passo(st), "insert into ", tabela_);
  }

  // The row's members that are columns of the table, each column once, as
  // the tree would give them: a key repeated (letter case aside) counts
  // with its last value, and of two keys naming one column (" id" and
  // "id") the first counts.
  void Mapear(const TMembrosLinha& linha) {
    escolhidas_.clear();
    dono_.assign(colunas_.size(), -1);
    for (size_t k = 0; k < linha.size(); ++k) {
      const int c = Coluna(k, linha[k].nome);
      if (c < 0) continue;
      if (dono_[c] >= 0) {
        const TMembroLinha& primeiro = linha[static_cast<size_t>(dono_[c])];
        if (!jsonpack::ChaveIgual(primeiro.nome, linha[k].nome)) continue;
        for (auto& e : escolhidas_)
          if (e.first == c) e.second = &linha[k];
        continue;
      }
      dono_[c] = static_cast<int>(k);
      escolhidas_.emplace_back(c, &linha[k]);
    }
  }

  // The column a member names; rows of a package mostly list their members
  // in one order, so the name at each place is remembered.
  int Coluna(size_t posicao, std::string_view nome) {
    if (posicao < porPosicao_.size() && porPosicao_[posicao].first == nome) return porPosicao_[posicao].second;
    std::string m = LowerCase(Trim(std::string(nome)));
    int c = -1;
    for (size_t i = 0; i < minusculas_.size(); ++i)
      if (minusculas_[i] == m) c = static_cast<int>(i);
    if (posicao >= porPosicao_.size()) porPosicao_.resize(posicao + 1, {std::string(1, '\0'), -1});
    porPosicao_[posicao] = {std::string(nome), c};
    return c;
  }

  // The statement's key: its kind and its columns.
  void Chave(char tipo) {
    chave_.assign(1, tipo);
    for (const auto& [c, _] : escolhidas_) {
      chave_.push_back(static_cast<char>(c & 0xff));
      chave_.push_back(static_cast<char>((c >> 8) & 0xff));
    }
  }

  // The value as the statement text would carry it: texts as they are,
  // Booleans 'true'/'false', numbers (an integer binds as the same number
  // its text would become), objects as JSON. Empty values are NULL in an
  // insert and '' in an update or a key. A text binds in place: it lives
  // until the statement has run.
  void Ligar(sqlite3_stmt* st, int i, const TMembroLinha* m, bool vazioNulo) {
    if (m && m->texto) {
      if (m->vista.empty() && vazioNulo)
        sqlite3_bind_null(st, i);
      else
        sqlite3_bind_text(st, i, m->vista.data(), static_cast<int>(m->vista.size()), SQLITE_STATIC);
      return;
    }
    const jsonpack::Valor nulo = nullptr;
    const jsonpack::Valor& v = m ? m->valor : nulo;
    switch (v.index()) {
      case 0:
        if (vazioNulo)
          sqlite3_bind_null(st, i);
        else
          sqlite3_bind_text(st, i, "", 0, SQLITE_STATIC);
        return;
      case 1: sqlite3_bind_text(st, i, std::get<bool>(v) ? "true" : "false", -1, SQLITE_STATIC); return;
      case 2: sqlite3_bind_int64(st, i, std::get<int64_t>(v)); return;
      case 3: {
        // The text NumeroExato gives, kept until the statement has run.
        const double d = std::get<double>(v);
        std::array<char, 32>& b = Numero(i);
        int n = 1;
        b[0] = '0';
        if (std::isfinite(d)) n = static_cast<int>(std::to_chars(b.data(), b.data() + b.size(), d).ptr - b.data());
        sqlite3_bind_text(st, i, b.data(), n, SQLITE_STATIC);
        return;
      }
      default: {
        std::string s = TConexao::TextoValor(v);
        sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return;
      }
    }
  }

  std::array<char, 32>& Numero(int parametro) {
    if (static_cast<size_t>(parametro) >= numeros_.size()) numeros_.resize(static_cast<size_t>(parametro) + 1);
    return numeros_[static_cast<size_t>(parametro)];
  }

  sqlite3_stmt* Fixo(const std::string& sql) {
    return Preparado("F" + sql, [&] { return sql; });
  }

  template <typename F>
  sqlite3_stmt* Preparado(const std::string& chave, F montar) {
    auto it = preparados_.find(chave);
    if (it != preparados_.end()) return it->second;
    std::string sql = montar();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) {
      std::string msg = sqlite3_errmsg(db_);
      const int codigo = sqlite3_errcode(db_);
      sqlite3_finalize(st);
      throw ESQL(msg + "\n" + sql, codigo);
    }
    preparados_.emplace(chave, st);
    return st;
  }

  static int Passo(sqlite3_stmt* st) {
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    return rc;
  }

  void Terminar(sqlite3_stmt* st, int rc, std::string_view oque, std::string_view tabela = {}) {
    Concluir(st, rc, oque, tabela, true);
  }

  // For the row statements, which have every parameter bound again before
  // each run, the values need no clearing.
  void Concluir(sqlite3_stmt* st, int rc, std::string_view oque, std::string_view tabela = {}, bool limpar = false) {
    std::string msg = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
    sqlite3_reset(st);
    if (limpar) sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) throw ESQL(msg + " (" + std::string(oque) + std::string(tabela) + ")", rc);
  }

  TConectorSQLite& conector_;
  sqlite3* db_;
  std::string tabela_;
  bool produtos_ = false;
  bool porHibrido_ = false;
  std::vector<std::string> colunas_;
  std::vector<std::string> minusculas_;
  int colunaId_ = -1;
  int colunaGrade_ = -1;
  std::vector<std::pair<std::string, int>> porPosicao_;
  std::unordered_map<std::string, sqlite3_stmt*> preparados_;
  std::string chave_;
  std::vector<std::pair<int, const TMembroLinha*>> escolhidas_;
  std::vector<int> dono_;
  std::vector<char> indexada_;  // by column: some index holds it
  bool comRowid_ = false;
  std::vector<int64_t> alvos_;  // rowids of the rows the check found for the update
  std::deque<std::array<char, 32>> numeros_;  // by parameter: the text bound in place
  std::vector<size_t> comparadas_;
  std::vector<char> iguais_;
  bool vaziaNoInicio_ = false;
  // While vaziaNoInicio_: the ids inserted; the id of the last row
  // inserted and, while that id was new and each of its rows had a
  // numbered grade variation, those variations.
  std::unordered_set<int64_t> idsGravados_;
  std::optional<int64_t> ultimoId_;
  bool ultimoCompleto_ = false;
  std::vector<int64_t> gradesDoUltimo_;
};

namespace {

// A block of package rows commits without waiting for the disk: the next
// commit that waits (a sale's) takes the rows along, and the package is
// confirmed only after GravarNoDisco has synced them (a package lost to a
// power cut before that comes again). So a block holds the lock for writing
// its rows, not for the disk. Only in WAL mode, where that is safe; the
// setting is back before the lock is let go.
class TBlocoSemEsperarDisco {
 public:
  explicit TBlocoSemEsperarDisco(TConectorSQLite& c) : trava_(c.Travar()), db_(c.Handle()) {
    if (!sqlite3_get_autocommit(db_) || !ModoWal(db_)) return;  // inside another transaction: its own
    antes_ = Numero(db_, "PRAGMA synchronous");
    if (antes_ > 1) trocado_ = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~TBlocoSemEsperarDisco() {
    if (trocado_) sqlite3_exec(db_, ("PRAGMA synchronous=" + std::to_string(antes_)).c_str(), nullptr, nullptr, nullptr);
  }
  TBlocoSemEsperarDisco(const TBlocoSemEsperarDisco&) = delete;
  TBlocoSemEsperarDisco& operator=(const TBlocoSemEsperarDisco&) = delete;

  static bool ModoWal(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      const char* modo = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      wal = modo && SameText(modo, "wal");
    }
    sqlite3_finalize(st);
    return wal;
  }

 private:
  static int Numero(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return n;
  }

  std::unique_lock<std::recursive_mutex> trava_;
  sqlite3* db_;
  int antes_ = -1;
  bool trocado_ = false;
};

// The database's log file; "" when the database keeps none (not in WAL
// mode, or in memory).
std::string ArquivoDoLog(TConectorSQLite& c) {
  auto trava = c.Travar();
  sqlite3* db = c.Handle();
  if (!TBlocoSemEsperarDisco::ModoWal(db)) return "";
  const char* nome = sqlite3_db_filename(db, "main");
  if (!nome || !*nome) return "";
  return sqlite3_filename_wal(nome);
}

// What the blocks wrote without waiting is on the disk once this returns
// true: their commits wrote it into the log file, and the log file is
// synced, as a commit that waits would have synced it.
// While a package is imported, the disk is asked to start writing what
// each block left in the log, so that the sync at its end (GravarNoDisco)
// finds little still to write. Only a start: nothing is waited for here.
class TAdiantarGravacao {
 public:
  explicit TAdiantarGravacao(TConectorSQLite& c) : conector_(c) {}
  ~TAdiantarGravacao() {
    if (fd_ >= 0) ::close(fd_);
  }
  TAdiantarGravacao(const TAdiantarGravacao&) = delete;
  TAdiantarGravacao& operator=(const TAdiantarGravacao&) = delete;

  void Adiantar() {
#ifdef __linux__
    if (fd_ < 0 && !tentou_) {
      tentou_ = true;
      const std::string log = ArquivoDoLog(conector_);
      if (!log.empty()) fd_ = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd_ >= 0) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
  }

 private:
  TConectorSQLite& conector_;
  int fd_ = -1;
  bool tentou_ = false;
};

bool GravarNoDisco(TConectorSQLite& c) {
  const std::string log = ArquivoDoLog(c);
  if (log.empty()) return true;  // every commit waited for the disk
  const int fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Failures of the disk or of the database file, which another try may not
// meet (full disk, I/O error, busy database); and an error without a code,
// to be safe. Anything else (a constraint, a type) is the row's own and
// fails again every time.
bool FalhaTransitoria(int codigo) {
  switch (codigo & 0xFF) {
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
    case SQLITE_ERROR:
      return false;
    default:
      return true;
  }
}

std::string CausaDaFalha(int codigo) {
  switch (codigo & 0xFF) {
    case SQLITE_FULL: return "disco cheio";
    case SQLITE_IOERR: return "erro de leitura ou gravação no disco";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "banco de dados ocupado";
    case SQLITE_NOMEM: return "memória insuficiente";
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM: return "banco de dados sem permissão de gravação";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return "banco de dados danificado";
    default: return "falha do banco de dados";
  }
}

bool LimpaCacheDaSessao(const std::string& tabela) {
  for (const char* t : {"parametros_venda", "parametros_produto", "parametros_fiscal", "parametros_geral", "zub_pdv"})
    if (EhTabela(tabela, t)) return true;
  return false;
}

// The terminal's own server id, as its zub_pdv row holds it; nullopt when
// the row has none.
std::optional<int64_t> IdDoTerminal() {
  TSQLQuery q(dm->Conector());
  q.SQL.Add("select id from zub_pdv where id is not null");
  q.Open();
  if (q.IsEmpty()) return std::nullopt;
  return q.FieldByName("id").AsInteger();
}

// A package row's id as a whole number; nullopt for anything else.
std::optional<int64_t> IdDaLinha(const TJsonValor& v) {
  int64_t id = 0;
  if (v.IsNumber()) {
    const double d = v.AsNumber();
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9e15) return std::nullopt;
    return static_cast<int64_t>(d);
  }
  if (v.IsString() && TryStrToInt(Trim(v.AsString()), id)) return id;
  return std::nullopt;
}

// What a package may never write: the terminal's own tables, and in
// zub_pdv anything but the terminal's own row and the columns of its
// identity (token_remoto, primeira_sinc, id). Each key is judged by the
// column the writer would take it for (trimmed, any letter case). The
// reason when it tries.
std::string EscritaDoTerminal(const std::string& tabela, const TJsonArray& linhas) {
  for (const char* t : {"sincronizacao", "condicional_close"})
    if (EhTabela(tabela, t)) return "a tabela " + tabela + " é do terminal";
  if (EhTabelaDoIndicePesquisa(tabela)) return "a tabela " + tabela + " é do terminal";
  if (!EhTabela(tabela, "zub_pdv")) return "";
  const std::optional<int64_t> proprio = IdDoTerminal();
  for (int i = 0; i < linhas.Count(); ++i) {
    TJsonValor v = linhas.Item(i);
    if (!v.IsObject()) continue;
    TJsonObject linha = v.AsObject();
    bool temId = false;
    for (int k = 0; k < linha.Count(); ++k) {
      const std::string coluna = LowerCase(Trim(linha.Nome(k)));
      if (coluna == "token_remoto" || coluna == "primeira_sinc") return "a coluna zub_pdv." + coluna + " é do terminal";
      if (coluna != "id") continue;
      temId = true;
      if (!proprio || IdDaLinha(linha.Valor(k)) != proprio) return "a linha não é a deste terminal";
    }
    if (!temId) return "a linha não é a deste terminal";
  }
  return "";
}

// Marks the calling thread as the sync thread for the life of the object.
class TMarcaThread {
 public:
  TMarcaThread() : antes_(ThreadDeSincronizacao) { ThreadDeSincronizacao = true; }
  ~TMarcaThread() { ThreadDeSincronizacao = antes_; }

 private:
  bool antes_;
};

// After a load that changed much of the database: the product search
// index is made when missing, and the query planner's statistics are
// taken again (sampled: a few hundred rows of each index), so that the
// lookups keep their indexes on the new data.
// A package of at least this many rows counts as a large change.
constexpr int kLinhasPacoteGrande = 10000;

void PrepararConsultas() {
  AssegurarIndicePesquisa(dm->Conector());
  auto trava = dm->Conector().Travar();
  sqlite3_exec(dm->Conector().Handle(), "PRAGMA analysis_limit = 400; ANALYZE", nullptr, nullptr, nullptr);
}

}  // namespace

// --------------------------------------------------------------- life cycle

TSincDownload::TSincDownload(std::string token, TAoStatus aoStatus)
    : token_(std::move(token)), aoStatus_(std::move(aoStatus)) {}

TSincDownload::~TSincDownload() {
  Parar();
  LiberarPacote();  // a pass stopped halfway leaves its package file
}

void TSincDownload::Iniciar() {
  std::lock_guard l(trava_);
  if (iniciado_) return;
  iniciado_ = true;
  thread_ = std::thread([this] { Executar(); });
}

void TSincDownload::Parar() {
  {
    std::lock_guard l(trava_);
    parar_ = true;
  }
  acordar_.notify_all();
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void TSincDownload::Aguardar() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool TSincDownload::Aguardar(std::chrono::milliseconds limite) {
  std::unique_lock l(trava_);
  if (!acordar_.wait_for(l, limite, [this] { return terminou_.load(); })) return false;
  l.unlock();
  Aguardar();
  return true;
}

bool TSincDownload::Terminou() const { return terminou_.load(); }

bool TSincDownload::TerminouComErro() const { return terminouComErro_.load(); }

std::string TSincDownload::Status() const {
  std::lock_guard l(trava_);
  return status_;
}

void TSincDownload::Mostrar(const std::string& texto, bool falha) {
  {
    std::lock_guard l(trava_);
    status_ = texto;
  }
  AplicarFalhaDeStatus(texto);
  if (aoStatus_) aoStatus_(texto, falha);
}

void TSincDownload::Dormir(std::chrono::milliseconds tempo) {
  std::unique_lock l(trava_);
  acordar_.wait_for(l, tempo, [this] { return parar_.load(); });
}

// ----------------------------------------------------------------- passes

void TSincDownload::Executar() {
  TMarcaThread marca;
  TCancelamentoDaThread cancelamento(&parar_);  // Parar() aborts a request in flight
  while (executando_ && !Parando()) {
    std::chrono::milliseconds espera{0};
    if (!Volta(espera)) break;
    if (espera.count() > 0) Dormir(espera);
  }
  if (!executando_) Mostrar("fim");
  Mostrar("Sincronismo encerrado");
  {
    std::lock_guard l(trava_);
    terminou_ = true;
  }
  acordar_.notify_all();
}

void TSincDownload::ExecutarPasso() {
  TMarcaThread marca;
  TCancelamentoDaThread cancelamento(&parar_);
  std::chrono::milliseconds espera{0};
  Volta(espera);
}

bool TSincDownload::Volta(std::chrono::milliseconds& espera) {
  try {
    Passo();
    espera = logadoNoPasso_ ? kIntervaloPassos : std::chrono::milliseconds(0);
    return true;
  } catch (const std::exception& e) {
    conexao_.reset();
    std::string msg = e.what();
    GravarLogRequisicao(TrechoParaLog(msg));
    protocolo_.clear();
    // The download this pass took is still owed: the retry makes it.
    if (pedidoNoPasso_) SincronizacaoPendente = true;
    Mostrar("Erro ao Processar: " + msg, true);
    if (!logadoNoPasso_) {
      // Before login nobody retries: the login learns of the error and ends.
      terminouComErro_ = true;
      executando_ = false;
      return false;
    }
    executando_ = true;
    espera = kEsperaAposErro;
    return true;
  }
}

void TSincDownload::Passo() {
  logadoNoPasso_ = Logado();
  // Taken at once, so that a request made while this pass runs asks for
  // the next one.
  pedidoNoPasso_ = SincronizacaoPendente.exchange(false);
  if (pedidoNoPasso_ || !logadoNoPasso_) {
    conexao_ = std::make_unique<TConexao>();
    inicio_ = std::chrono::steady_clock::now();
    Mostrar("Conectando ao Servidor");
    const bool recebido = Baixar();
    if (Parando()) {
      conexao_.reset();
      return;  // stopped while downloading: nothing more of this pass
    }
    if (logadoNoPasso_) {
      if (!tabelasRecriadas_) RecriarTabelas();
      Mostrar("Iniciando Importacao");
      bool falha = !recebido;
      std::string motivo;
      if (recebido && pacote_.GetRegistro() > 0) {
        // Confirmed only when every row of it is stored: otherwise the
        // server sends it again.
        const bool completo = ImportarPacote();
        if (pacote_.Processado && pacote_.GetRegistro() >= kLinhasPacoteGrande) PrepararConsultas();
        if (pacote_.Processado) CopiarParaBanco();
        if (completo && pacote_.Processado) {
          if (ConfirmarDownload())
            pacote_.Limpar();
          else
            falha = true;
        } else {
          falha = true;
          // The table it lacked exists now, or the disk may have room again:
          // the next pass takes the package again.
          if (tabelaFaltando_ || !causaTransitoria_.empty()) SincronizacaoPendente = true;
          if (!causaTransitoria_.empty())
            motivo = "Dados não gravados (" + causaTransitoria_ + "): serão recebidos de novo; detalhes em log.txt";
        }
        if (motivo.empty() && linhasRecusadas_ > 0) {
          falha = true;
          motivo = std::to_string(linhasRecusadas_) +
                   " registro(s) recusado(s) pelo banco local, os demais gravados; detalhes em log.txt";
        }
      }
      if (recebido)
        Mostrar("Download Concluido", falha);
      else
        Mostrar(falhaDownload_, true);  // the pass ends on the download's failure, in red
      if (!motivo.empty()) Mostrar(motivo, true);  // what kept it from being whole
      if (!falhaEstrutura_.empty()) {
        falha = true;
        Mostrar(falhaEstrutura_, true);
      }
      // A failure stays on the status until a pass that succeeds.
      if (!falha) Mostrar("Ultima Sicronização " + FormatDateTime("dd/mm/yyyy hh:nn:ss", Now()));
      LiberarPacote();
    } else {
      if (PrimeiraSincronizacao()) ConfirmarDownload();
      executando_ = false;
    }
    conexao_.reset();
  }
  if (logadoNoPasso_) {
    executando_ = true;
    conexao_ = std::make_unique<TConexao>();
    try {
      EnviarFila();
    } catch (const std::exception& e) {
      GravarLogRequisicao("EnviarFila : " + TrechoParaLog(e.what()));
    }
    conexao_.reset();
  }
  // The program's connection never copies its log into the database file
  // itself (see TConectorSQLite::Handle): the sales and tills of the pass
  // are copied here, off the lock.
  CopiarParaBanco();
}

// ---------------------------------------------------------------- download

bool TSincDownload::Baixar() {
  const bool logado = Logado();
  recebeuConteudo_ = false;
  Mostrar(" Iniciando Download Dos Dados");
  // The body goes straight to its file: a package of a million rows never
  // sits in memory. What an earlier run left there (killed while importing,
  // say) goes first, so a failed download leaves nothing to be taken for it.
  const std::string nome = logado ? kArquivoPacote : "script.db";
  const std::string arquivo = PastaExecutavel() + nome;
  if (logado) LiberarPacote();
  std::error_code semErro;
  fs::remove(arquivo, semErro);
  TRequisicao r;
  r.ArquivoResposta = arquivo;
  r.UrlBase = GetURLBase(5);
  r.Token = ObterTokenJWT();
  r.Metodo = "get";
  r.Endpoint = "general/pdv/" + CodificarSegmento(UpperCase(token_)) + "/download";
  r.Complemento = "";
  r.LimiteResposta = LimiteBytes(TLimite::Pacote);
  r.Tipo = TTipoRequisicao::Transferencia;  // a large first load over a slow link still arrives
  const bool ok = r.Executar(false, true);
  Mostrar("Download Realizado(" + Duracao(std::chrono::steady_clock::now() - inicio_) + ")");
  auto falhar = [this](const std::string& msg) {
    falhaDownload_ = msg;
    Mostrar(msg, true);
  };
  if (!ok && r.FalhaArquivo) {
    falhar("Não foi possível gravar " + nome);
    GravarLogRequisicao("Requisicao: não foi possível gravar " + nome + " em " + PastaExecutavel());
    return false;
  }
  if (!ok) {
    falhar(MensagemRequisicao(r));
    GravarLogRequisicao("Requisicao: " + Resumo(r.Resposta.Text()));
    return false;
  }
  Mostrar(" Preparando para Registrar Dados");
  if (r.Status == 204) {
    fs::remove(arquivo, semErro);
    if (logado) protocolo_.clear();
    return true;
  }
  if (logado) {
    arquivoPacote_ = arquivo;
    std::string erro;
    if (!pacote_.CarregarArquivo(arquivo, &erro)) {
      const std::string inicio = PrimeirosBytes(arquivo, 600);
      LiberarPacote();
      protocolo_.clear();
      falhar("Pacote de dados inválido recebido do servidor");
      GravarLogRequisicao("Requisicao: pacote inválido (" + erro + "): " + Resumo(inicio, 500));
      return false;
    }
    protocolo_ = pacote_.GetProtocolo();
  }
  recebeuConteudo_ = true;
  return true;
}

bool TSincDownload::ConfirmarDownload() {
  const bool logado = Logado();
  if (!logado) protocolo_ = "first";
  TRequisicao r;
  r.UrlBase = GetURLBase(5);
  r.Token = ObterTokenJWT();
  r.Metodo = "put";
  r.Endpoint = "general/pdv/" + CodificarSegmento(LowerCase(token_)) + "/confirm-download";
  r.Complemento = CodificarSegmento(protocolo_) + "/";
  if (!r.Executar(true)) {
    std::string msg = MensagemRequisicao(r);
    GravarLog("Concluir: " + msg);
    Mostrar(msg, true);
    protocolo_.clear();
    return false;
  }
  if (!logado) PrimeiraSincronizacaoConfirmada = true;
  return true;
}

// ------------------------------------------------------------------ import

bool TSincDownload::ImportarPacote() {
  tabelaFaltando_ = false;
  linhasRecusadas_ = 0;
  definicoesPedidas_ = 0;
  causaTransitoria_.clear();
  bool completo = true;
  int faltando = 0;  // tables of the package missing here
  TSoltarGravador soltar{gravador_};
  TAdiantarGravacao adiantar(dm->Conector());
  for (int i = 0; i < pacote_.Count(); ++i) {
    if (Parando()) return false;
    const std::string tabela = Trim(pacote_.GetItem(i));
    if (!NomeSQLValido(tabela)) {
      GravarLogRequisicao("Tabela com nome inválido ignorada: " + ParaLog(tabela));
      continue;
    }
    const int n = pacote_.ContarLinhas(i);
    // Only the terminal's own row is looked at whole before it is written.
    const TJsonArray todas = EhTabela(tabela, "zub_pdv") ? pacote_.LerLinhas(i, 0, n) : TJsonArray();
    if (std::string motivo = EscritaDoTerminal(tabela, todas); !motivo.empty()) {
      GravarLogRequisicao("Pacote: tabela " + tabela + " ignorada: " + motivo);
      continue;
    }
    if (!TabelaLocalExiste(tabela, true)) {
      tabelaFaltando_ = true;
      if (++faltando <= kDefinicoesPorPasso) GravarLogRequisicao("Tabela inexistente " + tabela);
      continue;
    }
    const std::string prefixo = "Processando: " + tabela + " ";
    if (EhTabela(tabela, "produtos_imagem")) {
      for (int j = 0; j < n; ++j) {
        if (Parando()) return false;
        Mostrar(prefixo + std::to_string(j + 1) + "/" + std::to_string(n));
        BaixarImagem(pacote_.LerLinhas(i, j, j + 1));
        pacote_.Processado = true;
      }
      continue;
    }
    const bool caixas = EhTabela(tabela, "financeiro_caixa");
    const std::string total = "/" + std::to_string(n);
    std::string linha;  // one buffer for the line of every row
    auto doPacote = [&](int de, int ate, const TVisitarLinha& visitar) {
      return pacote_.VisitarLinhas(i, de, ate, visitar);
    };
    // The rows go from the package's text to the table a block at a time;
    // a block ends early when the screen asks for the database.
    for (int inicio = 0; inicio < n;) {
      if (Parando()) return false;
      int feitas = 0;
      bool ok;
      if (caixas) {
        feitas = std::min(n, inicio + kLinhasPorBloco) - inicio;
        ok = GravarRegistro(tabela, pacote_.LerLinhas(i, inicio, inicio + feitas));
      } else {
        ok = GravarLinhas(tabela, doPacote, inicio, std::min(n, inicio + kMaximoLinhasPorBloco), true, feitas);
      }
      dm->Conector().CederAVez();
      adiantar.Adiantar();
      // The lines of a block are shown once it is written and the lock is free.
      for (int j = inicio; j < inicio + feitas; ++j) {
        linha.assign(prefixo).append(std::to_string(j + 1)).append(total);
        Mostrar(linha);
      }
      if (!ok) {
        completo = false;  // the rest of this table waits for the package to come again
        break;
      }
      inicio += std::max(feitas, 1);
      pacote_.Processado = true;  // a table without rows imports nothing
    }
  }
  if (faltando > kDefinicoesPorPasso)
    GravarLogRequisicao("Tabela inexistente: mais " + std::to_string(faltando - kDefinicoesPorPasso) + " tabelas");
  if (pacote_.Processado && !GravarNoDisco(dm->Conector())) {
    causaTransitoria_ = CausaDaFalha(SQLITE_IOERR);
    GravarLog(" ExecutaSQL : GravarRegistro (" + causaTransitoria_ + ") o pacote não foi gravado no disco");
    return false;
  }
  return completo && !tabelaFaltando_;
}

TSincDownload::TSoltarGravador::~TSoltarGravador() { gravador.reset(); }

void TSincDownload::CopiarParaBanco() {
  if (ArquivoDoLog(dm->Conector()).empty()) return;
  sqlite3* db = nullptr;
  // A read first: a new connection knows of the log only once it has read.
  if (sqlite3_open_v2(dm->Conector().Caminho().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
          SQLITE_OK &&
      sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK) {
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
  sqlite3_close(db);
}

void TSincDownload::LiberarPacote() {
  // A package that was not confirmed comes again with the next download.
  pacote_.Limpar();
  if (!arquivoPacote_.empty()) {
    std::error_code semErro;
    fs::remove(arquivoPacote_, semErro);
    arquivoPacote_.clear();
  }
  // The package's text and rows were most of the heap: give it back.
  malloc_trim(0);
}

bool TSincDownload::GravarRegistro(const std::string& tabelaRecebida, TJsonArray linhas) {
  const std::string tabela = Trim(tabelaRecebida);
  if (!NomeSQLValido(tabela)) {
    GravarLogRequisicao("Tabela com nome inválido ignorada: " + ParaLog(tabela));
    return false;
  }
  if (std::string motivo = EscritaDoTerminal(tabela, linhas); !motivo.empty()) {
    GravarLogRequisicao("Pacote: tabela " + tabela + " ignorada: " + motivo);
    return false;
  }
  if (EhTabela(tabela, "financeiro_caixa")) return GravarCaixas(linhas);
  TSoltarGravador soltar{gravador_};
  auto doArray = [&](int de, int ate, const TVisitarLinha& visitar) {
    TMembrosLinha membros;
    for (int i = de; i < ate; ++i) {
      TJsonValor v = linhas.Item(i);
      if (!v.IsObject()) continue;
      MembrosDoObjeto(*v.AsObject().No(), membros);
      if (!visitar(membros)) return i + 1 - de;
    }
    return ate - de;
  };
  int feitas = 0;
  return GravarLinhas(tabela, doArray, 0, linhas.Count(), false, feitas);
}

bool TSincDownload::GravarLinhas(const std::string& tabela, const TLinhas& linhas, int de, int ate, bool ceder,
                                 int& feitas) {
  int codigo = 0;
  std::string erro;
  bool ok = GravarBloco(tabela, linhas, de, ate, ceder, false, feitas, codigo, erro);
  // A row of the block that can never be stored: row by row, so that the
  // others are kept and only that one is left out (and logged).
  if (!ok && !FalhaTransitoria(codigo)) ok = GravarBloco(tabela, linhas, de, ate, false, true, feitas, codigo, erro);
  if (!ok) {
    gravador_.reset();
    causaTransitoria_ = CausaDaFalha(codigo);
    GravarLog(" ExecutaSQL : GravarRegistro " + tabela + " (" + causaTransitoria_ + ") " + erro);
    return false;
  }
  if (LimpaCacheDaSessao(tabela) && Sessao) Sessao->LimparCache();
  return true;
}

namespace {

// A customer first registered here comes back from the server: its
// provisional copies go, and the local sales point to the server's.
void TrocarClienteProvisorio(TGravadorTabela& gravador, const TMembrosLinha& pessoa) {
  const std::string codigooff = Trim(TextoDe(MembroDe(pessoa, "codigooff")));
  if (codigooff.empty()) return;
  const std::string id = TextoSQLDe(MembroDe(pessoa, "id"));
  gravador.Executar("delete from pessoas  where id is null  and codigooff = ?1", {codigooff});
  gravador.Executar("delete from pessoas_fone  where id is null  and codigooff = ?1", {codigooff});
  gravador.Executar("update vendas set cliente_id=?1 where  cliente_codigooff = ?2", {id, codigooff});
}

// The row's key as the log shows it.
std::string ChaveDaLinha(const TMembrosLinha& linha) {
  std::string chave;
  for (const char* c : {"id", "gradeamento_id", "hibrido_id"}) {
    std::string v = ParaLogTexto(TextoDe(MembroDe(linha, c)));
    if (!v.empty()) chave += std::string(chave.empty() ? "" : ", ") + c + " " + v;
  }
  return chave.empty() ? "sem chave" : chave;
}

}  // namespace

TGravadorTabela& TSincDownload::Gravador(const std::string& tabela) {
  if (!gravador_ || gravador_->Tabela() != tabela) {
    gravador_.reset();
    gravador_ = std::make_unique<TGravadorTabela>(dm->Conector(), tabela);
  }
  return *gravador_;
}

bool TSincDownload::GravarBloco(const std::string& tabela, const TLinhas& linhas, int de, int ate, bool ceder,
                                bool linhaALinha, int& feitas, int& codigo, std::string& erro) {
  feitas = 0;
  try {
    TBlocoSemEsperarDisco semEsperar(dm->Conector());
    TTransacaoSQL transacao(dm->Conector());
    TGravadorTabela& gravador = Gravador(tabela);
    const bool pessoas = EhTabela(tabela, "pessoas");
    const auto inicio = std::chrono::steady_clock::now();
    auto gravar = [&](const TMembrosLinha& linha) {
      gravador.Gravar(linha);
      if (pessoas) TrocarClienteProvisorio(gravador, linha);
    };
    auto seguir = [&] {
      return !ceder || (!dm->Conector().HaQuemEspere() && std::chrono::steady_clock::now() - inicio < kTempoMaximoBloco);
    };
    feitas = linhas(de, ate, [&](const TMembrosLinha& linha) {
      if (!linhaALinha) {
        gravar(linha);
        return seguir();
      }
      try {
        TTransacaoSQL ponto(dm->Conector());
        gravar(linha);
        ponto.Confirmar();
      } catch (const ESQL& e) {
        if (FalhaTransitoria(e.Codigo)) throw;
        ++linhasRecusadas_;
        GravarLog("Registro recusado: tabela " + tabela + ", " + ChaveDaLinha(linha) + ": " + e.what());
      }
      return true;
    });
    transacao.Confirmar();
    return true;
  } catch (const ESQL& e) {
    codigo = e.Codigo;
    erro = e.what();
  } catch (const std::exception& e) {
    codigo = 0;
    erro = e.what();
  }
  return false;
}

namespace {

// A till closed here (its closing possibly still in the queue) is never
// reopened by an older copy of the server's; it only learns its id.
bool CaixaFechadoLocal(const TJsonValor& hibridoId) {
  TSQLQuery q(dm->Conector());
  q.SQL.Add("select 1 from financeiro_caixa where hibrido_id = :id and trim(status) = 'F'");
  q.ParamByName(":id") = hibridoId.AsInteger();
  q.Open();
  return !q.IsEmpty();
}

}  // namespace

bool TSincDownload::GravarCaixas(TJsonArray linhas) {
  // Only this terminal's tills: another terminal's row must never become ours.
  const int64_t pdv = Sessao ? Sessao->GetPdvId() : 0;
  try {
    TTransacaoSQL transacao(dm->Conector());
    TGravadorTabela gravador(dm->Conector(), "financeiro_caixa");
    TMembrosLinha membros;
    for (int i = 0; i < linhas.Count(); ++i) {
      TJsonValor v = linhas.Item(i);
      if (!v.IsObject()) continue;
      TJsonObject caixa = v.AsObject();
      if (caixa.Ler("pdv_id").AsInteger() != pdv || pdv <= 0) continue;
      if (Trim(caixa.Ler("status").AsString()) != "F" && CaixaFechadoLocal(caixa.Ler("hibrido_id"))) {
        caixa = caixa.Clonar();  // its server id, not its state
        caixa.Delete("status");
      }
      MembrosDoObjeto(*caixa.No(), membros);
      gravador.Atualizar(membros);
      if (Trim(caixa.Ler("status").AsString()) == "F")
        gravador.Executar("delete from financeiro_caixa where id = ?1", {TConexao::TextoValor(caixa.Ler("id"))});
    }
    transacao.Confirmar();
  } catch (const std::exception& e) {
    GravarLog(" ExecutaSQL : GravarRegistro financeiro_caixa " + std::string(e.what()));
    return false;
  }
  return true;
}

void TSincDownload::BaixarImagem(TJsonArray linhas) {
  for (int i = 0; i < linhas.Count(); ++i) {
    TJsonValor v = linhas.Item(i);
    if (!v.IsObject()) continue;
    TJsonObject linha = v.AsObject();
    const std::string produto = Trim(linha.Ler("produto_id").AsString());
    const std::string arquivo = Trim(linha.Ler("filename").AsString());
    const std::string url = Trim(linha.Ler("url").AsString());
    if (!SoDigitos(produto) || !NomeArquivoSimples(arquivo) || url.empty()) {
      GravarLogRequisicao("Imagem ignorada: produto_id " + ParaLog(produto) + ", filename " + ParaLog(arquivo));
      continue;
    }
    const std::string pasta = PastaExecutavel() + "imagem/" + produto + "/";
    std::error_code ec;
    fs::create_directories(pasta, ec);
    Mostrar("Download Imagem:" + arquivo);
    std::string erro;
    if (!BaixarParaPasta(url, pasta, arquivo, erro))
      GravarLogRequisicao("Download Imagem " + produto + "/" + arquivo + ": " + erro);
  }
}

// ------------------------------------------------------------------ upload

void TSincDownload::EnviarFila() {
  struct TItem {
    std::string id;
    std::string json;
    std::string chave;
  };
  std::vector<TItem> fila;
  {
    // Read first: no lock is held while a row is posted. Each row gets its
    // key before its first post; the server stores a record once per key,
    // so a row whose reply was lost can be sent again.
    ComTransacao(dm->Conector(), [&] {
      TConexao::GarantirChaveFila();
      TSQLQuery u(dm->Conector());
      u.SQL.Add("update sincronizacao set chave = lower(hex(randomblob(16))) ")
          .Add(" where chave is null or trim(chave) = ''");
      u.ExecSQL();
      TSQLQuery q(dm->Conector());
      q.SQL.Add("select * from sincronizacao ").Add("order by id ");
      q.Open();
      for (q.First(); !q.Eof(); q.Next())
        fila.push_back(
            {q.FieldByName("id").AsString(), q.FieldByName("json").AsString(), q.FieldByName("chave").AsString()});
      q.Close();
    });
  }
  if (fila.empty()) return;
  const int empresa = Sessao ? Sessao->GetEmpresaId() : 0;
  const int usuario = Sessao ? Sessao->GetUsuarioId() : 0;
  for (const TItem& item : fila) {
    if (Parando()) return;
    TRequisicao r;
    try {
      r.UrlBase = GetURLBase(2);
      r.Metodo = "POST";
      r.Endpoint = "hibrido";
      r.Complemento = "send-json";
      r.AdicionarHeader("token-pdv", token_);
      r.AdicionarHeader("empresa-id", std::to_string(empresa));
      r.AdicionarHeader("usuario-id", std::to_string(usuario));
      r.AdicionarHeader("chave-envio", item.chave);
      r.Corpo.SetText(item.json);
      TJsonObject objeto;
      std::string erro;
      if (!TJsonObject::TentarParse(item.json, objeto, &erro)) GravarLog("Falhou ao fazer parse send object " + erro);
      Mostrar("Enviando Dados para Servidor");
      const bool ok = r.Executar(true);
      Mostrar("Analisando Retorno");
      if (!ok) {
        // The row stays for the next pass; the rows after it still go.
        GravarLog(TrechoParaLog(r.Resposta.Text()) + "\r" + "status: " + std::to_string(r.Status), "log_falha_upload");
        Mostrar("Falha Ao enviar Consulte log", true);
        continue;
      }
      ComTransacao(dm->Conector(), [&] {
        TSQLQuery q(dm->Conector());
        q.SQL.Add("delete from sincronizacao ").Add(" where id = :id");
        q.ParamByName(":id") = item.id;
        q.ExecSQL();
        TJsonValor caixa = objeto.Ler("caixa");
        if (!caixa.IsObject()) return;
        TJsonObject c = caixa.AsObject();
        if (Trim(c.Ler("status").AsString()) != "F") return;
        // A till closed before it had its server id is known by its local key.
        TSQLQuery d(dm->Conector());
        if (!c.Ler("id").IsEmpty()) {
          d.SQL.Add("delete from financeiro_caixa ").Add(" where id = :id");
          d.ParamByName(":id") = Trim(c.Ler("id").AsString());
        } else {
          d.SQL.Add("delete from financeiro_caixa ").Add(" where hibrido_id = :id");
          d.ParamByName(":id") = Trim(c.Ler("hibrido_id").AsString());
        }
        d.ExecSQL();
      });
      Mostrar("Sincronizado");
    } catch (const std::exception& e) {
      GravarLogRequisicao("Consulta_Api Function : " + TrechoParaLog(e.what()));
      GravarLogRequisicao("URl : " + r.UrlBase);
      GravarLogRequisicao("endPoint : " + r.Complemento);
      GravarLogRequisicao("rota : " + r.Endpoint);
      GravarLogRequisicao("response : " + Resumo(r.Resposta.Text()));
      Mostrar("Falha Ao enviar Consulte log", true);
    }
  }
}

// ------------------------------------------------------ first synchronisation


bool TSincDownload::PrimeiraSincronizacao() {
  // Nothing received (no reply, 204): no change at all.
  if (!recebeuConteudo_) return false;
  const std::string caminho = PastaExecutavel() + "script.db";
  struct TApagar {
    std::string caminho;
    ~TApagar() {
      std::error_code ec;
      fs::remove(caminho, ec);  // it holds the users' password hashes
    }
  } apagar{caminho};
  try {
    // The script is looked at before anything is wiped: an empty reply or a
    // JSON message is no script.
    const std::string inicio = InicioDoArquivo(caminho);
    if (inicio.empty() || inicio.front() == '{' || inicio.front() == '[') {
      GravarLogRequisicao("Importar Script : resposta sem script de carga: " + Resumo(inicio, 300));
      Mostrar("Carga inicial inválida recebida do servidor", true);
      return false;
    }
    if (!conexao_) conexao_ = std::make_unique<TConexao>();
    Mostrar("Iniciando Limpeza do Banco de Dados...");
    conexao_->LimparBanco();
    Mostrar("Limpeza finalizada...");
    if (Parando()) return false;
    Mostrar("Criando Estrutura...");
    RecriarTabelas();
    if (Parando()) return false;
    Mostrar("A Importação podera levar alguns minutos aguarde...");
    // A stop (closing, Esc at the login) gives the import up at once; it
    // rolls back and the first synchronisation stays due.
    const bool importado = conexao_->ImportarScript([this] { return Parando() || EncerrandoPrograma.load(); });
    if (Parando() || EncerrandoPrograma) {
      GravarLogRequisicao("Importar Script : interrompida");
      return false;
    }
    if (!importado) {
      GravarLogRequisicao("Importar Script : falha na importação (detalhes em log.txt)");
      Mostrar("Falha ao importar a carga inicial", true);
      return false;
    }
    PrepararConsultas();
    return true;
  } catch (const std::exception& e) {
    GravarLogRequisicao(std::string("Importar Script : ") + e.what());
    return false;
  }
}

bool TSincDownload::RecriarTabelas() {
  try {
    TConexao c;
    c.CriarTabelasPrograma();
    TRequisicao r;
    PrepararRequisicaoDefinicao(r);
    TJsonArray definicoes;
    if (!r.Executar(false) || !TJsonArray::TentarParse(r.Resposta.Text(), definicoes)) {
      GravarLogRequisicao("Erro:" + Resumo(r.Resposta.Text()));
      return false;
    }
    const std::string falhaTabela = CriarTabelasDefinicoes(c, definicoes);
    tabelasRecriadas_ = true;
    for (const char* t : {"venda_itens", "vendas", "zub_pdv", "financeiro", "financeiro_caixa",
                          "financeiro_caixa_venda", "parametros_certificado", "financeiro_baixa_itens",
                          "financeiro_liquidacao", "financeiro_baixa"})
      c.VerificarColunas(t);
    if (ExisteTabelaLocal("lista_ncm")) c.ExecutaSQL("delete from lista_ncm where id < 39394", "RecriarTabelas");
    c.CriarTabelasPrograma();
    // An index that could not be made leaves the sale's lookups scanning
    // whole tables: the operator sees it, and the next pass tries again.
    falhaEstrutura_.clear();
    std::vector<std::string> falhas = c.ErrosIndice();
    if (!falhaTabela.empty()) falhas.push_back(kFalhaEstruturaLocal + falhaTabela);
    for (const std::string& f : falhas) {
      GravarLogRequisicao("RecriarTabelas : " + f);
      Mostrar(f, true);
    }
    if (!falhas.empty()) {
      falhaEstrutura_ = falhas.front();
      tabelasRecriadas_ = false;
    }
    return true;
  } catch (const std::exception& e) {
    GravarLogRequisicao("RecriarTabelas : " + TrechoParaLog(e.what()));
    return false;
  }
}

bool TSincDownload::TabelaLocalExiste(const std::string& tabela, bool criar) {
  if (ExisteTabelaLocal(tabela)) return true;
  if (!criar) return false;
  // A package may name any number of tables the server never defined: each
  // one is a request, so a pass asks for a few and leaves the rest.
  if (definicoesPedidas_ == kDefinicoesPorPasso)
    GravarLogRequisicao("Definições de tabela: limite de " + std::to_string(kDefinicoesPorPasso) +
                        " por passo atingido; as demais ficam para o próximo");
  if (definicoesPedidas_++ >= kDefinicoesPorPasso) return false;
  // Created now from its definition, but not imported in this pass: the
  // package stays unconfirmed and comes again.
  CriarTabela(tabela);
  return false;
}

bool TSincDownload::CriarTabela(const std::string& tabela) {
  CriarTabelaServidor(tabela);
  return ExisteTabelaLocal(tabela);
}
