/*
 * Reads and writes the draft sales of the local tables for the checkout screen. The free functions
 * turn query results into tabs, header, grid rows and totals, while TVendaTela holds the sale on
 * screen and changes it. A new sale passes through three steps: PrepararNovaVenda asks,
 * MontarVenda fills the header, GravarNovaVenda numbers and inserts it. AdicionarItem delays the
 * third step until an item is entered, keeping the answers in VendaPendente. Picks made in dialogs
 * come back through Sessao's RetornoId and RetornoComplemento, which are shared state and must be
 * read right after the dialog that fills them.
 */
#include "controller.venda.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>

#include "controller.liberacao.h"
#include "dialogos.h"
#include "funcoes.h"
#include "model.venda.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "zub.conexao.h"

namespace {

std::string Q(int64_t v) { return QuotedStr(std::to_string(v)); }
std::string Q(const std::string& v) { return QuotedStr(v); }

// The flags are stored as text: "true" in any case counts, and an empty or different value reads
// as false.
bool Verdadeiro(const TCampo& c) { return SameText(Trim(c.AsString()), "true"); }

// The additional description is appended without a separator, so any space has to be in the stored
// text. Each grade adds its name and value, as in " Cor Azul", and is skipped when the value is
// empty.
std::string DescricaoItem(const TSQLQuery& q) {
  std::string d = q.FieldByName("descricao").AsString();
  std::string adicional = q.FieldByName("descricao_adicional").AsString();
  if (!adicional.empty()) d += adicional;
  for (auto [nome, grade] : {std::pair{"n_grade_1", "grade_1"}, std::pair{"n_grade_2", "grade_2"}}) {
    std::string n = q.FieldByName(nome).AsString();
    if (!n.empty()) d += " " + q.FieldByName(grade).AsString() + " " + n;
  }
  return d;
}

// Everything a pre-sale row needs to take a scanned quantity: the stored
// row, prepared again with its discount per unit (the stored one is the
// row's whole discount, which preparing would multiply again).
void ReprepararLinha(TJsonObject& linha, double novaQuantidade) {
  double anterior = linha.F("quantidade");
  // A row of 3 units with a discount of 6 gives 2 per unit, whatever the new quantity is. This
  // must be read before the new quantity is put in the row; a row at quantity 0 gets no discount
  // instead of a division by zero.
  double descontoUnitario = anterior != 0 ? linha.F("vl_desconto") / anterior : 0;
  linha.Put("vl_desconto", descontoUnitario);
  linha.Put("quantidade", novaQuantidade);
  PrepararVendaItem(linha);
}

}  // namespace

// The order of the tests is the priority when a row carries several marks. A row without
// Promocional stays Normal even with a PromocaoId, and Desconto is what remains when no other mark
// explains the special price.
TCorItem CorItemVenda(const TItemVendaTela& item) {
  if (!item.Promocional) return TCorItem::Normal;
  if (item.AplicadoAcimaDe) return TCorItem::AcimaDe;
  if (item.PromocaoId > 0) return TCorItem::Promocao;
  if (item.PdvAlternativoAplicado) return TCorItem::Alternativo;
  return TCorItem::Desconto;
}

std::string LegendaAbaVenda(const std::string& abreviacao, int64_t hibridoId, const std::string& abreviacaoConversao) {
  std::string legenda = abreviacao + " " + FormatFloat("000000000", static_cast<double>(hibridoId));
  if (!abreviacaoConversao.empty()) legenda += " **" + abreviacaoConversao + "**";
  return legenda;
}

