/*
 * Runs SQL typed into a console and keeps an editable copy of the result. acAbrirExecute opens the
 * text on the window's own connection and Carregar copies columns and rows into the model, which
 * the grid reads from then on. An edit enters at setData and a deletion at ExcluirLinha, and both
 * take the same path: ChaveDe decides which result columns identify the row, Onde turns them into
 * a where clause, and the statement runs on the query's connector. The copy changes only after the
 * database reports an affected row.
 */
#include "uf_sql.h"

#include <QHeaderView>
#include <QKeyEvent>

#include <set>

#include "dialogos.h"
#include "formatacao.h"
#include "gui.aplicacao.h"
#include "ui_uf_sql.h"
#include "zub.conexao.h"

namespace {

// Reals go to the grid as FloatToStr text, the form Converter parses again after an edit. Null and
// whatever else is not listed become an empty variant, which the grid draws as a blank cell.
QVariant ParaVariant(const TValorSQL& v) {
  if (std::holds_alternative<int64_t>(v)) return QVariant::fromValue<qlonglong>(std::get<int64_t>(v));
  if (std::holds_alternative<double>(v)) return QString::fromStdString(FloatToStr(std::get<double>(v)));
  if (std::holds_alternative<std::string>(v)) return QString::fromStdString(std::get<std::string>(v));
  return {};
}

void Vincular(TSQLQuery& q, const std::string& nome, const TValorSQL& v) {
  auto& p = q.ParamByName(nome);
  p.valor = v;
}

}  // namespace

// ------------------------------------------------------- TModeloSql

TModeloSql::TModeloSql(TSQLQuery& query, QObject* parent) : QAbstractTableModel(parent), query_(query) {}

// The key choices in chaves_ hold column positions of the previous result, so they are dropped
// together with its rows.
void TModeloSql::Carregar() {
  beginResetModel();
  colunas_ = query_.Colunas();
  linhas_ = query_.Linhas();
  chaves_.clear();
  endResetModel();
}

void TModeloSql::Limpar() {
  beginResetModel();
  colunas_.clear();
  linhas_.clear();
  chaves_.clear();
  endResetModel();
}

int TModeloSql::rowCount(const QModelIndex& pai) const {
  return pai.isValid() ? 0 : static_cast<int>(linhas_.size());
}

int TModeloSql::columnCount(const QModelIndex& pai) const {
  return pai.isValid() ? 0 : static_cast<int>(colunas_.size());
}

QVariant TModeloSql::data(const QModelIndex& i, int papel) const {
  if (!i.isValid() || (papel != Qt::DisplayRole && papel != Qt::EditRole)) return {};
  return ParaVariant(linhas_.at(i.row()).at(i.column()));
}

QVariant TModeloSql::headerData(int secao, Qt::Orientation o, int papel) const {
  if (papel != Qt::DisplayRole) return {};
  if (o == Qt::Vertical) return secao + 1;
  if (secao < 0 || secao >= static_cast<int>(colunas_.size())) return {};
  return QString::fromStdString(colunas_[secao].Nome);
}

Qt::ItemFlags TModeloSql::flags(const QModelIndex& i) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(i);
  if (!i.isValid()) return f;
  const TColunaSQL& c = colunas_.at(i.column());
  // A column whose table or origin is not known is read-only too, since an update would have no
  // target.
  if (!c.Expressao && !c.Tabela.empty() && !c.Origem.empty()) f |= Qt::ItemIsEditable;
  return f;
}

// Chooses once per table how its rows are found, in falling order of certainty: a rowid column in
// the result, then the full primary key, then the values of its plain columns. The answer is
// cached, even when it is Nenhuma. The returned reference points into chaves_, so it holds only
// until another table is added or the model is reloaded or cleared.
const TModeloSql::TChave& TModeloSql::ChaveDe(const std::string& tabela) {
  for (const auto& [t, c] : chaves_)
    if (t == tabela) return c;
  TChave chave;
  if (NomeSQLValido(tabela)) {
    // The table's own key: its INTEGER PRIMARY KEY (the rowid) or its
    // primary-key columns.
    TSQLQuery info(query_.Conector());
    info.SQL.Add("pragma table_info(" + tabela + ")");
    info.Open();
    std::vector<std::string> primaria;
    std::string tipoPrimaria;
    for (; !info.Eof(); info.Next()) {
      if (info.FieldByName("pk").AsInteger() > 0) {
        primaria.push_back(LowerCase(info.FieldByName("name").AsString()));
        tipoPrimaria = UpperCase(Trim(info.FieldByName("type").AsString()));
      }
    }
    // In SQLite a single key column of type exactly INTEGER is another name for the rowid. A key
    // id INTEGER gives the apelido id; id INT, or a key of two columns, gives none and is left to
    // the Primaria case.
    const std::string apelido = primaria.size() == 1 && tipoPrimaria == "INTEGER" ? primaria[0] : "";
    auto daTabela = [&](const TColunaSQL& c) { return !c.Expressao && SameText(c.Tabela, tabela); };
    for (int i = 0; i < static_cast<int>(colunas_.size()) && chave.modo == TChave::Nenhuma; ++i) {
      std::string origem = LowerCase(colunas_[i].Origem);
      if (daTabela(colunas_[i]) && (origem == "rowid" || (!apelido.empty() && origem == apelido))) {
        chave.modo = TChave::Rowid;
        chave.colunas = {i};
      }
    }
    if (chave.modo == TChave::Nenhuma && !primaria.empty()) {
      std::vector<int> achadas;
      for (const auto& p : primaria)
        for (int i = 0; i < static_cast<int>(colunas_.size()); ++i)
          if (daTabela(colunas_[i]) && LowerCase(colunas_[i].Origem) == p) {
            achadas.push_back(i);
            break;
          }
      // Part of a key could match several rows. With the key (pedido, item) and only pedido in the
      // result, 1 of 2 is found and the choice falls to Valores.
      if (achadas.size() == primaria.size()) {
        chave.modo = TChave::Primaria;
        chave.colunas = achadas;
      }
    }
    if (chave.modo == TChave::Nenhuma) {
      // No key in the result: the row is the first one with every shown value.
      for (int i = 0; i < static_cast<int>(colunas_.size()); ++i)
        if (daTabela(colunas_[i]) && NomeSQLValido(colunas_[i].Origem)) chave.colunas.push_back(i);
      if (!chave.colunas.empty()) chave.modo = TChave::Valores;
    }
  }
  chaves_.emplace_back(tabela, chave);
  return chaves_.back().second;
}

