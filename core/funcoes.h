// The shared routines every subsystem calls: rounding and conversions,
// text clean-up, masks and document checks, dates, conf.ini, the log files,
// checksums, unzip and amounts in words.
#ifndef CORE_FUNCOES_H
#define CORE_FUNCOES_H

#include <cstdint>
#include <string>
#include <string_view>

#include "formatacao.h"
#include "relogio.h"

// ---------------------------------------------------------- program state
// The running version text and the development switch ([geral] versao and
// teste), set by the login form when it is shown.
extern std::string VersaoAtual;
extern bool ModoTeste;

// ------------------------------------------------------ numbers, rounding
double Arredondar(int casas, double valor);            // -1: the session's totals decimals
double ArredondarQuantidade(int casas, double valor);  // -1: the session's quantity decimals
double CalcularAliquota(double parte, double total);
double CalcularPercentual(double valor, double aliquota);
double TextoParaFloat(const std::string& texto);         // raises EConversao
double TextoParaFloatEstrito(const std::string& texto);  // raises EConversao
std::string FloatParaTextoPonto(double valor);
std::string InteiroParaTexto(int64_t valor);
std::string BoolParaTexto(bool valor);
int TamanhoPaginaPorOpcao(int opcao);

// ---------------------------------------------------- text and documents
std::string SomenteNumeros(std::string_view texto);
std::string RemoverPontuacao(std::string_view texto);
std::string SubstituirTexto(std::string_view texto, std::string_view antigo, std::string_view novo);
std::string FormatarCNPJ(std::string_view texto);
std::string MascaraTelefone(std::string_view fone);
bool ValidarCPFCNPJ(const std::string& documento, bool mostrar);
std::string GerarGUID();
std::string ValorPorExtenso(double valor);
std::string MD5Texto(std::string_view texto);
void SepararQuantidadeCodigo(std::string& codigo, double& quantidade, bool& porTotal);
void LerCodigoBalanca(const std::string& barras, std::string& codigo, double& quantidade, bool& porTotal);

// ------------------------------------------------------------------ dates
TDateTime TextoParaDataHora(const std::string& texto, bool somenteData = false);
TDateTime TextoParaData(const std::string& texto);
TDateTime ISO8601ParaData(const std::string& texto);  // kept in UTC
TDateTime ConverterUTCParaLocal(TDateTime utc);
std::string AgoraISO8601UTC();
TDateTime DataPorDia(const std::string& dia, TDateTime referencia);

// ---------------------------------------------------- files, conf.ini, logs
// The program folder (the executable's, or the one given by --pasta),
// ending in "/".
std::string PastaExecutavel();
void DefinirPastaExecutavel(const std::string& pasta);
std::string LerConfIni(const std::string& secao, const std::string& chave);
void GravarConfIni(const std::string& secao, const std::string& chave, const std::string& valor);
void GravarLog(const std::string& texto, const std::string& nomeArquivo = "");
void GravarLogRequisicao(const std::string& texto);
// False when the archive cannot be read or holds an entry that would land
// outside the target folder (nothing of it is written then).
bool DescompactarArquivo(const std::string& arquivoZip, const std::string& pastaDestino);

#endif