std::vector<TAbaVenda> CarregarVendasAbertas() {
  TConexao c;
  c.Query.SQL.Add("select v.*, md.abreviacao, md2.abreviacao abreviacao2 ")
      .Add(" from vendas v join serie_fiscal sf")
      .Add("      on sf.id  = v.serie_id ")
      .Add("      join modelo_documento md ")
      .Add("      on md.id = sf.modelo_documento_id ")
      .Add("      left join serie_fiscal sf2")
      .Add("      on sf2.id  = v.serie_conversao_id ")
      .Add("      left join modelo_documento md2 ")
      .Add("      on md2.id = sf2.modelo_documento_id ")
      .Add(" where lower(v.status) = 'rascunho' ")
      .Add(" order by v.data_emissao ");
  c.Query.Open();
  std::vector<TAbaVenda> abas;
  for (c.Query.First(); !c.Query.Eof(); c.Query.Next()) {
    TAbaVenda a;
    a.HibridoId = c.Query.FieldByName("hibrido_id").AsInteger();
    // Most of the conversion columns come from left joins, so a draft without a conversion series
    // still gets its tab, with a plain caption.
    std::string conversao = c.Query.FieldByName("serie_conversao_id").AsInteger() > 0
                                ? c.Query.FieldByName("abreviacao2").AsString()
                                : "";
    a.Legenda = LegendaAbaVenda(c.Query.FieldByName("abreviacao").AsString(), a.HibridoId, conversao);
    abas.push_back(std::move(a));
  }
  return abas;
}

// pessoas is joined three times: the customer by id, the salesperson, and the customer by
// codigooff. A customer known only by an offline code therefore arrives in n_cliente_off, with
// n_cliente empty.
TJsonObject CarregarCabecalhoVenda(int64_t hibridoId) {
  TConexao c;
  c.Query.SQL.Add("select v.cliente_id, p.nome n_cliente, v.cpf, ")
      .Add(" vend.nome n_vendedor, v.vendedor_id, ")
      .Add(" v.dados_adicionais, v.tabela_id, ")
      .Add(" v.modalidade_id, v.canal_venda_id, ")
      .Add(" v.hibrido_id,v.pre_venda_id,  ")
      .Add(" p_off.nome n_cliente_off ")
      .Add(" from vendas v left join pessoas p ")
      .Add("               on (p.id = v.cliente_id)")
      .Add("               left join pessoas vend ")
      .Add("               on vend.id  = v.vendedor_id")
      .Add("               left join pessoas p_off ")
      .Add("               on p_off.codigooff  = v.cliente_codigooff ")
      .Add(" where v.hibrido_id = " + Q(hibridoId));
  c.Query.Open();
  return TConexao::RegistroParaJson(c.Query);
}

