// The customer's history, opened by name as "Tf_historico" (argument
// ClienteId, 1 for the walk-in consumer): past sales, conditionals and
// reservations, returns, open and settled instalments, budgets and credit
// vouchers, each tab searched when it becomes active or on F4, with the
// reprints, the copy and conversion into a draft and the NFC-e of a DAV
// sale. Requests run on the session's worker; the screen keeps answering
// and a second search waits for the first. An action whose routine the
// program has not registered is shown disabled.
#ifndef OPERATIONS_UFRMHISTORICO_H
#define OPERATIONS_UFRMHISTORICO_H

#include <QDialog>
#include <vector>

#include "jsonpack.h"
#include "model.historico.cliente.h"
#include "model.relatorios.servidor.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TFrame1;
class TModeloConsulta;
class TframePessoaGet;

class Tf_historico : public QDialog {
  Q_OBJECT
 public:
  explicit Tf_historico(const std::string& clienteId, QWidget* parent = nullptr);
  ~Tf_historico() override;

  QTabWidget* Abas() const { return abas_; }
  QTableView* Grade(TAbaHistorico aba) const;
  QLabel* Total(const char* nome) const;
  int Pesquisas() const { return pesquisas_; }
  bool Ocupado() const { return ocupado_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  struct TAba {
    TAbaHistorico aba;
    QWidget* pagina = nullptr;
    QTableView* grade = nullptr;
    TModeloConsulta* modelo = nullptr;
    const char* titulo = "";
  };
  void Montar();
  // The tab's grid shows the model (the form takes it) sorted by its titles.
  QWidget* NovaAba(TAbaHistorico aba, const char* titulo, const char* nomeGrade, TModeloConsulta* modelo,
                   const std::vector<QWidget*>& botoes, const std::vector<QLabel*>& totais);
  // The list into the tab's grid, in the server's order, on its first row.
  void Preencher(TAbaHistorico aba, const TJsonArray& linhas);
  QPushButton* Botao(const char* texto, const char* nome, void (Tf_historico::*acao)(), bool ativo = true);
  QLabel* Rotulo(const char* nome);
  void LocalizarCliente();
  void Clientes();
  void MostrarAbas();
  void Buscar();
  void BuscarAba(TAbaHistorico aba);
  TAbaHistorico AbaAtual() const;
  int64_t ClienteId() const;
  // The current row's field of a list; "" when the list is empty.
  TJsonValor Atual(TAbaHistorico aba, const char* campo) const;
  const TJsonArray& Lista(TAbaHistorico aba) const;

  void ImprimirVenda();
  void CopiarVenda();
  void ValePresente();
  void Carne();
  void Promissorias();
  // The current sale's booklet or notes, the screen busy meanwhile.
  void RelatorioParcelas(bool (*visualizar)(int64_t vendaId));
  void GerarNFCe();
  void ImprimirCondicional();
  void VisualizarCondicional();
  void ImprimirDevolucao();
  void Boleto();
  void ImprimirPendencias();
  void Recibo();
  void ImprimirOrcamento();
  void CopiarOrcamento();
  void ConverterOrcamentoAtual();

  std::string clienteInicial_;
  TframePessoaGet* cliente_ = nullptr;
  QLineEdit* produto_ = nullptr;
  QDateEdit* data_ = nullptr;
  TFrame1* empresa_ = nullptr;
  QCheckBox* fiscal_ = nullptr;
  QTabWidget* abas_ = nullptr;
  std::vector<TAba> tabs_;
  TJsonArray vendas_, condicionais_, devolucoes_, liquidados_, orcamentos_, vales_, pendentesJson_;
  std::vector<TPendencia> pendentes_;
  bool ocupado_ = false;
  bool acaoEmCurso_ = false;
  bool mostrado_ = false;
  int pesquisas_ = 0;
};

#endif
