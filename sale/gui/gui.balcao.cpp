/*
 * Draws the counter grid from the rows of TItensBalcao and turns key presses into changes to them.
 * A key reaches TGradeBalcao::keyPressEvent, which either hands it to the sale through Executar
 * and AoTeclar or lets Digitar add it to the text held in the model. ConfirmarDigitacao later
 * parses that text and writes it to the current row. Whenever the rows call AoMudar, the model is
 * reset and the view's current cell is put back on RecNo and coluna_. Ligar must run before the
 * grid can do any of this.
 */
#include "gui.balcao.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "dialogos.h"
#include "formatacao.h"
#include "funcoes.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The delivery flag is kept as text, in the form setData writes it, so it is compared as a word.
bool Marcado(const TJsonValor& v) { return SameText(Trim(v.AsString()), "true"); }

// The columns where Digitar also takes a comma, a point or a minus sign; elsewhere it takes digits
// alone.
bool ColunaNumerica(int coluna) {
  return coluna == kBalcaoQtde || coluna == kBalcaoDesconto || coluna == kBalcaoValorFinal;
}

const QColor kEditavel{255, 253, 231};

}  // namespace

// ------------------------------------------------------------ TModeloBalcao

TModeloBalcao::TModeloBalcao(TItensBalcao& itens, QObject* pai) : QAbstractTableModel(pai), itens_(itens) {}

void TModeloBalcao::DefinirMascaras(std::string quantidade, std::string unitario, std::string percentual,
                                    std::string total) {
  mascaraQuantidade_ = std::move(quantidade);
  mascaraUnitario_ = std::move(unitario);
  mascaraPercentual_ = std::move(percentual);
  mascaraTotal_ = std::move(total);
}

// A reset makes the view drop its current cell, so the grid calls Sincronizar right after this.
void TModeloBalcao::Recarregar() {
  beginResetModel();
  endResetModel();
}

// Column -1 ends the typing, since no cell has that number. The whole row is announced as changed
// because the text may have left one column for another.
void TModeloBalcao::DefinirDigitacao(int coluna, const QString& texto) {
  colunaDigitada_ = coluna;
  digitado_ = texto;
  if (itens_.RecNo() >= 0 && itens_.RecNo() < rowCount())
    emit dataChanged(index(itens_.RecNo(), 0), index(itens_.RecNo(), kBalcaoColunas - 1));
}

int TModeloBalcao::rowCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : itens_.RecordCount(); }

int TModeloBalcao::columnCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : kBalcaoColunas; }

// Code 0 reads as an empty cell, and the delivery column has no text because data draws it as a
// check box.
QString TModeloBalcao::Texto(int linha, int coluna) const {
  TJsonObject r = itens_.Linha(linha);
  TJsonValor v = r.Ler(CampoColunaBalcao(coluna));
  switch (coluna) {
    case kBalcaoCodigo:
      return v.AsInteger() != 0 ? QString::number(v.AsInteger()) : QString();
    case kBalcaoDescricao:
    case kBalcaoMarca:
    case kBalcaoDefault:
      return Q(v.AsString());
    case kBalcaoEntrega:
      return {};
  }
  // A missing number stays blank instead of being shown as a masked zero.
  if (v.IsNull()) return {};
  switch (coluna) {
    case kBalcaoQtde:
      return Q(FormatFloat(mascaraQuantidade_, v.AsNumber()));
    case kBalcaoValorUnitario:
    case kBalcaoValorFinal:
      return Q(FormatFloat(mascaraUnitario_, v.AsNumber()));
    case kBalcaoDesconto:
      return Q(FormatFloat(mascaraPercentual_, v.AsNumber()));
    case kBalcaoSubTotal:
      return Q(FormatFloat(mascaraTotal_, v.AsNumber()));
  }
  return {};
}

QVariant TModeloBalcao::data(const QModelIndex& indice, int papel) const {
  if (!indice.isValid() || indice.row() >= rowCount()) return {};
  int linha = indice.row(), coluna = indice.column();
  switch (papel) {
    case Qt::DisplayRole:
      // The typed text hides the stored value in the current row only; the same column in other
      // rows still shows what is stored.
      if (linha == itens_.RecNo() && coluna == colunaDigitada_) return digitado_;
      return Texto(linha, coluna);
    case Qt::CheckStateRole:
      if (coluna != kBalcaoEntrega) return {};
      return Marcado(itens_.Linha(linha).Ler("entrega")) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
      return coluna >= kBalcaoQtde && coluna <= kBalcaoSubTotal ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                                : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      if (ColunaBalcaoEditavel(coluna)) return kEditavel;
      return {};
    default:
      return {};
  }
}