// Rows with a null status count as open, like the drafts. The grade tables are left joined so that
// products without a grade stay in the list.
std::vector<TItemVendaTela> CarregarItensVenda(int64_t hibridoId, bool conferir, TTotaisVenda& totais) {
  // Cleared before the query, so that a failure in it cannot leave the previous sale's totals on
  // screen.
  totais = {};
  TConexao c;
  // The grid's columns only: a row has some 180.
  c.Query.SQL.Add("select vi.hibrido_id, vi.produto_id, vi.descricao, vi.descricao_adicional, vi.hash_kit, ")
      .Add(" vi.quantidade, vi.valor_unitario, vi.valor_final, vi.vl_produtos, vi.vl_desconto, vi.esperado, ")
      .Add(" vi.promocional, vi.aplicado_acima_de, vi.pdv_alternativo_aplicado, vi.condicional_item_id, ")
      .Add(" vi.promocao_id, ")
      .Add(" pgi.descricao n_grade_1,")
      .Add(" pgi2.descricao n_grade_2, ")
      .Add(" g1.descricao_resumida grade_1, ")
      .Add(" g2.descricao_resumida grade_2 ")
      .Add(" from venda_itens vi")
      .Add(" left join produtos_gradeamento fpg")
      .Add(" on fpg.id = vi.grade_id ")
      .Add(" left join produtos_grades_itens pgi ")
      .Add(" on pgi.id  = fpg.grade_item_id ")
      .Add(" left join produtos_grades g1 ")
      .Add(" on g1.id  = pgi.grade_id ")
      .Add(" left join produtos_grades_itens pgi2 ")
      .Add(" on pgi2.id  = fpg.grade_item2_id ")
      .Add(" left join produtos_grades g2 ")
      .Add(" on g2.id  = pgi2.grade_id ")
      .Add(" where vi.hibrido_venda_id = " + Q(hibridoId))
      .Add(" and (vi.status is null  or vi.status = 'rascunho' )");
  c.Query.Open();
  std::vector<TItemVendaTela> itens;
  TSQLQuery& q = c.Query;
  for (q.First(); !q.Eof(); q.Next()) {
    TItemVendaTela i;
    i.Descricao = DescricaoItem(q);
    i.ProdutoId = q.FieldByName("produto_id").AsInteger();
    i.HashKit = q.FieldByName("hash_kit").AsString();
    i.Quantidade = q.FieldByName("quantidade").AsFloat();
    // The grid shows valor_final as the unit price; valor_unitario is used only for the total
    // without promotion below.
    i.ValorUnitario = q.FieldByName("valor_final").AsFloat();
    i.SubTotal = q.FieldByName("vl_produtos").AsFloat();
    i.Id = q.FieldByName("hibrido_id").AsInteger();
    // The position in this result, counted from 1, not a stored number: it changes for the
    // following rows when one is removed, so Id is what identifies a row.
    i.Sequencia = static_cast<int>(itens.size()) + 1;
    i.QtdeColetada = q.FieldByName("esperado").AsFloat();
    i.Promocional = Verdadeiro(q.FieldByName("promocional"));
    i.AplicadoAcimaDe = Verdadeiro(q.FieldByName("aplicado_acima_de"));
    i.PdvAlternativoAplicado = Verdadeiro(q.FieldByName("pdv_alternativo_aplicado"));
    i.CondicionalItemId = q.FieldByName("condicional_item_id").AsInteger();
    i.PromocaoId = q.FieldByName("promocao_id").AsInteger();
    // Without the conference every row counts as validated. With it the two quantities must be
    // exactly equal, so a surplus fails as well as a shortage.
    i.Validado = !conferir || q.FieldByName("esperado").AsFloat() == i.Quantidade;

    double desconto = q.FieldByName("vl_desconto").AsFloat();
    // A discount alone puts the row among the promotional totals, even without the Promocional
    // flag. For example, 2 units at 10 without discount add 20 to TotalSemPromocao; with a
    // discount of 3 and vl_produtos 17, they add 17 to TotalPromocao and 3 to
    // TotalDescontoPromocao.
    bool especial = i.Promocional || desconto > 0;
    // Exchange rows have a negative quantity and so lower the number of pieces.
    totais.TotalPecas += i.Quantidade;
    if (especial) {
      totais.TotalPromocao += Arredondar(-1, CurrencyParaDouble(ParaCurrency(i.SubTotal)));
      totais.TotalDescontoPromocao += Arredondar(-1, desconto);
    } else {
      totais.TotalSemPromocao += Arredondar(-1, i.Quantidade * q.FieldByName("valor_unitario").AsFloat());
    }
    itens.push_back(std::move(i));
  }
  return itens;
}

TStatusCaixa ConsultarStatusCaixa() {
  TStatusCaixa s;
  // Terminals that are not checkouts leave here with an empty text and without asking for a till;
  // only on this path does MostrarBasePdv get a value.
  if (!Sessao->GetActiveCheckout()) {
    s.MostrarBasePdv = Sessao->IsPreVendaPadrao();
    return s;
  }
  // The sign carries the state: negative means no open till, positive is the till's number, and
  // zero is a till still waiting for the server.
  int id = Sessao->GetCaixaAberto(true);
  if (id < 0) {
    s.Texto = "Caixa N: Fechado";
    s.MostrarAbrirCaixa = true;
  } else if (id > 0) {
    s.Texto = "Caixa N: " + std::to_string(id);
  } else {
    s.Texto = "Caixa N: Sincronização com servidor pendente";
    s.AguardarServidor = true;
  }
  return s;
}

