#include "model.utilitarios.h"

#include "dialogos.h"
#include "formatacao.h"
#include "funcoes.h"
#include "model.atualizacao.h"
#include "validador.h"
#include "zub.conexao.h"

int ValidaPais(const std::string& pais) {
  TConexao conexao;
  TSQLQuery& q = conexao.Query;
  q.SQL = "select * from ibge_pais where pais = :pais";
  q.ParamByName(":pais") = AnsiUpperCase(Trim(pais));
  q.Open();
  // The abort keeps the field below from being read without a row.
  if (q.Eof()) MostrarErroAbortar("Pais informado invalido");
  return static_cast<int>(q.FieldByName("codigo_pais").AsInteger());
}

bool ValidarGTIN(const std::string& codigo, bool mostrar, int item) {
  // The one-argument overload returns the reason, empty when the code is valid.
  std::string erro = ValidarGTIN(std::string_view(SomenteNumeros(codigo)));
  if (erro.empty()) return true;
  if (mostrar) {
    // Index 0 is a real item and is shown; the default -1 adds nothing.
    if (item >= 0) erro += " (item:" + std::to_string(item) + ")";
    MostrarErroAbortar(erro);
  }
  return false;
}

void ValidacaoDocumento(const std::string& documento) {
  // A punctuated CPF has 14 characters, so measuring before stripping would take it for a CNPJ.
  std::string digitos = SomenteNumeros(documento);
  std::string erro;
  if (digitos.size() == 11) {
    erro = ValidarCPF(digitos);
  } else if (digitos.size() == 14) {
    erro = ValidarCNPJ(digitos);
  } else {
    erro = "Documento Invalido";
  }
  if (!erro.empty()) MostrarErroAbortar(erro);
}

namespace {
bool NomeArquivoSimples(const std::string& nome) {
  // Both separators are refused on every platform, and a NUL because C file calls would cut the
  // name there.
  return !nome.empty() && nome != "." && nome != ".." && nome.find('/') == std::string::npos &&
         nome.find('\\') == std::string::npos && nome.find('\0') == std::string::npos;
}
}  // namespace

bool BaixarArquivo(const std::string& url, const std::string& nome, const std::string& pasta) {
  if (!NomeArquivoSimples(nome)) {
    GravarLog("BaixarArquivo: nome de arquivo recusado: " + nome);
    return false;
  }
  TResultadoDownload r = BaixarParaArquivo(url, pasta + nome);
  if (!r.Ok) GravarLog("BaixarArquivo: " + nome + " não baixado (" + std::to_string(r.Status) + ") " + r.Erro);
  return r.Ok;
}

