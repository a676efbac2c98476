// The counter layout's item grid: the open rows of the sale read from
// venda_itens on the program's one connection (TItensBalcao), edited in
// memory and written back when a row is posted, and the routines that run
// when the salesperson presses Enter or leaves an edited cell (TBalcao).
// No widget here: the screen hands its grid over TTelaBalcao.
#ifndef SALE_CONTROLLER_BALCAO_H
#define SALE_CONTROLLER_BALCAO_H

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "jsonpack.h"

class TVendaTela;

// The grid's columns, in order.
enum TColunaBalcao {
  kBalcaoCodigo,         // produto_id, editable
  kBalcaoDescricao,      // descricao
  kBalcaoMarca,          // n_marca
  kBalcaoQtde,           // quantidade, editable
  kBalcaoValorUnitario,  // valor_unitario
  kBalcaoDesconto,       // aliq_desconto, editable
  kBalcaoValorFinal,     // valor_final, editable
  kBalcaoSubTotal,       // vl_produtos
  kBalcaoDefault,        // defaultvalue, hidden
  kBalcaoEntrega,        // entrega, check box ("true")
  kBalcaoColunas
};
const char* CampoColunaBalcao(int coluna);
const char* TituloColunaBalcao(int coluna);
bool ColunaBalcaoEditavel(int coluna);

// The rows of the sale on the counter grid. Rows carry every column of
// venda_itens. A stored row is edited in place and its changed columns are
// written when it is posted; the appended row (at most one, the last) is
// never written by a post: it becomes a stored row only when the product
// lookup accepts its code, so a refused or abandoned code leaves nothing in
// the table.
class TItensBalcao {
 public:
  enum class TEstado { Fechado, Navegando, Editando, Inserindo };

  // The sale's open rows (status empty or rascunho), the last one current.
  void Abrir(int64_t vendaId);
  void Fechar();
  int64_t VendaId() const { return vendaId_; }
  TEstado Estado() const { return estado_; }
  bool EmEdicao() const { return estado_ == TEstado::Editando || estado_ == TEstado::Inserindo; }
  // The row was changed since it was put in edit or appended.
  bool Modificado() const { return !alterados_.empty(); }

  int RecordCount() const { return static_cast<int>(linhas_.size()); }
  int RecNo() const { return atual_; }  // -1 when empty
  // Moves to that row; an edited row is settled first (Sair).
  void MoverPara(int linha);
  TJsonObject Linha(int i) const { return linhas_.at(static_cast<size_t>(i)); }

  TJsonValor Campo(const std::string& nome) const;
  double F(const std::string& nome) const { return Campo(nome).AsNumber(); }
  int64_t I(const std::string& nome) const { return Campo(nome).AsInteger(); }
  // Sets a field of the current row, putting a stored row in edit.
  void Definir(const std::string& nome, double valor);
  void Definir(const std::string& nome, int64_t valor);
  void Definir(const std::string& nome, const std::string& valor);

  void Editar();
  // Settles the current row and appends an empty one.
  void Anexar();
  // Drops the appended row, or gives the edited row its stored values back.
  void Cancelar();
  // An edited stored row is posted when modified, else left; the appended
  // row is dropped (it never reached a product).
  void Sair();
  // Before the post a row with a product gets vl_produtos from its
  // quantity and final price. A stored row's changed columns are then
  // written (never its produto_id: only the product lookup replaces the
  // product of a row) and read back; AposPostar runs with the write's
  // error, "" when none. The appended row is not written.
  void Postar();
  std::function<void(const std::string& erro)> AposPostar;
  // Called after every change of rows, position or state.
  std::function<void()> AoMudar;

 private:
  void Notificar();
  void LerLinha(int linha);
  template <class T>
  void DefinirCampo(const std::string& nome, T valor);

  int64_t vendaId_ = 0;
  TEstado estado_ = TEstado::Fechado;
  std::vector<TJsonObject> linhas_;
  int atual_ = -1;
  TJsonObject original_;  // the current row before its edit
  std::set<std::string> alterados_;
};

// What the counter routines need from the screen.
class TTelaBalcao {
 public:
  virtual ~TTelaBalcao() = default;
  virtual int ColunaSelecionada() const = 0;  // -1: none
  virtual void SelecionarColuna(int coluna) = 0;
  virtual void FocarGrade() = 0;
  // The key of cb_tabela; 0 when none is chosen.
  virtual int TabelaPrecoId() const = 0;
  // Reloads the sale on screen (header, grid rows, totals).
  virtual void CarregarVenda() = 0;
  // Reloads the totals only.
  virtual void CarregarItens() = 0;
  // The change-salesperson action.
  virtual void AlterarVendedor() = 0;
};

// The keys the counter grid reacts to.
enum class TTeclaBalcao { Enter, Esquerda, Direita, Cima, Baixo, Delete, CtrlDelete, CtrlF2, Outra };

class TBalcao {
 public:
  TBalcao(TVendaTela& venda, TItensBalcao& itens, TTelaBalcao& tela);
  TBalcao(const TBalcao&) = delete;
  TBalcao& operator=(const TBalcao&) = delete;

  // Key handling of the grid; true when the key was taken (arrow keys are
  // settled here and still move the grid).
  bool gridBalcaoKeyDown(TTeclaBalcao tecla);

  void NovoItemBalcao();
  void PesquisarProdutoBalcao();
  void ConfirmarQuantidadeBalcao();
  void ConfirmarDescontoBalcao();
  void ConfirmarValorFinalBalcao();
  void AplicarEdicaoBalcao();
  void RecalcularLinhaBalcao();
  // "Deletar Este Registro?", then the supervisor release of a removed
  // item; the row (a kit row: its whole kit unit) is deleted and the price
  // rules revised. True when rows were deleted.
  bool ExcluirLinhaBalcao();

  // After a post: the sale's rows recalculated; a write error is shown and
  // the sale reloaded, otherwise the totals follow.
  void qbalcaoitensAfterPost(const std::string& erro);

 private:
  // The product lookup of the row's code into row itemId (0: a new row);
  // false when it was refused (its message already shown).
  bool AdicionarNaLinha(const std::string& codigo, int64_t itemId);

  TVendaTela& venda_;
  TItensBalcao& itens_;
  TTelaBalcao& tela_;
};

// A new sale at the counter: the document-type chooser (Tf_tipoDocumento)
// is asked; the sale is written with that type. Its hibrido_id, 0 when
// nothing was started (no till on a checkout terminal, no type chosen).
int64_t IniciarVendaBalcao();

// The chooser, opened by name; the type (3 DAV, 4 budget) comes back in
// TSessao.RetornoId, empty when none was chosen.
inline const char* const kTelaTipoDocumento = "Tf_tipoDocumento";

#endif