bool AcrescentarCodigo(std::string& linha, char tecla) {
  if (tecla == '.') tecla = ',';
  unsigned char u = static_cast<unsigned char>(tecla);
  // Limiting to codes below 128 keeps accented letters out whatever the locale, and the unsigned
  // value is needed because isalnum is undefined for negative characters.
  bool aceita = tecla == '*' || tecla == ',' || (u < 128 && std::isalnum(u));
  if (aceita) linha += tecla;
  return aceita;
}

std::string CaminhoImagemProduto(const std::string& codigo) {
  namespace fs = std::filesystem;
  int64_t id = 0;
  // Read as 64 bits first so that the range can be tested: "00017" leads to folder 17, while a
  // 13-digit barcode or a code with letters leads to folder 0.
  if (!TryStrToInt(codigo, id) || id > INT32_MAX || id < INT32_MIN) id = 0;
  fs::path pasta = fs::path(PastaExecutavel()) / "imagem";
  std::error_code erro;
  std::vector<fs::path> arquivos;
  // The error_code overload makes a missing folder an empty list instead of an exception, which
  // then leads to default.jpg.
  for (fs::directory_iterator it(pasta / std::to_string(id), erro), fim; !erro && it != fim; it.increment(erro))
    if (it->is_regular_file(erro)) arquivos.push_back(it->path());
  if (arquivos.empty()) return (pasta / "default.jpg").string();
  // Directory order is unspecified; sorting makes the same picture come up each time.
  std::sort(arquivos.begin(), arquivos.end());
  return arquivos.front().string();
}

bool EscolherVendedor(TJsonObject destino) {
  {
    // Clears the pick of an earlier dialog, which would otherwise be taken as the answer when the
    // operator closes the list without choosing. The block ends the lock before the modal opens,
    // so it is not held while the operator decides.
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId.clear();
  }
  dialogos().AbrirModal("TfrmVendedorListar");
  std::string escolha = Trim(Sessao->Ler(Sessao->RetornoId));
  if (escolha.empty()) return false;
  int64_t id = 0;
  // A numeric pick is stored as a number, anything else as the text itself.
  if (TryStrToInt(escolha, id))
    destino.Put("vendedor_id", id);
  else
    destino.Put("vendedor_id", escolha);
  return true;
}

// ------------------------------------------------------------- TVendaTela

std::optional<TVendaTela::TNovaVenda> TVendaTela::PrepararNovaVenda() {
  // Nothing is written to vendas here, so leaving at any of the questions needs no undoing.
  TNovaVenda nova;
  if (Sessao->GetActiveCheckout() && !Sessao->PossuiCaixaAberto()) return std::nullopt;
  if (Sessao->GetConferenciaPreVenda() && Sessao->GetVendaSomentePreVenda()) {
    tLiberacao l;
    l.Tipo = 11;
    l.Referente = "0";
    l.AdicionarLinha("Tipo", "Iniciar Venda", 15);
    l.AdicionarLinhaEmBranco();
    l.AdicionarLinha("Ação", "Iniciar uma venda sem importar uma Pré-venda", 15);
    l.Executar();
    if (!l.Liberado) return std::nullopt;
  }
  std::string cpf;
  if (Sessao->GetRequisitarCpfNota() &&
      dialogos().Perguntar("CPF Na Nota", TTipoMensagem::Pergunta, "Talmera")) {
    // Answering yes already makes the sale an NFC-e, even if the CPF is then left blank.
    nova.Tipo = kTipoNFCe;
    std::optional<std::string> resposta = dialogos().PedirTexto("Talmera", "CPF Na Nota");
    cpf = resposta.value_or("");
    // Only a non-blank invalid entry is asked again; cancelling or clearing the prompt ends the
    // loop and the sale goes on without a CPF.
    while (!Trim(cpf).empty() && !ValidarCPFCNPJ(cpf, true))
      cpf = dialogos().PedirTexto("Talmera", "Informe CPF Novamente").value_or("");
    cpf = Trim(cpf);
  }
  nova.Venda = MontarVenda(cpf, nova.Tipo, 1);
  return nova;
}