// Binds the row's stored values, which are still those from before the edit, so a changed key
// column is found by its old value. A two-column key gives "where pedido = :k0 and item = :k1".
std::string TModeloSql::Onde(const std::string& tabela, const TChave& chave, int linha, TSQLQuery& q) const {
  std::string onde;
  int n = 0;
  for (int i : chave.colunas) {
    std::string parametro = ":k" + std::to_string(n++);
    Vincular(q, parametro, linhas_.at(linha).at(i));
    // Rowid mode holds exactly one column, so the first pass already completes the clause.
    if (chave.modo == TChave::Rowid) return " where rowid = " + parametro;
    // A shown value may be null, which = never matches, so Valores compares with is.
    const std::string comparacao = chave.modo == TChave::Primaria ? " = " : " is ";
    onde += (onde.empty() ? "" : " and ") + colunas_[i].Origem + comparacao + parametro;
  }
  if (chave.modo == TChave::Primaria) return " where " + onde;
  // Several rows may show the same values; the inner select with limit 1 keeps the statement to
  // one of them.
  return " where rowid = (select rowid from " + tabela + " where " + onde + " limit 1)";
}

// A cell emptied by typing becomes an empty string in a text or date column and null in the
// others. In an Inteiro column 12 is stored as an integer, while 1,5 goes on to the real
// conversion.
TValorSQL TModeloSql::Converter(const TColunaSQL& c, const QVariant& valor) const {
  if (valor.isNull()) return std::monostate{};
  std::string texto = valor.toString().toStdString();
  if (c.Tipo == TTipoCampo::Texto || c.Tipo == TTipoCampo::DataHora) return texto;
  if (Trim(texto).empty()) return std::monostate{};
  int64_t inteiro = 0;
  if (c.Tipo == TTipoCampo::Inteiro && TryStrToInt(Trim(texto), inteiro)) return inteiro;
  double real = 0;
  if (TryStrToFloat(texto, real)) return real;  // decimal comma, as the grid shows it
  return texto;                                 // the column's affinity reads a decimal point
}

bool TModeloSql::setData(const QModelIndex& i, const QVariant& valor, int papel) {
  if (!i.isValid() || papel != Qt::EditRole || !(flags(i) & Qt::ItemIsEditable)) return false;
  const TColunaSQL c = colunas_.at(i.column());
  TValorSQL novo = Converter(c, valor);
  // Leaving the editor with the old value counts as success and sends nothing to the database.
  if (novo == linhas_.at(i.row()).at(i.column())) return true;
  try {
    // Table and column names cannot be bound as parameters; they are joined into the SQL text, so
    // both must pass NomeSQLValido first.
    if (!NomeSQLValido(c.Tabela) || !NomeSQLValido(c.Origem))
      throw ESQL("Coluna sem tabela de origem: " + c.Nome);
    const TChave& chave = ChaveDe(c.Tabela);
    if (chave.modo == TChave::Nenhuma) throw ESQL("Não foi possível identificar o registro em " + c.Tabela);
    TSQLQuery q(query_.Conector());
    std::string onde = Onde(c.Tabela, chave, i.row(), q);
    q.SQL.Add("update " + c.Tabela + " set " + c.Origem + " = :valor");
    q.SQL.Add(onde);
    Vincular(q, ":valor", novo);
    q.ExecSQL();
    // No affected row means that the key no longer matches, for instance because the row was
    // changed or deleted after the grid was loaded. Throwing sends this case down the same path as
    // a database error.
    if (q.RowsAffected() == 0) throw ESQL("Registro não encontrado em " + c.Tabela + "; a alteração não foi gravada");
  } catch (const std::exception& e) {
    ApplicationProperties1Exception(e);
    return false;
  }
  linhas_[i.row()][i.column()] = novo;
  query_.AlterarValor(i.row(), i.column(), novo);
  emit dataChanged(i, i);
  return true;
}

