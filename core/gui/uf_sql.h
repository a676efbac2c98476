// The SQL console of the technician (Ctrl+Shift+F12 on the main window):
// "Abrir (F5)" shows the rows of a select in an editable grid whose edits
// are written back to their table, "Executar (F12)" runs a script.
#ifndef CORE_UF_SQL_H
#define CORE_UF_SQL_H

#include <QAbstractTableModel>
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "sqlquery.h"

class TConexao;

// The rows of the console's query for the grid. An edited cell is written
// back at once to the table its column comes from: "update <table> set
// <column> = :valor where ..." with the row found by its rowid (or the
// table's key, or failing both by all its shown values), every value
// bound. Columns of expressions are read-only.
class TModeloSql : public QAbstractTableModel {
  Q_OBJECT
 public:
  TModeloSql(TSQLQuery& query, QObject* parent = nullptr);

  // Takes the rows of the query, which has just been opened.
  void Carregar();
  void Limpar();

  int rowCount(const QModelIndex& pai = {}) const override;
  int columnCount(const QModelIndex& pai = {}) const override;
  QVariant data(const QModelIndex& i, int papel = Qt::DisplayRole) const override;
  QVariant headerData(int secao, Qt::Orientation o, int papel = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& i) const override;
  // Writes the value; a failure is shown and the cell keeps its value.
  bool setData(const QModelIndex& i, const QVariant& valor, int papel = Qt::EditRole) override;
  // Deletes the row from its table (a query of one table only).
  bool ExcluirLinha(int linha);

 private:
  struct TChave {
    enum { Nenhuma, Rowid, Primaria, Valores } modo = Nenhuma;
    std::vector<int> colunas;  // result columns that find the row
  };
  const TChave& ChaveDe(const std::string& tabela);
  // " where ..." for the row, binding its values into q.
  std::string Onde(const std::string& tabela, const TChave& chave, int linha, TSQLQuery& q) const;
  TValorSQL Converter(const TColunaSQL& c, const QVariant& valor) const;

  TSQLQuery& query_;
  std::vector<TColunaSQL> colunas_;
  std::vector<std::vector<TValorSQL>> linhas_;
  std::vector<std::pair<std::string, TChave>> chaves_;
};

namespace Ui {
class Tf_sql;
}

class Tf_sql : public QDialog {
  Q_OBJECT
 public:
  explicit Tf_sql(QWidget* parent = nullptr);
  ~Tf_sql() override;

  TModeloSql* Modelo() const { return modelo_; }

 protected:
  bool eventFilter(QObject* alvo, QEvent* e) override;

 private:
  void FormCreate();
  void acAbrirExecute();
  void acexecuteExecute();
  void ExcluirRegistro();

  std::unique_ptr<Ui::Tf_sql> ui;
  std::unique_ptr<TConexao> conexao_;
  TModeloSql* modelo_ = nullptr;
};

#endif