TJsonObject TVendaTela::MontarVenda(const std::string& cpf, int tipo, int modalidade) {
  // Only a budget uses its own series; every other type is numbered in the DAV series. An NFC-e
  // (tipo 2) thus gets the DAV's serie_id, with its own series in serie_conversao_id and 2 in
  // modelo_conversao_id.
  int serie = Sessao->GetSerieFiscal(tipo == kTipoOrcamento ? kTipoOrcamento : kTipoDAV, false);
  TJsonObject v;
  v.Put("cliente_id", 1);
  v.Put("vendedor_id", 0);
  v.Put("operador_id", Sessao->GetUsuarioId());
  v.Put("pdv_id", Sessao->GetPdvId());
  v.Put("empresa_id", Sessao->GetEmpresaId());
  v.Put("data_emissao", AgoraISO8601UTC());
  v.Put("pre_venda", Sessao->IsPreVendaPadrao());
  v.Put("serie_id", serie);
  if (tipo == kTipoOrcamento)
    v.Put("orcamento_validade", FormatDateTime("yyyy-mm-dd", Now() + Sessao->GetPrazoValidadeOrcamento()));
  if (tipo == kTipoNFe || tipo == kTipoNFCe) {
    v.Put("serie_conversao_id", Sessao->GetSerieFiscal(tipo, false));
    v.Put("modelo_conversao_id", tipo);
  }
  v.Put("id", 0);  // the series' next number, taken when the row is written
  v.Put("documento", 0);
  v.Put("prazo_id", 1);
  v.Put("modalidade_id", modalidade);
  v.Put("canal_venda_id", 1);
  v.Put("coi_id", 1);
  v.Put("entrada_saida", "S");
  v.Put("tabela_id", Sessao->GetTabelaPrecoId());
  v.Put("armazenamento_id", Sessao->GetArmazenamentoId());
  v.Put("status", "rascunho");
  v.Put("cpf", cpf);
  v.Put("tipo_emissao", TSessao::GetTipoEmissao());
  return v;
}

// venda must carry serie_id, from which the number is taken. Number and insert share one
// transaction, and the same number goes into id and documento.
int64_t TVendaTela::GravarNovaVenda(TJsonObject venda) {
  int64_t id = 0;
  ComTransacao(dm->Conector(), [&] {
    int numero = Sessao->ProximoNumeroDocumento(static_cast<int>(venda.I("serie_id")));
    venda.Put("id", numero);
    venda.Put("documento", numero);
    TConexao c;
    c.Inserir("vendas", venda, true);
    // MontarVenda does not set hibrido_id; it is read back from the object after the insert, so
    // this line has to stay after Inserir.
    id = venda.I("hibrido_id");
  });
  return id;
}

int64_t TVendaTela::InserirVenda(const std::string& cpf, int tipo, int modalidade) {
  return GravarNovaVenda(MontarVenda(cpf, tipo, modalidade));
}

// When the preparation is refused, VendaId and the header stay as they were and the sale on screen
// remains.
int64_t TVendaTela::IniciarVenda() {
  std::optional<TNovaVenda> nova = PrepararNovaVenda();
  if (!nova) return 0;
  VendaId = GravarNovaVenda(nova->Venda);
  CarregarVenda();
  return VendaId;
}

