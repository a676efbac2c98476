// The sale screen at the checkout: one tab per draft sale, the code line
// typed or scanned with its quantity, the items of the sale on screen with
// their totals, the customer, salesperson, CPF and price table, and the
// operator's till. Its rules live in TVendaTela (controller.venda); this
// form shows them and hands it the keys.
#ifndef SALE_F_VENDA_H
#define SALE_F_VENDA_H

#include <QAbstractTableModel>
#include <QDialog>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include "controller.balcao.h"
#include "controller.venda.h"
#include "controller.venda.portas.h"

class QAction;
class QMenu;
class QKeyEvent;
class TModeloBalcao;

namespace Ui {
class Tform_venda;
}

// The checkout's item grid: Seq, Codigo, Descrição, Qtde, Unitario,
// SubTotal; rows coloured by the reason of their price, the first column
// marked by the pre-sale conference.
class TModeloItensVenda : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void Carregar(std::vector<TItemVendaTela> itens);
  const std::vector<TItemVendaTela>& Itens() const { return itens_; }
  void DefinirMascaras(std::string quantidade, std::string unitario, std::string total);

  int rowCount(const QModelIndex& pai = {}) const override;
  int columnCount(const QModelIndex& pai = {}) const override;
  QVariant data(const QModelIndex& indice, int papel) const override;
  QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;

  static QColor Cor(TCorItem cor);

 private:
  std::vector<TItemVendaTela> itens_;
  std::string mascaraQuantidade_, mascaraUnitario_, mascaraTotal_;
};

class Tform_venda : public QDialog {
  Q_OBJECT
 public:
  explicit Tform_venda(QWidget* parent = nullptr);
  ~Tform_venda() override;

  // Opened by the main window: window mode (0 normal, 1 maximised, 2 full
  // screen), centred, shown modally, freed.
  static void Abrir(int janela);

  TVendaTela& Venda() { return venda_; }
  TModeloItensVenda* ModeloItens() { return modelo_; }
  const TTotaisVenda& Totais() const { return totais_; }
  QTimer* Timer1() { return &timer1_; }

  void CarregarVendasAbertas(bool selecionarUltima, int64_t selecionar = 0);
  void CarregarVenda();
  void IniciarVenda();
  // Enter on the code line; a code given adds that code instead.
  void AdicionarItem(const std::string& codigo = "", int tabelaId = -1, int64_t itemId = 0);
  void AtualizarStatusCaixa();
  // The sale of the selected tab (kept on the tab, never read from its caption).
  int64_t GetVendaId() const;

 signals:
  // An entry ended (whatever its outcome).
  void itemProcessado();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void reject() override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

 private:
  void FormShow();
  void FormKeyPress(QKeyEvent* e);
  void LimparTela();
  void CarregarItens();
  void AtualizarTotais();
  void AjustarLayout();
  void AjustarColunas();
  void CarregarTabelasPreco();
  void MostrarCabecalho();
  void AtualizarLinhaCodigo();
  void ExibirImagemProduto(const std::string& codigo);
  void Timer1Timer();
  void cb_tabela_pdvChange(int indice);
  void ed_cpfChange();
  bool CaixaAberto();
  bool CaixaAbertoNoServidor();
  void AdicionarAbaVenda(int64_t id);
  // Runs an action, showing its errors; EAbortar ends it silently.
  void Executar(const std::function<void()>& acao);

  // The action list: every action with its caption and key, triggered by
  // its key, its buttons and the pop-up menu. An action whose screen is not
  // registered by name (or whose handler is still to come) stays disabled.
  void CriarAcoes();
  void LigarBotoes();
  void CriarMenu();
  void AtualizarAcoes();
  void MostrarMenu();
  // A new sale asks its salesperson when the terminal demands one.
  void PedirVendedor();

 public:
  // The handlers, one per action (Esc reaches ac_sair through the code line).
  void ac_sairExecute();
  void ac_abreCaixaExecute();
  void ac_fechaCaixaExecute();
  void ac_sangriaExecute();
  void ac_suprimentoExecute();
  void ac_condicionalExecute();
  void ac_devolucaoExecute();
  void ac_recebimentoExecute();
  void ac_novaAbaExecute();
  void ac_cancelamentoExecute();
  void ac_alterarClienteExecute();
  void ac_alterarVendedorExecute();
  void ac_alterarCPFExecute();
  void ac_removerExecute();
  void ac_fechavendaExecute();
  void ac_filtroProdutosExecute();
  void ac_alteraPrecoExecute();
  void ac_pendenteExecute();
  void ac_CondcionalImportarExecute();
  void ac_historicoExecute();
  void ac_dadosAdicionaisExecute();
  void ac_historicoItensExecute();
  void ac_infoProdutoExecute();
  void ac_AlteraTabelaExecute();
  void ac_verCustoExecute();
  void acConsultaPrecoExecute();
  void acTrocaVendaExecute();
  void acImportarPreVendaExecute();
  void cb_tabela_pdvSelect();
  void m_infoAdicionalExit();

  // The action of that name (nullptr when there is none).
  QAction* Acao(const std::string& nome) const;

 private:
  // The till action with the screen's state; the tabs rebuilt when it says.
  void AcaoCaixa(TAcaoCaixa acao);
  // The product of the current item row (0 when the sale has none).
  int64_t ProdutoAtual() const;

 private:
  struct TAcao {
    QAction* acao = nullptr;
    std::string tela;     // the screen it opens by name ("" none)
    bool pronta = false;  // its handler is written
  };
  std::map<std::string, TAcao> acoes_;
  QMenu* PopupMenu1 = nullptr;

  std::unique_ptr<Ui::Tform_venda> ui;
  TVendaTela venda_;
  TTotaisVenda totais_;
  TModeloItensVenda* modelo_ = nullptr;
  QTimer timer1_;
  QAction* ac_alterarCliente = nullptr;
  QAction* ac_abreCaixa = nullptr;
  bool mostrado_ = false;
  bool carregandoTabela_ = false;
  // Keys that arrive while an entry runs wait for it, in order.
  bool ocupado_ = false;
  std::deque<std::unique_ptr<QKeyEvent>> teclasPendentes_;

  // ------------------------------------------------------- counter layout
 public:
  TItensBalcao& ItensBalcao() { return itensBalcao_; }
  TBalcao& Balcao() { return *balcao_; }

 private:
  class TTelaBalcaoVenda;
  bool LayoutBalcao() const;
  void PrepararBalcao();
  void LigarBotaoBalcao(QWidget* botao, const char* acao);
  void LimparTelaBalcao();
  void CarregarVendaBalcao();
  void MostrarCabecalhoBalcao();
  void AtualizarTotaisBalcao();
  void AjustarLayoutBalcao();
  void IniciarVendaBalcao();
  void AlterarVendedorBalcao();
  void AssentarBalcao();
  void cb_tabelaChange(int indice);
  TItensBalcao itensBalcao_;
  std::unique_ptr<TTelaBalcaoVenda> telaBalcao_;
  std::unique_ptr<TBalcao> balcao_;
  TModeloBalcao* modeloBalcao_ = nullptr;
};

#endif