// Only the check box is written this way. The row is made current first because Definir takes no
// row number. Qt makes this call outside Executar, so errors are caught and shown here, and
// EAbortar ends the change silently.
bool TModeloBalcao::setData(const QModelIndex& indice, const QVariant& valor, int papel) {
  if (!indice.isValid() || indice.column() != kBalcaoEntrega || papel != Qt::CheckStateRole) return false;
  try {
    itens_.MoverPara(indice.row());
    itens_.Definir("entrega", std::string(valor.toInt() == Qt::Checked ? "true" : "false"));
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
  return true;
}

Qt::ItemFlags TModeloBalcao::flags(const QModelIndex& indice) const {
  if (!indice.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (indice.column() == kBalcaoEntrega) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant TModeloBalcao::headerData(int secao, Qt::Orientation orientacao, int papel) const {
  if (orientacao != Qt::Horizontal || papel != Qt::DisplayRole || secao < 0 || secao >= kBalcaoColunas) return {};
  return QString::fromUtf8(TituloColunaBalcao(secao));
}

// ------------------------------------------------------------- TGradeBalcao

TGradeBalcao::TGradeBalcao(QWidget* pai) : QTableView(pai) {
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // No cell editor ever opens: keyPressEvent collects the text itself. With Tab navigation off,
  // Tab leaves the grid instead of walking its cells.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(28);
  horizontalHeader()->setHighlightSections(false);
}

void TGradeBalcao::Ligar(TItensBalcao* itens, TModeloBalcao* modelo) {
  itens_ = itens;
  modelo_ = modelo;
  setModel(modelo);
  setColumnHidden(kBalcaoDefault, true);
  // The order matters: the reset clears the current cell, and Sincronizar then restores it.
  itens_->AoMudar = [this] {
    modelo_->Recarregar();
    Sincronizar();
  };
}

void TGradeBalcao::SelecionarColuna(int coluna) {
  coluna_ = coluna;
  Sincronizar();
}

void TGradeBalcao::Sincronizar() {
  if (!itens_ || !modelo_) return;
  // setCurrentIndex calls currentChanged before it returns; the flag stops that call from being
  // taken for a move by the operator.
  sincronizando_ = true;
  if (itens_->RecNo() >= 0 && itens_->RecNo() < modelo_->rowCount() && coluna_ >= 0) {
    QModelIndex i = modelo_->index(itens_->RecNo(), coluna_);
    setCurrentIndex(i);
    scrollTo(i);
  } else {
    setCurrentIndex({});
  }
  sincronizando_ = false;
}

void TGradeBalcao::currentChanged(const QModelIndex& atual, const QModelIndex& anterior) {
  QTableView::currentChanged(atual, anterior);
  if (sincronizando_ || !atual.isValid() || !itens_) return;
  int linha = atual.row(), coluna = atual.column();
  // Leaving a cell confirms what was typed into it (or drops it when it is
  // not a value of that column).
  bool digitada = modelo_->ColunaDigitada() >= 0;
  // This must come before the row moves, because ConfirmarDigitacao writes to the row that is
  // still current in the dataset. coluna_ also keeps the old column until then.
  if (digitada && !ConfirmarDigitacao()) modelo_->DefinirDigitacao(-1, {});
  coluna_ = coluna;
  if (linha != itens_->RecNo() && Executar) Executar([&] { itens_->MoverPara(linha); });
  // Confirming may have fired AoMudar while coluna_ was still the old column, which pulls the view
  // back there; this puts it on the cell the operator chose.
  if (digitada) Sincronizar();
}

// Also true when nothing was being typed, so callers can ask before any move. On false the typed
// text stays in the cell to be corrected.
bool TGradeBalcao::ConfirmarDigitacao() {
  if (!modelo_ || modelo_->ColunaDigitada() < 0) return true;
  int coluna = modelo_->ColunaDigitada();
  std::string texto = Trim(modelo_->TextoDigitado().toStdString());
  std::string campo = CampoColunaBalcao(coluna);
  if (coluna == kBalcaoCodigo) {
    int64_t codigo = 0;
    // An erased code is accepted and written as 0, unlike the other columns, where empty text
    // leaves the value alone.
    if (!texto.empty() && !TryStrToInt(texto, codigo)) {
      dialogos().Erro("Codigo Invalido");
      return false;
    }
    modelo_->DefinirDigitacao(-1, {});
    itens_->Definir(campo, codigo);
    return true;
  }
  if (texto.empty()) {  // typed and erased: the cell keeps its value
    modelo_->DefinirDigitacao(-1, {});
    return true;
  }
  double valor = 0;
  try {
    valor = TextoParaFloat(texto);
  } catch (const std::exception&) {
    dialogos().Erro("'" + texto + "' não é um valor válido");
    return false;
  }
  // The test is on the rounded quantity, so a small amount that rounds to zero is refused as well
  // as a typed 0.
  if (coluna == kBalcaoQtde && ArredondarQuantidade(-1, valor) == 0) {
    dialogos().Erro("Quantidade Invalida");
    return false;
  }
  if (coluna != kBalcaoQtde && valor < 0) {
    dialogos().Erro("Valor Invalido");
    return false;
  }
  // The typing ends before the write, so if Definir throws, the cell shows the row's value again
  // and not the refused text.
  modelo_->DefinirDigitacao(-1, {});
  itens_->Definir(campo, coluna == kBalcaoQtde ? ArredondarQuantidade(-1, valor) : valor);
  return true;
}

bool TGradeBalcao::Digitar(QKeyEvent* e) {
  // Typing into an empty grid opens its first row.
  if (itens_->RecordCount() == 0 && e->text().size() == 1 && e->text().at(0).isDigit()) {
    coluna_ = kBalcaoCodigo;
    Executar([this] { itens_->Anexar(); });
  }
  int coluna = coluna_;
  if (!ColunaBalcaoEditavel(coluna) || coluna == kBalcaoEntrega || itens_->RecNo() < 0) return false;
  bool digitando = modelo_->ColunaDigitada() == coluna;
  if (e->key() == Qt::Key_Backspace) {
    // On a cell not yet being typed into, Backspace starts from the text shown, so "12" becomes
    // "1".
    QString t = digitando ? modelo_->TextoDigitado() : modelo_->Texto(itens_->RecNo(), coluna);
    t.chop(1);
    modelo_->DefinirDigitacao(coluna, t);
    return true;
  }
  QString c = e->text();
  if (c.size() != 1) return false;
  QChar ch = c.at(0);
  bool aceita = ch.isDigit() || (ColunaNumerica(coluna) && (ch == ',' || ch == '.' || ch == '-'));
  if (!aceita) return false;
  // The first character replaces the old value and later ones are appended: over a cell showing 5,
  // the keys 1 and 2 give "1" and then "12".
  modelo_->DefinirDigitacao(coluna, (digitando ? modelo_->TextoDigitado() : QString()) + ch);
  return true;
}

// AoTeclar runs before the view moves, so the sale's logic sees the cell being left. Text that
// cannot be confirmed stops both.
void TGradeBalcao::Mover(QKeyEvent* e, TTeclaBalcao tecla) {
  if (!ConfirmarDigitacao()) return;
  if (Executar && AoTeclar) Executar([&] { AoTeclar(tecla); });
  QTableView::keyPressEvent(e);
}

void TGradeBalcao::keyPressEvent(QKeyEvent* e) {
  // Until the grid is linked, its callbacks set and the dataset open, it behaves as a plain table.
  if (!itens_ || itens_->Estado() == TItensBalcao::TEstado::Fechado || !AoTeclar || !Executar) {
    QTableView::keyPressEvent(e);
    return;
  }
  bool ctrl = e->modifiers() & Qt::ControlModifier;
  auto tecla = [&](TTeclaBalcao t) { Executar([&] { AoTeclar(t); }); };
  switch (e->key()) {
    case Qt::Key_F2:
      if (!ctrl) break;
      tecla(TTeclaBalcao::CtrlF2);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The sale acts on Enter only once the typed value is in the row; the view is realigned
      // either way.
      if (ConfirmarDigitacao()) tecla(TTeclaBalcao::Enter);
      Sincronizar();
      return;
    case Qt::Key_Left:
      return Mover(e, TTeclaBalcao::Esquerda);
    case Qt::Key_Right:
      return Mover(e, TTeclaBalcao::Direita);
    case Qt::Key_Up:
      return Mover(e, TTeclaBalcao::Cima);
    case Qt::Key_Down:
      return Mover(e, TTeclaBalcao::Baixo);
    case Qt::Key_Delete:
      // Delete first discards text being typed; only a second press reaches the sale.
      if (modelo_->ColunaDigitada() >= 0)
        modelo_->DefinirDigitacao(-1, {});
      else
        tecla(ctrl ? TTeclaBalcao::CtrlDelete : TTeclaBalcao::Delete);
      return;
    case Qt::Key_Escape:
      // Esc undoes one level at a time: the typed text, then the row's edit, then whatever the
      // screen does with it.
      if (modelo_->ColunaDigitada() >= 0) {
        modelo_->DefinirDigitacao(-1, {});
        return;
      }
      if (itens_->EmEdicao()) {
        Executar([&] { itens_->Cancelar(); });
        return;
      }
      e->ignore();  // the screen's own Esc
      return;
    case Qt::Key_Space:
      if (coluna_ == kBalcaoEntrega && itens_->RecNo() >= 0) {
        bool marcado = SameText(Trim(itens_->Campo("entrega").AsString()), "true");
        Executar([&] { itens_->Definir("entrega", std::string(marcado ? "false" : "true")); });
        return;
      }
      break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      if (!ConfirmarDigitacao()) return;
      QTableView::keyPressEvent(e);
      return;
    default:
      break;
  }
  // Ctrl and Alt combinations are never typed. Ignoring an unused key lets Qt offer it to the
  // parent widget.
  if (!(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && Digitar(e)) return;
  e->ignore();
}
