/*
 * Shows a product from data its opener has already read, then fetches the rest when it is wanted:
 * photos at the first show, branch stock and cost on request. The cost goes from VerCusto, which
 * asks for the release, to a background request and back to MostrarCusto. While it is pending,
 * aguardandoCusto_ blocks a second request and marks that a wait cursor is in place. The worker
 * shares only the cancel flag with the window, and the destructor sets it.
 */
#include "uf_ProdutoInfoshow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QShowEvent>

#include "dialogos.h"
#include "formatacao.h"
#include "formularios.qt.h"
#include "gui.estoque.filiais.h"
#include "gui.modelo.consulta.h"
#include "gui.segundoplano.h"
#include "model.produto.info.h"
#include "model.request.http.h"
#include "ufindImagens.h"
#include "ui_uf_ProdutoInfoshow.h"

Tf_produtoInfo::Tf_produtoInfo(std::string produtoId, const TInfoProduto& info, QWidget* parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::Tf_produtoInfo>()),
      produtoId_(std::move(produtoId)),
      cancelar_(std::make_shared<std::atomic<bool>>(false)) {
  ui->setupUi(this);
  precos_ = new TModeloConsulta(
      {{"tabela", "Tabela", true, 260},
       {"valor", "Valor", true, 120, TTipoColunaGrid::Numero, Sessao->GetMascaraUnitario(true)}},
      this);
  ConfigurarGrid(ui->gridPrecos, precos_, *precos_);
  estoque_ = new TConsultaEstoqueFiliais(this);

  for (QAction* a : {ui->acEstoqueFiliais, ui->acVerCusto, ui->acAnterior, ui->acProxima, ui->acFechar}) addAction(a);
  connect(ui->acFechar, &QAction::triggered, this, &QDialog::reject);
  connect(ui->acVerCusto, &QAction::triggered, this, &Tf_produtoInfo::VerCusto);
  // An id that isn't a number becomes 0 here instead of raising an error.
  connect(ui->acEstoqueFiliais, &QAction::triggered, this,
          [this] { estoque_->Consultar(StrToIntDef(produtoId_, 0), 0); });
  connect(ui->btEstoqueFiliais, &QPushButton::clicked, ui->acEstoqueFiliais, &QAction::trigger);
  connect(estoque_, &TConsultaEstoqueFiliais::aguardandoMudou, this, [this](bool aguardando) {
    ui->acEstoqueFiliais->setEnabled(!aguardando);
    ui->btEstoqueFiliais->setEnabled(!aguardando);
  });
  // The photo object doesn't exist until the first showEvent, hence the test in both handlers.
  connect(ui->btAnterior, &QPushButton::clicked, this, [this] {
    if (imagens_) imagens_->Anterior();
  });
  connect(ui->btProxima, &QPushButton::clicked, this, [this] {
    if (imagens_) imagens_->Proxima();
  });
  // The actions click the buttons instead of calling the photo object, so a disabled button also
  // stops its shortcut.
  connect(ui->acAnterior, &QAction::triggered, ui->btAnterior, &QPushButton::click);
  connect(ui->acProxima, &QAction::triggered, ui->btProxima, &QPushButton::click);
  ui->lblCusto->installEventFilter(this);
  Preencher(info);
}

Tf_produtoInfo::~Tf_produtoInfo() {
  *cancelar_ = true;
  // Override cursors are stacked for the whole application. One left behind by a window closed
  // while waiting would stay on the other screens.
  if (aguardandoCusto_) QApplication::restoreOverrideCursor();
}

void Tf_produtoInfo::AbrirModal(const TJsonObject& argumentos) {
  const std::string id = ArgumentoIdTexto(argumentos, "produto_id");
  // The product is read before the form is built, so if the read throws, no window appears.
  AbrirFormModal<Tf_produtoInfo>(id, Sessao->CarregarInfoProduto(id));
}

void Tf_produtoInfo::Preencher(const TInfoProduto& info) {
  ui->lblDescricao->setText(QString::fromStdString(info.Descricao));
  ui->lblMarca->setText(QString::fromStdString(info.Marca));
  ui->lblReferencia->setText(QString::fromStdString(info.Referencia));
  ui->lblGtin->setText(QString::fromStdString(info.Gtin));
  ui->lblSaldo->setText(QString::fromStdString(info.Saldo));
  std::vector<std::vector<TValorSQL>> linhas;
  // The two values follow the order of the columns given in the constructor: table, then price.
  for (const TPrecoProduto& p : info.Precos) linhas.push_back({p.Tabela, p.Valor});
  precos_->CarregarLinhas(std::move(linhas));
}

void Tf_produtoInfo::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  // A later show keeps the photo object already made and leaves the focus where it was.
  if (imagens_) return;
  imagens_ = std::make_unique<TShowImage>(ui->btAnterior, ui->imgProduto, produtoId_, ui->btProxima);
  ui->gridPrecos->setFocus();
}

bool Tf_produtoInfo::eventFilter(QObject* alvo, QEvent* evento) {
  // A label has no click signal, so the release of the left button stands in for one.
  if (alvo == ui->lblCusto && evento->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
    VerCusto();
    return true;
  }
  return QDialog::eventFilter(alvo, evento);
}

// Only while the label still reads "VER CUSTO": once the cost is shown
// further clicks do nothing.
void Tf_produtoInfo::VerCusto() {
  // A second click during the request stops at the flag, so one cursor is pushed for the one
  // restore in MostrarCusto.
  if (aguardandoCusto_ || ui->lblCusto->text() != kTextoVerCusto) return;
  try {
    // The release comes before any request. A refusal or an EAbortar leaves the label as it was,
    // ready for another try.
    if (!LiberarVerCusto(produtoId_, ui->lblDescricao->text().toStdString())) return;
  } catch (const EAbortar&) {
    return;
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
    return;
  }
  aguardandoCusto_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The worker gets its own copies of the flag pointer and the id, because the window may be
  // destroyed while the request still runs.
  auto cancelar = cancelar_;
  std::string id = produtoId_;
  ExecutarEmSegundoPlano<TRespostaCusto>(
      this,
      [cancelar, id] {
        TCancelamentoDaThread parada(cancelar.get());
        return RequisitarCustoProduto(id);
      },
      [this](const TRespostaCusto& r) { MostrarCusto(r); });
}

void Tf_produtoInfo::MostrarCusto(const TRespostaServidor& resposta) {
  // The wait ends before the reply is looked at, so a reply without a cost also frees the cursor
  // and allows another request.
  aguardandoCusto_ = false;
  QApplication::restoreOverrideCursor();
  if (std::optional<std::string> texto = TextoCustoProduto(resposta)) {
    ui->lblCusto->setText(QString::fromStdString(*texto));
    // The label drops its link look, as the new text no longer matches kTextoVerCusto and VerCusto
    // ignores it from now on.
    ui->lblCusto->setCursor(Qt::ArrowCursor);
    ui->lblCusto->setStyleSheet("");
    QFont f = ui->lblCusto->font();
    f.setUnderline(false);
    ui->lblCusto->setFont(f);
  }
  // Emitted with or without a cost to show.
  emit custoTratado();
}
