// The boletos of a boleto request answered by the server: the beneficiary
// from its wallet and company, one boleto per instalment with the bank's
// codes (boleto.bancos), the fixed terms (species "DM", accepted, 2,00 % a
// month of interest, 1 % fine, protest) and the instructions they print.
// The page layouts (documents/gui/report.boleto) draw what this gives.
#ifndef DOCUMENTS_MODEL_BOLETO_H
#define DOCUMENTS_MODEL_BOLETO_H

#include <cstdint>
#include <string>
#include <vector>

#include "boleto.bancos.h"
#include "jsonpack.h"

struct TPessoaBoleto {
  std::string nome, documento;  // documento: CPF or CNPJ, formatted
  std::string endereco, numero, bairro, cidade, uf, cep;  // cep formatted 00000-000
};

struct TBoleto {
  TCodigoBoleto codigo;
  std::string documento;          // the instalment's document number
  std::string especie = "DM", aceite = "S", carteira;
  TDataBoleto vencimento, dataDocumento, dataProcessamento;
  int64_t centavos = 0;
  TPessoaBoleto pagador;
  std::vector<std::string> instrucoes;
};

// The pack: its bank, beneficiary and boletos.
struct TPacoteBoletos {
  bool carne = false;             // layout "carne": the booklet
  int banco = 0;                  // the bank of the rules (11 reads as 237); 0 unset
  std::string nomeBanco;
  TContaBoleto conta;
  int protesto = 0;               // working days after the due date; 0: none
  TPessoaBoleto cedente;          // the beneficiary (name = nome_correntista)
  std::vector<TBoleto> boletos;
};

// Clears the boletos and fills the bank and the beneficiary; false with erro
// when the wallet's bank has no boleto rules here.
bool ConfigurarCedente(TPacoteBoletos& pacote, TJsonObject pedido, std::string& erro);
// Adds the instalment's boleto; false with erro naming the instalment and the
// field when its due date is unreadable or a field does not fit its bank.
bool AdicionarTituloBoleto(TPacoteBoletos& pacote, TJsonObject parcela, TJsonObject carteira, std::string& erro);
// The whole request: ConfigurarCedente, then each element of itens in order.
bool MontarBoletos(TJsonObject pedido, TPacoteBoletos& pacote, std::string& erro);

// "dd/mm/yyyy", "R$ 1.234,56" (no symbol: "1.234,56").
std::string DataBoleto(const TDataBoleto& d);
std::string ValorBoleto(int64_t centavos, bool simbolo = true);

#endif
