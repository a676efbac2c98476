#include "model.boleto.h"

#include <cmath>
#include <cstdio>

#include "formatacao.h"
#include "funcoes.h"

namespace {

std::string Texto(const TJsonObject& o, const char* chave) {
  TJsonValor v = o.Ler(chave);
  return v.IsObject() || v.IsArray() ? "" : Trim(v.AsString());
}

TJsonObject Objeto(const TJsonObject& o, const char* chave) {
  TJsonValor v = o.Ler(chave);
  return v.IsObject() ? v.AsObject() : TJsonObject();
}

// "yyyy-mm-dd", a time after it ignored; false when it is no real date.
bool LerData(const std::string& texto, TDataBoleto& d) {
  std::string t = Trim(texto).substr(0, 10);
  TDateTime valor;
  if (t.size() != 10 || t[4] != '-' || t[7] != '-' || !TryISO8601ParaData(t, valor)) return false;
  return std::sscanf(t.c_str(), "%4d-%2d-%2d", &d.ano, &d.mes, &d.dia) == 3;
}

std::string Cep(const std::string& texto) {
  std::string d = SomenteNumeros(texto);
  return d.size() == 8 ? d.substr(0, 5) + "-" + d.substr(5) : d;
}

std::string CpfCnpj(const std::string& texto) {
  std::string d = SomenteNumeros(texto);
  if (d.size() == 11) return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9);
  if (d.size() == 14)
    return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) + "-" + d.substr(12);
  return d;
}

const char* NomeBanco(int banco) {
  switch (banco) {
    case 237: return "Bradesco";
    case 104: return "Caixa Econômica Federal";
    case 341: return "Itaú";
    case 748: return "Sicredi";
    case 756: return "Bancoob";
    default: return "";
  }
}

std::vector<std::string> Instrucoes(int64_t centavos, int protesto) {
  // 2,00 % a month counted by the day; 1 % of the value as the fine.
  const int64_t jurosDia = std::llround(static_cast<double>(centavos) * 0.02 / 30);
  const int64_t multa = std::llround(static_cast<double>(centavos) * 0.01);
  std::vector<std::string> r = {
      "Após o vencimento cobrar juros de 2,00% ao mês (" + ValorBoleto(jurosDia) + " por dia de atraso).",
      "Após o vencimento cobrar multa de 1,00% (" + ValorBoleto(multa) + ")."};
  if (protesto > 0) r.push_back("Protestar " + std::to_string(protesto) + " dias úteis após o vencimento.");
  return r;
}

}  // namespace

std::string DataBoleto(const TDataBoleto& d) {
  char t[16];
  std::snprintf(t, sizeof t, "%02d/%02d/%04d", d.dia, d.mes, d.ano);
  return t;
}

std::string ValorBoleto(int64_t centavos, bool simbolo) {
  return (simbolo ? "R$ " : "") + FormatFloat("#,##0.00", static_cast<double>(centavos) / 100);
}

bool ConfigurarCedente(TPacoteBoletos& pacote, TJsonObject pedido, std::string& erro) {
  pacote.boletos.clear();
  TJsonObject carteira = Objeto(pedido, "carteira");
  TJsonObject empresa = Objeto(pedido, "empresa");
  const int codigo = static_cast<int>(carteira.Ler("codigo_banco").AsInteger());
  pacote.banco = BancoBoleto(codigo);
  if (pacote.banco == 0) {
    erro = "Banco " + std::to_string(codigo) + " não emite boleto por este terminal";
    return false;
  }
  pacote.nomeBanco = NomeBanco(pacote.banco);
  pacote.conta = {codigo,
                  Texto(carteira, "agencia"),
                  Texto(carteira, "digito_agencia"),
                  Texto(carteira, "conta_corrente"),
                  Texto(carteira, "digito_cc"),
                  Texto(carteira, "codigo_cedente"),
                  Texto(carteira, "modalidade"),
                  Texto(carteira, "carteira")};
  pacote.protesto = static_cast<int>(carteira.Ler("protesto").AsInteger());
  pacote.cedente = {};
  pacote.cedente.nome = Texto(carteira, "nome_correntista");
  pacote.cedente.documento = CpfCnpj(Texto(empresa, "cnpj"));
  pacote.cedente.bairro = Texto(empresa, "bairro");
  pacote.cedente.cidade = Texto(empresa, "cidade");
  pacote.cedente.cep = Cep(Texto(empresa, "cep"));
  pacote.cedente.endereco = Texto(empresa, "complemento");
  return true;
}

bool AdicionarTituloBoleto(TPacoteBoletos& pacote, TJsonObject parcela, TJsonObject carteira, std::string& erro) {
  TBoleto b;
  b.documento = Texto(parcela, "documento");
  const std::string nome = "Parcela " + (b.documento.empty() ? Texto(parcela, "id") : b.documento) + ": ";
  if (!LerData(Texto(parcela, "vencimento"), b.vencimento)) {
    erro = nome + "vencimento \"" + Texto(parcela, "vencimento") + "\" inválido";
    return false;
  }
  if (!LerData(Texto(parcela, "datacriacao"), b.dataDocumento)) {
    erro = nome + "data do documento \"" + Texto(parcela, "datacriacao") + "\" inválida";
    return false;
  }
  b.dataProcessamento = b.dataDocumento;
  const double valor = Arredondar(2, parcela.Ler("valor").AsNumber());
  if (valor < 0) {
    erro = nome + "valor negativo";
    return false;
  }
  b.centavos = std::llround(valor * 100);
  b.carteira = Texto(carteira, "carteira");
  TTituloBoleto titulo{SomenteNumeros(Texto(parcela, "id")), b.vencimento, b.dataDocumento, b.centavos};
  if (titulo.nossoNumero.empty()) {
    erro = nome + "nosso número (id) não informado";
    return false;
  }
  if (!CalcularBoleto(pacote.conta, titulo, b.codigo, erro)) {
    erro = nome + erro;
    return false;
  }
  TJsonObject cliente = Objeto(parcela, "cliente");
  b.pagador = {Texto(cliente, "nome"),   CpfCnpj(Texto(cliente, "cpf_cnpj")), Texto(cliente, "endereco"),
               Texto(cliente, "numero"), Texto(cliente, "bairro"),              Texto(cliente, "cidade"),
               Texto(cliente, "uf"),     Cep(Texto(cliente, "cep"))};
  b.instrucoes = Instrucoes(b.centavos, pacote.protesto);
  pacote.boletos.push_back(std::move(b));
  return true;
}

bool MontarBoletos(TJsonObject pedido, TPacoteBoletos& pacote, std::string& erro) {
  pacote.carne = Texto(pedido, "layout") == "carne";
  if (!ConfigurarCedente(pacote, pedido, erro)) return false;
  TJsonObject carteira = Objeto(pedido, "carteira");
  TJsonValor itens = pedido.Ler("itens");
  if (!itens.IsArray()) return true;
  TJsonArray lista = itens.AsArray();
  for (int i = 0; i < lista.Count(); ++i) {
    TJsonValor v = lista.Item(i);
    if (!AdicionarTituloBoleto(pacote, v.IsObject() ? v.AsObject() : TJsonObject(), carteira, erro)) return false;
  }
  return true;
}
