// The shared routines every subsystem calls: rounding and conversions,
// text clean-up, masks and document checks, dates, conf.ini, the log files,
// checksums, unzip and amounts in words.
#ifndef CORE_FUNCOES_H
#define CORE_FUNCOES_H

#include <cstdint>
#include <mutex>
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
// The settings the routines below are handed instead of reading the
// session: the decimals of totals and quantities (for casas -1) and the
// scale-label pattern. The session hands its getters when it is created;
// until then (or for an empty getter) 2 decimals and no scale labels.
struct TParametrosRotinas {
  int (*CasasTotais)() = nullptr;
  int (*CasasQuantidade)() = nullptr;
  std::string (*CodigoBalanca)() = nullptr;
};
void DefinirParametrosRotinas(TParametrosRotinas fonte);

// Rounds by formatting with "0." and the decimals (never fewer than 2) and
// reading the text back: half away from zero on the decimal form, so
// Arredondar(2, 1.005) is 1.01. -1 takes the handed totals decimals.
double Arredondar(int casas, double valor);            // -1: the handed totals decimals
double ArredondarQuantidade(int casas, double valor);  // -1: the handed quantity decimals
double CalcularAliquota(double parte, double total);   // 0 over a total of 0
double CalcularPercentual(double valor, double aliquota);
double TextoParaFloat(const std::string& texto);         // raises EConversao
double TextoParaFloatEstrito(const std::string& texto);  // raises EConversao
// For the server and SQL: "#0.0000000" with a point; "0" above 500000000
// or past 17 characters.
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
// Standard Base64 (with "=" padding); the decoder ignores line breaks and
// blanks and gives false on anything that is not Base64.
std::string CodificarBase64(std::string_view dados);
bool DecodificarBase64(std::string_view texto, std::string& saida);
// "3*789" -> 789 with quantity 3; a long code beginning with "2" and no
// quantity is read as a scale label (porTotal: the quantity is an amount).
void SepararQuantidadeCodigo(std::string& codigo, double& quantidade, bool& porTotal);
// Only when the handed scale pattern is set (balanca.h has its
// grammar). A label whose check digit is wrong is left as the code typed.
void LerCodigoBalanca(const std::string& barras, std::string& codigo, double& quantidade, bool& porTotal);

// ------------------------------------------------------------------ dates
// Server text "yyyy-mm-dd hh:nn:ss" (or with "T" between date and time);
// anything unreadable gives the current local time.
TDateTime TextoParaDataHora(const std::string& texto, bool somenteData = false);
TDateTime TextoParaData(const std::string& texto);
// "yyyy-mm-dd[Thh:nn[:ss[.zzz]]][Z|+hh:mm|-hh:mm]" as a UTC date-time (no
// zone means UTC). ISO8601ParaData raises EConversao on unreadable text.
bool TryISO8601ParaData(const std::string& texto, TDateTime& utc);
TDateTime ISO8601ParaData(const std::string& texto);
// With the offset from UTC in force at that instant in the machine's zone.
TDateTime ConverterUTCParaLocal(TDateTime utc);
std::string AgoraISO8601UTC();  // "2024-02-15T13:05:09.120Z"
// The day (1..31, else "Dia Invalido" and EAbortar) in the reference's month;
// past the month's end, its last day.
TDateTime DataPorDia(const std::string& dia, TDateTime referencia);

// ---------------------------------------------------- files, conf.ini, logs
// The program folder (the executable's, or the one given by --pasta),
// ending in "/".
std::string PastaExecutavel();
void DefinirPastaExecutavel(const std::string& pasta);
// conf.ini in the program folder; both hold TravaConfIni(), which any other
// reader or writer of conf.ini (TIniFile) takes as well.
std::recursive_mutex& TravaConfIni();
std::string LerConfIni(const std::string& secao, const std::string& chave);
void GravarConfIni(const std::string& secao, const std::string& chave, const std::string& valor);
void GravarLog(const std::string& texto, const std::string& nomeArquivo = "");
void GravarLogRequisicao(const std::string& texto);
// False when the archive cannot be read or holds an entry that would land
// outside the target folder (nothing of it is written then).
bool DescompactarArquivo(const std::string& arquivoZip, const std::string& pastaDestino);

// ---------------------------------------------------------- server access
// Base URL of a request by kind, in production or development (ModoTeste):
//   0, 1, 3, 4  API host + "/api/v1/"           (sales, store credit, cash, ...)
//   2, 6        API host + "/api/v1/cadastro/"  (queue upload; files, stock, credit)
//   5           production: the second API root; development: "" (the
//               request's default base, the development root, applies)
//   other       ""
// The hosts and roots are conf.ini [servidor] settings (model.request.http.h);
// a missing one gives "".
std::string GetURLBase(int tipo);
// [servidor] url_desenvolvimento_raiz ending in "/" ("" when unset): the
// base of a request whose UrlBase is empty.
std::string GetURLRaizPadrao();
// [servidor] canal_token: the channel key sent as canal-token.
std::string GetCanalToken();
// [servidor] url_arquivos without a trailing "/": host of the support files
// and the update.
std::string GetURLArquivos();

#endif
