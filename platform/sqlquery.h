// A query on the local database in the manner of the platform's query
// component: the SQL text is built from lines, Open() reads the whole result
// under the connection's lock (so no lock is held while the caller walks the
// rows), fields are read by name from the current record.
//
// Field types follow the column's declared type: INTEGER -> integer,
// REAL/NUMERIC/FLOAT/DOUBLE -> real, DATE/TIME -> date-time, otherwise text;
// expression columns take the storage class of each value. For duplicate
// column names of a join, FieldByName finds the first one.
#ifndef PLATFORM_SQLQUERY_H
#define PLATFORM_SQLQUERY_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sqlconector.h"

enum class TTipoCampo { Texto, Inteiro, Real, DataHora };

// A stored value: null, integer, real or text (blobs are read as text).
using TValorSQL = std::variant<std::monostate, int64_t, double, std::string>;

struct TColunaSQL {
  std::string Nome;
  std::string TipoDeclarado;  // empty for expression columns
  std::string Tabela;         // table the column comes from, empty for expressions
  std::string Origem;         // the column's name in that table
  bool Expressao = false;
  TTipoCampo Tipo = TTipoCampo::Texto;
};

// A read-only view of one field of the current record.
class TCampo {
 public:
  TCampo(const TColunaSQL* coluna, const TValorSQL* valor) : coluna_(coluna), valor_(valor) {}
  const std::string& FieldName() const { return coluna_->Nome; }
  const TColunaSQL& Coluna() const { return *coluna_; }
  // The type by which the field is converted: for expression columns the
  // storage class of the value.
  TTipoCampo DataType() const;
  bool IsNull() const;
  // Text of the value; reals with the decimal comma (the process format).
  std::string AsString() const;
  // Integers as they are, reals rounded, texts read as a whole number (a
  // decimal text truncated; other text 0), null 0.
  int64_t AsInteger() const;
  // Reals and integers as they are, texts read with a point or a comma
  // decimal (0 when unreadable), null 0.
  double AsFloat() const;
  // Integers not 0; the text "true" in any case after trimming.
  bool AsBoolean() const;
  const TValorSQL& Valor() const { return *valor_; }

 private:
  const TColunaSQL* coluna_;
  const TValorSQL* valor_;
};

// The SQL text as a list of lines.
class TLinhasSQL {
 public:
  void Clear() { linhas_.clear(); }
  TLinhasSQL& Add(std::string_view linha) {
    linhas_.emplace_back(linha);
    return *this;
  }
  void SetText(std::string_view texto);
  std::string Text() const;  // the lines joined by line breaks
  int Count() const { return static_cast<int>(linhas_.size()); }
  const std::vector<std::string>& Linhas() const { return linhas_; }
  TLinhasSQL& operator=(std::string_view texto) {
    SetText(texto);
    return *this;
  }

 private:
  std::vector<std::string> linhas_;
};

class TSQLQuery {
 public:
  explicit TSQLQuery(TConectorSQLite& conector) : conector_(&conector) {}

  TLinhasSQL SQL;

  // Bound parameters, written ":nome" in the text. Unset ones are NULL.
  class TParametro {
   public:
    TParametro& operator=(std::string_view v) { valor = std::string(v); return *this; }
    TParametro& operator=(const char* v) { valor = std::string(v); return *this; }
    TParametro& operator=(const std::string& v) { valor = v; return *this; }
    TParametro& operator=(int64_t v) { valor = v; return *this; }
    TParametro& operator=(int v) { valor = static_cast<int64_t>(v); return *this; }
    TParametro& operator=(double v) { valor = v; return *this; }
    TParametro& operator=(std::nullptr_t) { valor = std::monostate{}; return *this; }
    TValorSQL valor;
  };
  TParametro& ParamByName(std::string_view nome);
  void LimparParametros() { parametros_.clear(); }
  // Closed, with no text and no parameters: ready for a new statement.
  void Reiniciar() {
    Close();
    SQL.Clear();
    LimparParametros();
  }

  // Runs the statement and reads all its rows. A statement that returns no
  // columns (not a select) raises ESQL without being run.
  void Open();
  // Runs every statement of the text in turn; the first failure raises ESQL.
  void ExecSQL();
  void Close();
  bool Active() const { return ativo_; }

  bool Eof() const { return !ativo_ || atual_ >= static_cast<int>(linhas_.size()); }
  bool Bof() const { return atual_ <= 0; }
  bool IsEmpty() const { return linhas_.empty(); }
  void First() { atual_ = 0; }
  void Next() { if (atual_ < static_cast<int>(linhas_.size())) ++atual_; }
  void Prior() { if (atual_ > 0) --atual_; }
  void Last() { atual_ = linhas_.empty() ? 0 : static_cast<int>(linhas_.size()) - 1; }
  int RecordCount() const { return static_cast<int>(linhas_.size()); }
  int RecNo() const { return atual_; }
  void MoverPara(int i) { atual_ = i; }

  int FieldCount() const { return static_cast<int>(colunas_.size()); }
  TCampo Fields(int i) const;
  // Raises ESQL "Campo não encontrado: <nome>" when the result has no such column.
  TCampo FieldByName(std::string_view nome) const;
  std::optional<TCampo> FindField(std::string_view nome) const;
  // Index of the first column of that name (case-insensitive), -1 when none.
  int IndiceCampo(std::string_view nome) const;

  const std::vector<TColunaSQL>& Colunas() const { return colunas_; }
  const std::vector<std::vector<TValorSQL>>& Linhas() const { return linhas_; }
  // For editing grids: the stored value of a record after its write-back.
  void AlterarValor(int linha, int coluna, TValorSQL v) { linhas_.at(linha).at(coluna) = std::move(v); }

  int64_t RowsAffected() const { return afetadas_; }
  int64_t UltimoIdInserido() const { return ultimoId_; }
  TConectorSQLite& Conector() const { return *conector_; }

 private:
  TConectorSQLite* conector_;
  std::map<std::string, TParametro> parametros_;
  std::vector<TColunaSQL> colunas_;
  std::vector<std::vector<TValorSQL>> linhas_;
  int atual_ = 0;
  bool ativo_ = false;
  int64_t afetadas_ = 0;
  int64_t ultimoId_ = 0;
};

#endif