bool TModeloSql::ExcluirLinha(int linha) {
  if (linha < 0 || linha >= static_cast<int>(linhas_.size())) return false;
  try {
    std::set<std::string> tabelas;
    for (const auto& c : colunas_)
      if (!c.Expressao && !c.Tabela.empty()) tabelas.insert(LowerCase(c.Tabela));
    // Names are lowered first, so Cliente and cliente count as one table. A join gives 2 and is
    // refused, as it would be unclear which table loses its row; a result made only of expressions
    // gives 0 and is refused too.
    if (tabelas.size() != 1) throw ESQL("A exclusão só é possível numa consulta de uma tabela");
    std::string tabela;
    for (const auto& c : colunas_)
      if (!c.Expressao && !c.Tabela.empty()) tabela = c.Tabela;
    if (!NomeSQLValido(tabela)) throw ESQL("Tabela inválida: " + tabela);
    const TChave& chave = ChaveDe(tabela);
    if (chave.modo == TChave::Nenhuma) throw ESQL("Não foi possível identificar o registro em " + tabela);
    TSQLQuery q(query_.Conector());
    std::string onde = Onde(tabela, chave, linha, q);
    q.SQL.Add("delete from " + tabela);
    q.SQL.Add(onde);
    q.ExecSQL();
    if (q.RowsAffected() == 0) throw ESQL("Registro não encontrado em " + tabela);
  } catch (const std::exception& e) {
    ApplicationProperties1Exception(e);
    return false;
  }
  beginRemoveRows({}, linha, linha);
  linhas_.erase(linhas_.begin() + linha);
  endRemoveRows();
  return true;
}

// ---------------------------------------------------------------- Tf_sql

Tf_sql::Tf_sql(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tf_sql>()) {
  ui->setupUi(this);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  addAction(ui->acAbrir);
  addAction(ui->acexecute);
  // The window context lets both shortcuts work wherever the focus is, in the memo or in the grid.
  ui->acAbrir->setShortcutContext(Qt::WindowShortcut);
  ui->acexecute->setShortcutContext(Qt::WindowShortcut);
  ui->btAbrir->setDefaultAction(ui->acAbrir);
  ui->btExecutar->setDefaultAction(ui->acexecute);
  connect(ui->acAbrir, &QAction::triggered, this, [this] { acAbrirExecute(); });
  connect(ui->acexecute, &QAction::triggered, this, [this] { acexecuteExecute(); });
  ui->DBGrid1->horizontalHeader()->setSectionsMovable(true);
  ui->DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  ui->DBGrid1->installEventFilter(this);
  ui->Splitter1->setStretchFactor(0, 1);
  ui->Splitter1->setStretchFactor(1, 3);
  ui->Memo1->setFocus();  // ready to type
  FormCreate();
}

Tf_sql::~Tf_sql() = default;

void Tf_sql::FormCreate() {
  // The model keeps a reference to this connection's Query, so the connection must be created
  // first and not be replaced while the model is in use.
  conexao_ = std::make_unique<TConexao>();
  modelo_ = new TModeloSql(conexao_->Query, this);
  ui->DBGrid1->setModel(modelo_);
}

void Tf_sql::acAbrirExecute() {
  TSQLQuery& q = conexao_->Query;
  q.Close();
  // The old rows go before the new text runs, so a failing select leaves an empty grid and not the
  // previous result under a new text.
  modelo_->Limpar();
  q.SQL.Clear();
  q.SQL.SetText(ui->Memo1->toPlainText().toStdString());
  try {
    q.Open();
  } catch (const std::exception& e) {
    ApplicationProperties1Exception(e);
    return;
  }
  modelo_->Carregar();
  ui->DBGrid1->resizeColumnsToContents();
}

// Failures are gathered in falhas and shown in one dialog, one message per line. The grid is not
// reloaded, so what the script changed appears at the next opening.
void Tf_sql::acexecuteExecute() {
  std::vector<TFalhaScript> falhas;
  conexao_->ExecutaSQL(ui->Memo1->toPlainText().toStdString(), "Comando Sql", &falhas);
  if (falhas.empty()) return;
  std::string texto = falhas.size() == 1 ? "Falha ao executar o comando:" : "Falha ao executar os comandos:";
  for (const auto& f : falhas) texto += "\n" + f.Mensagem;
  dialogos().Erro(texto);
}

void Tf_sql::ExcluirRegistro() {
  QModelIndex atual = ui->DBGrid1->currentIndex();
  if (!atual.isValid()) return;
  if (!dialogos().Perguntar("Excluir o registro?", TTipoMensagem::Pergunta)) return;
  modelo_->ExcluirLinha(atual.row());
}

// Returning true keeps Ctrl+Delete from reaching the grid; other keys follow the normal path.
bool Tf_sql::eventFilter(QObject* alvo, QEvent* e) {
  if (alvo == ui->DBGrid1 && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
      ExcluirRegistro();
      return true;
    }
  }
  return QDialog::eventFilter(alvo, e);
}
