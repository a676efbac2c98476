// A read-only grid model over the rows of a query: the columns the screen
// declares (field, caption, visibility, width), copied from the result by
// field name. Display is text; Qt::UserRole gives the stored value for
// sorting (integers as qlonglong, reals as double, texts as QString, null
// as an invalid QVariant).
#ifndef CORE_GUI_MODELO_CONSULTA_H
#define CORE_GUI_MODELO_CONSULTA_H

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "sqlquery.h"

class QTableView;

// Blob-like columns (memo texts, images, binary data) are never sorted.
enum class TTipoColunaGrid { Texto, Numero, Memo, Imagem, Binario };

struct TColunaGrid {
  TColunaGrid(QString campo, QString titulo, bool visivel = true, int largura = 0,
              TTipoColunaGrid tipo = TTipoColunaGrid::Texto, std::string mascara = "")
      : Campo(std::move(campo)),
        Titulo(std::move(titulo)),
        Visivel(visivel),
        Largura(largura),
        Tipo(tipo),
        Mascara(std::move(mascara)) {}
  QString Campo;
  QString Titulo;
  bool Visivel = true;
  int Largura = 0;  // 0: as the contents need
  TTipoColunaGrid Tipo = TTipoColunaGrid::Texto;
  std::string Mascara;  // FormatFloat mask of a numeric column; empty: as stored
};

class TModeloConsulta : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TModeloConsulta(std::vector<TColunaGrid> colunas, QObject* pai = nullptr);

  // The query's rows, open; a column the result lacks reads as null.
  void Carregar(const TSQLQuery& q);
  // Rows given directly (each in the order of the declared columns).
  void CarregarLinhas(std::vector<std::vector<TValorSQL>> linhas);
  // Closed and empty, like a dataset before its first open.
  void Fechar();
  bool Ativo() const { return ativo_; }

  int ColunaDoCampo(const QString& campo) const;  // -1 when not declared
  const TColunaGrid& Coluna(int i) const { return colunas_.at(i); }
  const std::vector<TColunaGrid>& Colunas() const { return colunas_; }
  const TValorSQL& Valor(int linha, int coluna) const { return linhas_.at(linha).at(coluna); }
  // The value's text, "" for null.
  std::string Texto(int linha, const QString& campo) const;

  int rowCount(const QModelIndex& pai = QModelIndex()) const override;
  int columnCount(const QModelIndex& pai = QModelIndex()) const override;
  QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
  QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;

 private:
  std::vector<TColunaGrid> colunas_;
  std::vector<std::vector<TValorSQL>> linhas_;
  bool ativo_ = false;
};

// Puts the model (or a proxy over it) into the grid the program's way:
// whole rows selected, no editing, hidden and sized columns as declared.
void ConfigurarGrid(QTableView* grid, QAbstractItemModel* modelo, const TModeloConsulta& consulta);

#endif