void TVendaTela::CarregarVenda() {
  // Emptying first matters because AdicionarItem reads pre_venda_id from here: a field left from
  // another tab would send items to the wrong conference.
  CabecalhoVenda.Clear();
  if (VendaId == 0) return;
  TJsonObject lido = CarregarCabecalhoVenda(VendaId);
  for (int i = 0; i < lido.Count(); ++i) CabecalhoVenda.Put(lido.Nome(i), lido.Valor(i));
}

TVendaTela::TResultadoItem TVendaTela::AdicionarItem(const std::string& codigoDado, int tabelaId, int64_t itemId) {
  TResultadoItem r;
  // A sale that the first item starts is asked for once, as F5 asks, and
  // written together with that item.
  if (VendaId != 0) VendaPendente.reset();
  if (VendaId == 0 && !VendaPendente) {
    VendaPendente = PrepararNovaVenda();
    if (!VendaPendente) return r;
    // The pick is optional: closing the list leaves vendedor_id at 0 and the entry goes on.
    if (Sessao->GetRequisitarVendedor()) EscolherVendedor(VendaPendente->Venda);
  }
  // An alias, not a copy: resetting VendaPendente further down also empties nova.
  std::optional<TNovaVenda>& nova = VendaPendente;
  std::string linha = codigoDado.empty() ? Codigo : codigoDado;
  // Returning here, or aborting below, keeps VendaPendente, so the next entry does not repeat the
  // questions.
  if (linha.empty()) return r;

  std::string codigo = linha;
  double quantidade = 1;
  bool porTotal = false;
  SepararQuantidadeCodigo(codigo, quantidade, porTotal);
  if (Trim(codigo).empty()) MostrarErroAbortar("Produto não Informado");
  // Cleared only once there is a product code: a line without one stays for correction, while a
  // line with an invalid quantity is already gone.
  Codigo.clear();
  // Rounded before the test, so a quantity that rounds to zero is refused too.
  quantidade = ArredondarQuantidade(-1, quantidade);
  if (quantidade == 0) MostrarErroAbortar("Quantidade Invalida");
  if (ModoTroca) quantidade = -quantidade;

  // A sale not yet written cannot come from a pre-sale, so the conference applies only to an
  // existing one, on terminals that check it.
  if (!nova && CabecalhoVenda.Ler("pre_venda_id").AsInteger() >= 1 && Sessao->GetConferenciaPreVenda()) {
    if (ConferirItemPreVenda(codigo, quantidade)) {
      r.Recarregar = true;
      // Exchange mode lasts for one entry. It stays on when an entry aborts or the question below
      // is declined, so the retry is still an exchange.
      ModoTroca = false;
      r.Imagem = codigo;
      return r;
    }
    if (!dialogos().Perguntar("Produto não encontrado na venda Deseja lançar?")) return r;
  }

  TVendaDestino destino;
  destino.VendaId = VendaId;
  // The sale has no row yet to read these from, so price table and storage come from the prepared
  // header, and the callback writes the sale when the item entry calls for it.
  if (nova) {
    destino.TabelaId = static_cast<int>(nova->Venda.I("tabela_id"));
    destino.ArmazenamentoId = static_cast<int>(nova->Venda.I("armazenamento_id"));
    destino.GravarVenda = [&] { return GravarNovaVenda(nova->Venda); };
  }
  bool gravou = AdicionarProdutoVenda(codigo, destino, porTotal, tabelaId, itemId, quantidade);
  // A release refused after the draft was written for it still leaves the
  // draft open.
  if (nova && destino.VendaId != 0) {
    VendaId = destino.VendaId;
    r.NovaVenda = VendaId;
    VendaPendente.reset();
  }
  // A draft that was just written is loaded even if its item was not, so that the screen shows the
  // open sale.
  if (gravou || r.NovaVenda) {
    r.Recarregar = true;
    CarregarVenda();
  }
  ModoTroca = false;
  r.Imagem = codigo;
  return r;
}

