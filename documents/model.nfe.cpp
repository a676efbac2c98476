/*
 * Builds and signs the NF-e of a sale held as JSON, and fetches the file data of a certificate
 * from the server. GerarNFe checks the customer first, then adjusts the sale object itself
 * (working keys, ICMS, phone) and fills one nfe::TNFe group by group; the groups read those
 * adjusted values, so the order of calls matters. TipoPessoa and NoBrasil decide in several places
 * whether the customer is a person, a company or a foreigner, which keeps the checks and the
 * recipient group in step. BuscarArquivoCertificado stands apart and reports failure by its
 * result, not by stopping the operator.
 */
#include "model.nfe.h"

#include <cctype>
#include <string>

#include "dialogos.h"
#include "formatacao.h"
#include "funcoes.h"
#include "model.request.http.h"
#include "model.resposta.servidor.h"
#include "model.utilitarios.h"
#include "nfe.montagem.h"
#include "relogio.h"
#include "talmera_pdv.sessao.h"

namespace {

std::string Texto(TJsonObject o, const char* chave) { return Trim(o.Ler(chave).AsString()); }
double Numero(TJsonObject o, const char* chave) { return o.Ler(chave).AsNumber(); }
nfe::TMoeda Valor(TJsonObject o, const char* chave) { return nfe::Moeda(Arredondar(2, Numero(o, chave))); }

// The demo's customers carry the country's code, typed ones its name.
bool NoBrasil(TJsonObject cliente) {
  // Accepts "Brasil", "1058" and a mix such as "1058 - Brasil". An empty country counts as abroad
  // here.
  std::string pais = TextoMinusculo(cliente, "pais");
  return pais == "brasil" || SomenteNumeros(pais) == "1058";
}

// "f" person, "j" company, anything else a foreigner. The root's
// tipo_pessoa first, the customer's when the sale has none; a customer of
// Brazil that is neither is told by the length of its document.
std::string TipoPessoa(TJsonObject venda) {
  TJsonObject cliente = venda.O("cliente");
  std::string tipo = TextoMinusculo(venda, "tipo_pessoa");
  if (tipo.empty()) tipo = TextoMinusculo(cliente, "tipo_pessoa");
  // A type of "f" or "j" is taken as given. The document's length decides only for a customer of
  // Brazil: an empty type with 14 digits becomes "j", while 12 digits leave it empty, which
  // callers treat as a foreigner.
  if (tipo == "f" || tipo == "j" || !NoBrasil(cliente)) return tipo;
  size_t digitos = SomenteNumeros(Texto(cliente, "cpf_cnpj")).size();
  return digitos == 11 ? "f" : digitos == 14 ? "j" : tipo;
}

// The issuer: emitente when the sale carries one, the terminal's company
// (empresa) otherwise.
TJsonObject Emitente(TJsonObject venda) {
  TJsonObject emitente = venda.Ler("emitente").IsObject() ? venda.O("emitente") : TJsonObject();
  // An emitente without a CNPJ is treated as if the sale had none.
  return Texto(emitente, "cnpj").empty() ? venda.O("empresa") : emitente;
}

// The customer's id is not the layout's code: id 3 becomes 1, a contributor, and id 2 stays 2,
// exempt. Persons, foreigners and companies with another id go out as 9.
int IndIEDest(TJsonObject venda) {
  if (TipoPessoa(venda) != "j") return 9;
  switch (venda.O("cliente").Ler("contribuinte_tributacao_id").AsInteger()) {
    case 2: return 2;
    case 3: return 1;
    default: return 9;
  }
}

void PreencherIdentificacaoNFe(nfe::TNFe& nota, TJsonObject venda, bool consumidorFinal) {
  nfe::TIde& ide = nota.ide;
  ide.nNF = static_cast<int>(venda.Ler("documento").AsInteger());
  ide.cNF = CodigoNumericoNota(ide.nNF);
  ide.mod = 55;
  ide.serie = static_cast<int>(venda.Ler("n_serie").AsInteger());
  ide.natOp = Texto(venda, "n_coi");
  if (ide.natOp.empty()) ide.natOp = "Venda";
  ide.dhEmi = DataHoraNota(Texto(venda, "data_emissao"));
  if (ide.dhEmi.empty()) ide.dhEmi = nfe::DataHoraNFe(Now());
  ide.dhSaiEnt = DataHoraNota(Texto(venda, "data_saida"));
  std::string destino = TextoMinusculo(venda, "destino_operacao");
  // Anything but the two named destinations, an empty one included, is an operation inside the
  // state.
  ide.idDest = destino == "exterior" ? 3 : destino == "interestadual" ? 2 : 1;
  ide.indFinal = consumidorFinal ? 1 : 0;
  int presenca = static_cast<int>(venda.Ler("presenca_id").AsInteger());
  // 0 to 4 pass as they are and 5 is sent as 9. Another value leaves the default indPres of
  // nfe::TIde.
  if (presenca >= 0 && presenca <= 4) ide.indPres = presenca;
  if (presenca == 5) ide.indPres = 9;
  // Only the first letter counts, in either case: "S" or "saida" is outgoing, while an empty text
  // gives 0, incoming.
  ide.tpNF = UpperCase(Texto(venda, "entrada_saida").substr(0, 1)) == "S" ? 1 : 0;
  ide.tpImp = 1;
  // Import and export are not purposes of the layout, so they go out as 1, a normal note.
  std::string finalidade = TextoMinusculo(venda, "finalidade_documento");
  if (finalidade == "complementar") ide.finNFe = 2;
  else if (finalidade == "ajuste") ide.finNFe = 3;
  else if (finalidade == "devolucao") ide.finNFe = 4;
  else ide.finNFe = 1;
  ide.procEmi = 0;
}

// Fills the group as for a customer of Brazil and lets the last branch overwrite it for a
// foreigner. The address is built in a local and assigned at the end, after that branch has had
// its say.
void PreencherDestinatarioNFe(nfe::TNFe& nota, TJsonObject venda) {
  TJsonObject c = venda.O("cliente");
  nfe::TDestinatario& d = nota.dest;
  d.presente = true;
  d.xNome = CopiaUtf8(Texto(c, "nome"), 0, 60);
  std::string documento = SomenteNumeros(Texto(c, "cpf_cnpj"));
  (documento.size() == 14 ? d.CNPJ : d.CPF) = documento;
  nfe::TEndereco e;
  e.CEP = static_cast<int>(StrToIntDef(SomenteNumeros(Texto(c, "cep")), 0));
  e.xLgr = Texto(c, "endereco");
  e.nro = Texto(c, "numero");
  if (e.nro.empty()) e.nro = "S/N";  // only a customer abroad gets here without one
  e.xCpl = Texto(c, "complemento");
  e.xBairro = Texto(c, "bairro");
  e.cMun = static_cast<int>(StrToIntDef(SomenteNumeros(Texto(c, "ibge")), 0));
  e.xMun = Texto(c, "cidade");
  e.UF = Texto(c, "uf");
  e.cPais = 1058;
  e.xPais = "BRASIL";
  e.fone = Texto(c, "fone");
  d.indIEDest = IndIEDest(venda);
  std::string tipo = TipoPessoa(venda);
  if (tipo == "j") {
    d.IE = Trim(RemoverPontuacao(Texto(c, "rg_ie")));
  } else if (tipo == "f") {
    d.IE = Texto(c, "cpf_cnpj").size() == 11 ? Texto(c, "produtor_rural") : "";
  } else {
    // The number went into CPF or CNPJ above, so both are cleared once it is moved: a foreigner is
    // identified by idEstrangeiro alone. City and state take the layout's fixed values for an
    // address abroad.
    d.idEstrangeiro = documento;
    d.CNPJ.clear();
    d.CPF.clear();
    e.CEP = 0;
    e.cMun = 9999999;
    e.xMun = "EXTERIOR";
    e.UF = "EX";
    e.cPais = ValidaPais(Texto(c, "pais"));
    e.xPais = AnsiUpperCase(Texto(c, "pais"));
    d.IE.clear();
  }
  d.ender = e;
}

void PreencherReferenciasNFe(nfe::TNFe& nota, TJsonObject venda) {
  // One reference per line. Carriage returns become line feeds, so "A\r\nB" leaves a blank line
  // between the two; blank lines are skipped and two references come out.
  std::string texto = StringReplaceAll(venda.Ler("referencia_fiscal").AsString(), "\r", "\n");
  size_t i = 0;
  while (i <= texto.size()) {
    size_t j = texto.find('\n', i);
    std::string linha = Trim(texto.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (!linha.empty()) nota.ide.refNFe.push_back(linha);
    if (j == std::string::npos) break;
    i = j + 1;
  }
}

void PreencherItensNFe(nfe::TNFe& nota, TJsonObject venda, const TRegraNota& regra) {
  int n = 0;
  for (TJsonObject item : ItensDaNota(venda)) nota.det.push_back(ItemNota(venda, item, ++n, regra));
  // Only an export carries the exit group. Its place comes from the configuration, and a missing
  // one stops the build here, before signing.
  if (TextoMinusculo(venda, "finalidade_documento") != "exportacao") return;
  nota.exporta = ExportacaoNFe();
  if (nota.exporta->UFSaidaPais.size() != 2 || nota.exporta->xLocExporta.empty())
    MostrarErroAbortar("Local de exportação não configurado: conf.ini [nfe] exportacao_uf e exportacao_local");
}

void PreencherTotaisNFe(nfe::TNFe& nota, TJsonObject venda) { nota.total = TotaisNota(venda, nota.det); }

void PreencherTransporteNFe(nfe::TNFe& nota, TJsonObject venda) {
  TJsonObject t = venda.O("transportador");
  nfe::TTransporte& tr = nota.transp;
  std::string documento = SomenteNumeros(Texto(t, "cpf_cnpj"));
  // Without a transporter's document the note says no freight and ends here, so volumes and
  // weights are left out too.
  if (documento.empty()) {
    tr.modFrete = 9;
    return;
  }
  // Only "D" gives 1; an empty or different text gives 0.
  tr.modFrete = UpperCase(Texto(venda, "frete_por_conta")) == "D" ? 1 : 0;
  tr.transporta = true;
  (documento.size() == 14 ? tr.CNPJ : tr.CPF) = documento;
  tr.xNome = Texto(t, "nome");
  tr.IE = Texto(t, "rg_ie");
  tr.xEnder = Texto(t, "endereco");
  tr.xMun = Texto(t, "cidade");
  tr.UF = Texto(t, "uf");
  std::string pais = TextoMinusculo(t, "pais");
  // Here an empty country means Brazil, unlike in NoBrasil, so a transporter without one keeps its
  // document and address.
  if (!pais.empty() && pais != "brasil" && SomenteNumeros(pais) != "1058") {
    tr.CNPJ.clear();
    tr.CPF.clear();
    tr.IE.clear();
    tr.xMun = "EXTERIOR";
    tr.UF = "EX";
  }
  tr.placa = Texto(t, "placa_veiculo");
  // The vehicle's state goes only with a plate.
  tr.UFVeiculo = tr.placa.empty() ? "" : Texto(t, "uf_veiculo");
  nfe::TTransporte::TVolume v;
  v.qVol = static_cast<int>(venda.Ler("volume").AsInteger());
  v.esp = Texto(venda, "especie");
  // A weight typed by hand wins when it is above 0: a manual 0 beside a computed 12.5 sends 12.5.
  v.pesoL = Numero(venda, "peso_liquido_manual") > 0 ? Numero(venda, "peso_liquido_manual")
                                                     : Numero(venda, "peso_liquido");
  v.pesoB = Numero(venda, "peso_bruto_manual") > 0 ? Numero(venda, "peso_bruto_manual") : Numero(venda, "peso_bruto");
  tr.vol.push_back(v);
}

// The NF-e lists no payments: its instalments are the duplicates.
void PreencherCobrancaNFe(nfe::TNFe& nota, TJsonObject venda) {
  nota.cobr = {};
  std::string finalidade = TextoMinusculo(venda, "finalidade_documento");
  // These notes charge nothing: they go out with "90", no payment, and with the billing group left
  // empty.
  if (finalidade == "devolucao" || finalidade == "complementar" || finalidade == "ajuste") {
    nota.pag = {{-1, "90", "", 0, 0}};
    return;
  }
  nota.pag = {{0, "90", "", 0, 0}};
  // GerarNFe sets vdesconto to 0 before the items are built, so this has to run after the steps
  // that fill it.
  const nfe::TMoeda total = Valor(venda, "total_nota"), desconto = Valor(venda, "vdesconto");
  nfe::TCobranca& c = nota.cobr;
  c.fat = true;
  c.nFat = Texto(venda, "documento");
  // The total is already net, so the discount is added back for the original value: 270 with a
  // discount of 30 gives 300, 30 and 270.
  c.vOrig = total + desconto;
  c.vDesc = desconto;
  c.vLiq = total;
  TJsonArray parcelas = venda.A("desdobramento");
  char numero[16];
  for (int i = 0; i < parcelas.Count(); ++i) {
    TJsonObject p = parcelas.O(i);
    // Numbered by position, 001, 002 and so on, not by a number the instalment may carry.
    std::snprintf(numero, sizeof numero, "%03d", i + 1);
    c.dup.push_back({numero, FormatDateTime("yyyy-mm-dd", TextoParaData(Texto(p, "vencimento"))), Valor(p, "valor")});
  }
  // A sale without instalments gets a single duplicate for the whole total, due today.
  if (c.dup.empty()) c.dup.push_back({"001", FormatDateTime("yyyy-mm-dd", Date()), total});
}

void PreencherInfAdicionaisNFe(nfe::TNFe& nota, TJsonObject venda) {
  nota.infCpl = InformacoesComplementares(venda);
  nota.infAdFisco.clear();
}

void PreencherTributosIBPTNFe(nfe::TNFe& nota, TJsonObject venda, bool consumidorFinal) {
  nota.obsFisco = TributosIBPT(venda, consumidorFinal);
}

}  // namespace

// Each failed check ends the build through MostrarErroAbortar, so the operator sees the first one
// only. City, CEP and house number are asked only of a customer of Brazil, and only a person's or
// company's document goes through ValidacaoDocumento.
void ValidacaoNFE(TJsonObject venda) {
  TJsonObject c = venda.O("cliente");
  const bool brasil = NoBrasil(c);
  if (Texto(c, "nome").empty()) MostrarErroAbortar("Razao/Nome não informado");
  if (Texto(c, "cpf_cnpj").empty()) MostrarErroAbortar("Documento(cpf/cnpj) não informado");
  std::string tipo = TipoPessoa(venda);
  if (tipo == "f" || tipo == "j") ValidacaoDocumento(Texto(c, "cpf_cnpj"));
  if (StrToIntDef(Texto(c, "ibge"), 0) == 0 && brasil) MostrarErroAbortar("Cidade Invalida");
  // An empty country has made brasil false and skipped the checks tied to it; this line keeps such
  // a customer from passing as a foreigner.
  if (TextoMinusculo(c, "pais").empty()) MostrarErroAbortar("Pais Não informado");
  if (Texto(c, "cidade").empty() && brasil) MostrarErroAbortar("Cidade Não Informado");
  // Changes the customer in the sale itself, and PreencherDestinatarioNFe later reads the zeros as
  // its phone.
  if (c.Ler("fone").AsString().size() < 8) c.Put("fone", "0000000000");
  if (StrToIntDef(SomenteNumeros(Texto(c, "cep")), 0) == 0 && brasil) MostrarErroAbortar("Cep Invalida ou não informado");
  if (Texto(c, "numero").empty() && brasil) MostrarErroAbortar("Numero Predial Não Informado");
}

void AjustarIcmsSimplesNacional(TJsonObject venda) {
  int regime = RegimeEmpresa(venda.O("empresa"));
  // Only regime 1, Simples Nacional, loses its ICMS. A return keeps the values it came with.
  if (regime != 1 || TextoMinusculo(venda, "finalidade_documento") == "devolucao") return;
  TJsonArray itens = venda.A("itens");
  for (int i = 0; i < itens.Count(); ++i) {
    TJsonObject item = itens.O(i);
    item.Put("aliq_icms", 0);
    item.Put("vl_icms", 0);
    item.Put("bc_icms", 0);
  }
  // The sale's totals are cleared along with the items', so the two still agree.
  venda.Put("bc_icms", 0);
  venda.Put("total_icms", 0);
}

TDocumentoFiscal GerarNFe(const TConfNFe& conf, TJsonObject venda) {
  nfe::TNFe nota;
  nota.ide.verProc = "1.0.0.0";
  nota.ide.tpAmb = conf.tpAmb == 1 ? 1 : 2;
  std::string tipoEmissao = TextoMinusculo(venda, "tipo_emissao");
  // Only the two SVC types are contingency; an empty or unknown type is normal emission, the
  // reverse of GerarNFCe.
  if (tipoEmissao == "tesvcrs" || tipoEmissao == "tesvcan") {
    nota.ide.tpEmis = tipoEmissao == "tesvcrs" ? 7 : 6;
    nota.ide.dhCont = nfe::DataHoraNFe(Now());
    nota.ide.xJust = " Queda servidor Sefaz do Estado";
  } else {
    nota.ide.tpEmis = 1;  // the layout's contingency of an NF-e is SVC alone
  }
  // Runs before the sale's working keys and ICMS are touched, so a refused customer leaves those
  // as they were.
  ValidacaoNFE(venda);
  venda.Put("vprodutos", 0);
  venda.Put("vdesconto", 0);
  // Has to come before PreencherItensNFe, which reads the item values it clears.
  AjustarIcmsSimplesNacional(venda);

  TJsonObject emitente = Emitente(venda);
  TRegraNota regra;
  regra.nfce = false;
  regra.regime = RegimeEmpresa(emitente);
  std::string finalidade = TextoMinusculo(venda, "finalidade_documento");
  regra.devolucao = finalidade == "devolucao";
  regra.importacao = finalidade == "importacao";
  const int indIEDest = IndIEDest(venda);
  regra.consumidorFinal = ConsumidorFinal(venda, indIEDest);

  PreencherIdentificacaoNFe(nota, venda, regra.consumidorFinal);
  // True for an interstate sale to a final consumer who is not a contributor. It reads idDest and
  // indFinal, so PreencherIdentificacaoNFe must have run, and it must be set before regra goes to
  // the items.
  regra.icmsUFDest = nota.ide.idDest == 2 && nota.ide.indFinal == 1 && indIEDest == 9;
  nota.infRespTec = ResponsavelTecnicoNFe();
  PreencherEmitenteNota(nota, emitente, regra.regime);
  PreencherDestinatarioNFe(nota, venda);
  PreencherReferenciasNFe(nota, venda);
  PreencherItensNFe(nota, venda, regra);
  PreencherTotaisNFe(nota, venda);
  PreencherTransporteNFe(nota, venda);
  PreencherCobrancaNFe(nota, venda);
  PreencherInfAdicionaisNFe(nota, venda);
  PreencherTributosIBPTNFe(nota, venda, regra.consumidorFinal);
  return AssinarNota(nota, conf);
}

// ------------------------------------------------ the certificate's file

bool NomeArquivoSimples(const std::string& nome) {
  // Lets through plain names such as "cert-01.pfx" and refuses "../a.pfx", "a b.pfx" and names
  // starting with a dot, so a name cannot lead to another folder.
  if (nome.empty() || nome.size() > 120 || nome[0] == '.') return false;
  // unsigned char because isalnum is undefined for the negative values that accented bytes can
  // have as plain char.
  for (unsigned char c : nome)
    if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
  return true;
}

bool BuscarArquivoCertificado(TJsonObject pedido, std::string* falha) {
  TJsonObject arquivo = pedido.O("arquivo");
  // Cleared first, so a failure on the way leaves no data of an earlier certificate in the
  // request.
  for (const char* chave : {"url", "arquivo_id", "file_name"}) arquivo.Put(chave, nullptr);
  auto falhar = [&](const std::string& motivo) {
    if (falha) *falha = motivo;
    return false;
  };
  int64_t id = pedido.Ler("arquivo_id").AsInteger();
  if (id <= 0) return falhar("Certificado sem arquivo_id");
  TRequisicao req;
  // A missing address or token turns into a false result with the exception's text, like the other
  // failures here.
  try {
    req.UrlBase = GetURLBase(6);
    req.Token = ObterTokenJWT();
  } catch (const std::exception& e) {
    return falhar(e.what());
  }
  req.Metodo = "get";
  req.Endpoint = "file";
  req.Complemento = std::to_string(id) + "/";
  TRespostaServidor r = ExecutarRequisicao(req);
  if (!r.Ok) return falhar(r.Mensagem(r.Texto));
  TJsonValor resposta = r.Retorno.Ler("arquivo");
  // An answer without an arquivo object becomes an empty one, whose empty name is refused by the
  // check below.
  TJsonObject achado = resposta.IsObject() ? resposta.AsObject() : TJsonObject();
  std::string nome = Trim(achado.Ler("file_name").AsString());
  // The name comes from the server and is put into the request only after this check; the message
  // cuts it to 120 bytes.
  if (!NomeArquivoSimples(nome)) return falhar("Nome de arquivo do certificado inválido: " + nome.substr(0, 120));
  arquivo.Put("file_name", nome);
  arquivo.Put("url", Trim(achado.Ler("url").AsString()));
  // The id that was asked for, not one read from the answer.
  arquivo.Put("arquivo_id", id);
  return true;
}
