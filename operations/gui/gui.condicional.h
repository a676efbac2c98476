// Pieces the conditional-sale screens share: a grid model over JSON rows
// (masks, local dates, one tickable column), and the guard that keeps a
// screen's actions off while its request runs on a worker.
#ifndef OPERATIONS_GUI_GUI_CONDICIONAL_H
#define OPERATIONS_GUI_GUI_CONDICIONAL_H

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "jsonpack.h"

class QAction;
class QTableView;
class QWidget;

enum class TTipoColunaJson { Texto, Numero, Data, Marca };

struct TColunaJson {
  QString Campo;
  QString Titulo;
  TTipoColunaJson Tipo = TTipoColunaJson::Texto;
  std::string Mascara;  // numbers: FormatFloat mask
  int Largura = 0;
};

// Rows shown as they are in the array (the model keeps a reference: a row
// changed through it is changed in the array). Dates are server texts
// shown in local time; a Marca column is the one the operator may tick.
class TModeloLinhasJson : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TModeloLinhasJson(std::vector<TColunaJson> colunas, QObject* pai = nullptr);
  void Carregar(TJsonArray linhas);
  TJsonArray Linhas() const { return linhas_; }
  TJsonObject Linha(int i) const { return linhas_.O(i); }
  // A row's values changed in the array.
  void Atualizar();

  int rowCount(const QModelIndex& pai = QModelIndex()) const override;
  int columnCount(const QModelIndex& pai = QModelIndex()) const override;
  QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& indice, const QVariant& valor, int papel = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& indice) const override;
  QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;

 signals:
  // The operator ticked or unticked a row.
  void marcaAlterada(int linha, bool marcada);

 private:
  std::vector<TColunaJson> colunas_;
  TJsonArray linhas_;
};

// Whole rows, read-only but for the tick column, sized as declared.
void ConfigurarGradeJson(QTableView* grade, TModeloLinhasJson* modelo, const std::vector<TColunaJson>& colunas);

// While alive: the screen's actions and buttons are off (closing stays on),
// so a second key press while a request runs sends nothing.
class TRequisicaoEmCurso {
 public:
  TRequisicaoEmCurso(bool& ocupado, QList<QWidget*> controles, QList<QAction*> acoes = {});
  ~TRequisicaoEmCurso();
  TRequisicaoEmCurso(const TRequisicaoEmCurso&) = delete;
  TRequisicaoEmCurso& operator=(const TRequisicaoEmCurso&) = delete;

 private:
  bool& ocupado_;
  QList<QPointer<QWidget>> controles_;
  QList<QPointer<QAction>> acoes_;
  std::vector<bool> estados_;
};

// Enter belongs to the inputs (a scanner's code ends with it): no button of
// the screen is pressed by it.
void SemBotaoPadrao(QWidget* tela);

// The runner a screen gives its TCondicional: the request on a worker,
// stopped when parar turns true.
std::function<void(const std::function<void()>&)> RemotoDaTela(const std::atomic<bool>* parar);

#endif