bool TVendaTela::ConferirItemPreVenda(const std::string& codigo, double quantidade) {
  TConexao c;
  if (!MontarSQLProdutoVenda(c.Query, codigo, "", CabecalhoVenda.Ler("tabela_id").AsString())) return false;
  c.Query.Open();
  {
    std::lock_guard l(Sessao->Trava());
    // A single match is taken as the pick directly; with two or more, the choice made in
    // EscolherProdutoVenda is what gets read below.
    Sessao->RetornoId = c.Query.IsEmpty() ? "" : c.Query.FieldByName("produto_id").AsString();
  }
  if (c.Query.RecordCount() >= 2 && !EscolherProdutoVenda(TConexao::DataSetParaJsonArray(c.Query))) return false;
  std::string produto = Trim(Sessao->Ler(Sessao->RetornoId));
  std::string grade = Trim(Sessao->Ler(Sessao->RetornoComplemento));

  c.Query.Close();
  c.Query.SQL.Clear();
  c.Query.SQL.Add("select * from venda_itens ")
      .Add(" where hibrido_venda_id = " + Q(VendaId) + " and produto_id = " + Q(produto) +
           " and pre_venda = 'true' ");
  // Without a grade, all the pre-sale rows of the product can take the quantity.
  if (!grade.empty()) c.Query.SQL.Add(" and grade_id = " + Q(grade));
  c.Query.Open();
  TJsonArray linhas = TConexao::DataSetParaJsonArray(c.Query);
  if (linhas.Count() == 0) return false;

  // The entry fills the rows that still miss quantity, in order; what is
  // left (or all of it, when none misses any) goes to the last row.
  // A negative (exchange) entry is taken whole by the first row that misses
  // quantity, as any entry no larger than what the row misses.
  std::vector<std::pair<TJsonObject, double>> alteradas;
  double resto = quantidade;
  for (int i = 0; i < linhas.Count() && resto != 0; ++i) {
    TJsonObject l = linhas.O(i);
    double falta = l.F("esperado") - l.F("quantidade");
    // With rows at 3 of 5 and 4 of 4, an entry of 3 brings the first to 5, skips the second here,
    // and the remaining 1 then raises that last row to 5.
    if (falta <= 0) continue;
    double parte = std::min(resto, falta);
    // The new quantity is kept beside the row, not in it, because ReprepararLinha needs the old
    // one to find the discount per unit.
    alteradas.emplace_back(l, l.F("quantidade") + parte);
    resto -= parte;
  }
  if (resto != 0) {
    TJsonObject ultima = linhas.O(linhas.Count() - 1);
    // A last row already in the list has its pending quantity raised. Adding it twice would start
    // again from the stored quantity, and the second write would replace the first.
    bool jaAlterada = !alteradas.empty() && alteradas.back().first.Igual(ultima);
    if (jaAlterada)
      alteradas.back().second += resto;
    else
      alteradas.emplace_back(ultima, ultima.F("quantidade") + resto);
  }
  // One entry may change several rows; the transaction keeps it from being booked on only some of
  // them.
  ComTransacao(dm->Conector(), [&] {
    TConexao escrita;
    for (auto& [linha, nova] : alteradas) {
      ReprepararLinha(linha, nova);
      escrita.Atualizar("venda_itens", linha);
    }
  });
  return true;
}

// Needs a loaded sale: with VendaId 0 the header is empty and names no row.
void TVendaTela::GravarVenda() {
  TConexao c;
  c.Atualizar("vendas", CabecalhoVenda);
}

// Sends only the key and the table, so other edits waiting in CabecalhoVenda are not saved, and
// the reload discards them. Items already in the sale are not repriced here.
void TVendaTela::AlterarTabelaPreco(int tabelaId) {
  TJsonObject o;
  o.Put("hibrido_id", VendaId);
  o.Put("tabela_id", tabelaId);
  TConexao c;
  c.Atualizar("vendas", o);
  CarregarVenda();
}
