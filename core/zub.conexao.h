// The one way the program reads and writes its local database: three
// queries on the data module's connection, the conversions between result
// sets and JSON, row insertion and update from JSON objects and arrays
// (with batches of 251 rows), and a script runner that never raises.
//
// Created per operation. Every statement and every open-read-close runs
// under the program-wide database lock.
#ifndef CORE_ZUB_CONEXAO_H
#define CORE_ZUB_CONEXAO_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "jsonpack.h"
#include "sqlquery.h"

class TConexao {
 public:
  TConexao();
  ~TConexao();
  TConexao(const TConexao&) = delete;
  TConexao& operator=(const TConexao&) = delete;

  TSQLQuery Query_exec;
  TSQLQuery Query;
  TSQLQuery Query3;
  TJsonArray Colunas;          // {"column_name": ...} of the table last loaded
  TSQLQuery* QueryAtual;       // always &Query

  // Result sets as JSON: one object per record, one pair per field, typed by
  // the field (texts trimmed, NULL as null, date-times
  // "yyyy-mm-dd hh:nn:ss.zzz"); of duplicate names the first one wins.
  static TJsonArray DataSetParaJsonArray(const TSQLQuery& q);
  static TJsonObject RegistroParaJson(const TSQLQuery& q);  // current record; {} at the end
  TJsonArray ResultadoJsonArray(bool usarQuery3 = false);
  TJsonObject ResultadoJsonObject();
  TJsonObject RegistroAtualJson();

  // Raises ESQL "Tabela Invalida <tabela>" when the table has no columns.
  void CarregarColunas(const std::string& tabela);
  bool ColunaExiste(const std::string& coluna) const;
  bool TabelaExiste(const std::string& tabela);

  // Runs one or several statements as a script; a failure is logged
  // (" ExecutaSQL : " + contexto + " " + message, then the SQL) and never
  // raised. Returns whether every statement ran; falhas, when given,
  // receives each failure as well.
  bool ExecutaSQL(const std::string& sql, const std::string& contexto = "",
                  std::vector<TFalhaScript>* falhas = nullptr);

  void MontarInsert(const std::string& tabela, TJsonObject objeto);
  // With retornarId the new local key goes into the object's hibrido_id.
  void Inserir(const std::string& tabela, TJsonObject objeto, bool retornarId = false);
  // Inserts the rows not marked update = true, 251 input rows per statement;
  // with a key name, that member of every row is set to valor first.
  // Failed batches are logged; returns whether every batch ran.
  bool InserirLote(const std::string& tabela, TJsonArray linhas, int64_t valor = 0,
                   const std::string& chave = "");
  // Updates one row (vendas and venda_itens by hibrido_id, others by id);
  // a failure is logged and shown as "Erro :" + message.
  void Atualizar(const std::string& tabela, TJsonObject objeto);
  // While one is alive on a thread, Atualizar on that thread raises its
  // failure instead of showing it: for writes that stand or fall together
  // (closing a sale).
  class TFalhasLevantam {
   public:
    TFalhasLevantam();
    ~TFalhasLevantam();
    TFalhasLevantam(const TFalhasLevantam&) = delete;
    TFalhasLevantam& operator=(const TFalhasLevantam&) = delete;

   private:
    bool antes_;
  };
  // Updates the rows marked update = true (or every row), in batches.
  bool AtualizarLote(const std::string& tabela, TJsonArray linhas, bool todos = false);
  // Marks the rows that already exist locally with update = true.
  void ChecaSQL(const std::string& tabela, TJsonArray linhas);

  // The terminal's own tables.
  void CriarTabelaPdv();
  void CriarTabelasPrograma();  // sincronizacao and condicional_close when missing
  // The queue's chave column (the upload's key of each row), added to a
  // queue made before it existed.
  static void GarantirChaveFila();

  // ---------------------------------------------- schema from the server
  // Tables come from the server's definitions: an array of
  // {"column_name", "data_type"}. Types: "integer" -> INTEGER, "numeric" ->
  // REAL, anything else TEXT (hibrido_id is always the INTEGER primary key).
  // Names that fail NomeSQLValido are skipped and logged; so is a column
  // given twice (a program column the definition already holds included).

  // Creates the table with the program's extra columns and one index over
  // its indexed columns. Errors are logged (message, then the statement),
  // never raised; the result says whether the table now exists.
  bool CriarTabela(const std::string& tabela, TJsonArray colunas);
  // Adds the columns the table lacks, and one new index over the new
  // indexed ones (named IDX_<table><ddmmyyhhmm>, with a suffix when a
  // widening in the same minute already took that name). A failed index
  // is raised as ESQL.
  void AtualizarTabela(const std::string& tabela, TJsonArray colunas);
  // Indexes of the hot reads beyond the table's own one, each created when
  // no index of the table starts with its column yet: a lookup by id
  // (every table: the package rows' check, the joins of the sale's product
  // query), the sale's code lookup (produtos gtin, gtin_interno and
  // gtin_grade) and the NCM join (lista_ncm ncm). CriarTabela and
  // AtualizarTabela call it; a failure is kept in ErrosIndice.
  void CriarIndicesConsulta(const std::string& tabela);
  // Every CREATE INDEX of this object that failed, as the status shows it.
  const std::vector<std::string>& ErrosIndice() const { return errosIndice_; }

  // Appends the column to the index list (",", then the name and, for the
  // keys, " DESC ") when it is one of the indexed names.
  static void AdicionarColunaIndice(const std::string& coluna, std::string& indice);
  // Adds the late columns of that table (as text) when missing.
  void VerificarColunas(const std::string& tabela);
  // Empties every table but zub_pdv, the queue and SQLite's own, then
  // compacts the file.
  void LimparBanco();
  // Runs script.db of the program folder in one transaction: a failing
  // statement rolls all of it back (logged " Importação SQL : " + message).
  // The script may only create and fill the server's tables and their
  // indexes (TRegrasScript); the terminal's own tables (zub_pdv, the queue,
  // condicional_close) are out of its reach, to write or to read. True when every statement ran. parar, asked between
  // statements and within a long one, gives the import up at once (the
  // transaction rolls back, logged " Importação SQL : importação
  // interrompida").
  bool ImportarScript(std::function<bool()> parar = {});

  // The column type of a definition's data_type.
  static std::string TipoColuna(const std::string& dataType);

  // Value rendering shared by the builders: the value as an SQL text
  // literal (numbers with a fraction in the shortest exact form, Booleans
  // 'true'/'false', null as the bare word null).
  static std::string RenderizarValor(const TJsonValor& v);
  // The same text unquoted (null gives ""), for statements that bind it.
  static std::string TextoValor(const TJsonValor& v);
  static std::string TextoValor(const jsonpack::Valor& v);

 private:
  TConectorSQLite& conector_;
  std::vector<std::string> colunasMinusculas_;
  std::vector<std::string> errosIndice_;

  bool CriarIndice(const std::string& nome, const std::string& sql);
};

#endif
