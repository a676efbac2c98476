// The rules of the sale screen, apart from its widgets: the draft sales and
// their tab captions, the header and items of the sale on screen with its
// totals, the till state, starting a sale, the code line typed at the
// checkout and the entry of an item (with the pre-sale conference). The
// form shows what this unit computes and feeds it the keys.
#ifndef SALE_CONTROLLER_VENDA_H
#define SALE_CONTROLLER_VENDA_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jsonpack.h"

// Document types of a new sale: 1 NF-e, 2 NFC-e (both only as conversion
// model), 3 DAV, 4 budget.
enum TTipoDocumento { kTipoNFe = 1, kTipoNFCe = 2, kTipoDAV = 3, kTipoOrcamento = 4 };

struct TAbaVenda {
  int64_t HibridoId = 0;
  std::string Legenda;
};

// One row of the checkout's item grid.
struct TItemVendaTela {
  int64_t ProdutoId = 0;
  std::string Descricao;
  double Quantidade = 0;
  double ValorUnitario = 0;
  double SubTotal = 0;
  int Sequencia = 0;
  int64_t Id = 0;  // the row's hibrido_id
  bool Promocional = false;
  int64_t CondicionalItemId = 0;
  int64_t PromocaoId = 0;
  bool AplicadoAcimaDe = false;
  bool PdvAlternativoAplicado = false;
  std::string HashKit;
  double QtdeColetada = 0;
  bool Validado = true;
};

// The background of an item row, by the reason of its special price.
enum class TCorItem { Normal, AcimaDe, Promocao, Alternativo, Desconto };
TCorItem CorItemVenda(const TItemVendaTela& item);

struct TTotaisVenda {
  double TotalSemPromocao = 0;
  double TotalPromocao = 0;
  double TotalDescontoPromocao = 0;
  double TotalPecas = 0;
  double TotalPagar() const { return TotalPromocao + TotalSemPromocao; }
};

struct TStatusCaixa {
  std::string Texto;           // lblCaixa
  bool MostrarAbrirCaixa = false;
  bool AguardarServidor = false;  // the till waits for its server id: poll
  std::optional<bool> MostrarBasePdv;  // set on terminals that are not checkouts
};

// "DAV 000000017", "DAV 000000018 **NFC-e**".
std::string LegendaAbaVenda(const std::string& abreviacao, int64_t hibridoId, const std::string& abreviacaoConversao);

// The terminal's drafts in the order of data_emissao; a draft whose series
// or model is missing is left out.
std::vector<TAbaVenda> CarregarVendasAbertas();
// The header row of the sale (customer, salesperson, CPF, table, ...).
TJsonObject CarregarCabecalhoVenda(int64_t hibridoId);
// The open items of the sale as grid rows; the totals are summed as the rows
// are read, so they hold what was read before a failure. conferir: the sale
// came from a pre-sale on a terminal that checks it (validado: esperado =
// quantidade).
std::vector<TItemVendaTela> CarregarItensVenda(int64_t hibridoId, bool conferir, TTotaisVenda& totais);
// The till of the operator. May abort with another operator's open till.
TStatusCaixa ConsultarStatusCaixa();

// A code-line key: "." becomes ","; "*", ",", digits and letters are
// appended. False when the key is not one the line takes.
bool AcrescentarCodigo(std::string& linha, char tecla);

// The picture of a product: the first file of imagem/<id>/ in the program
// folder, id being the code read as a 32-bit integer (0 otherwise), or
// imagem/default.jpg when that folder has none.
std::string CaminhoImagemProduto(const std::string& codigo);

// The salesperson list; the pick goes into destino's vendedor_id. False when
// nobody was picked.
bool EscolherVendedor(TJsonObject destino);

// The sale on screen and what the operator does to it.
class TVendaTela {
 public:
  int64_t VendaId = 0;          // the sale of the selected tab; 0: none
  TJsonObject CabecalhoVenda;   // its header
  bool ModoTroca = false;       // the next item is entered negative
  std::string Codigo;           // the code line

  // A sale ready to be written: the header of InserirVenda without its
  // number, and the caption type.
  struct TNovaVenda {
    TJsonObject Venda;
    int Tipo = kTipoDAV;
  };
  // The checks and questions of starting a sale at the checkout (open till,
  // release when sales only come from pre-sales, CPF on the receipt).
  // nullopt: no sale is to be started.
  std::optional<TNovaVenda> PrepararNovaVenda();
  // The vendas row of a sale, every column but its number.
  static TJsonObject MontarVenda(const std::string& cpf, int tipo, int modalidade);
  // Takes the series' next number and inserts the row; its hibrido_id.
  static int64_t GravarNovaVenda(TJsonObject venda);
  // Both at once (the counter's start and the imports).
  static int64_t InserirVenda(const std::string& cpf, int tipo, int modalidade);
  // F5 at the checkout: the new sale's id, or 0 when none was started.
  int64_t IniciarVenda();
  // The sale the first item starts, asked for (release, CPF, salesperson)
  // once and held until it is written together with an item.
  std::optional<TNovaVenda> VendaPendente;

  // Loads the header of VendaId (empty when 0).
  void CarregarVenda();

  struct TResultadoItem {
    bool Recarregar = false;      // the sale on screen changed
    int64_t NovaVenda = 0;        // the item started this sale
    std::optional<std::string> Imagem;  // the code whose picture to show
  };
  // Enter on the code line (codigo empty) or a code given by the counter
  // grid. Checks abort with their message (EAbortar).
  TResultadoItem AdicionarItem(const std::string& codigo, int tabelaId = -1, int64_t itemId = 0);
  // Books the entry against the items imported from a pre-sale; false when
  // the product is not among them.
  bool ConferirItemPreVenda(const std::string& codigo, double quantidade);

  // Writes the header back to vendas.
  void GravarVenda();
  void AlterarTabelaPreco(int tabelaId);
};

#endif
