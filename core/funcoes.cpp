/*
 * Holds the helpers shared by the rest of the program: logs, rounding and number text, documents
 * and codes, dates, conf.ini and the server addresses built from it. Logs and conf.ini live in the
 * folder set by DefinirPastaExecutavel, which should therefore be called before either is used;
 * until then it is the current directory. Rounding and scale labels depend on getters registered
 * through DefinirParametrosRotinas, with defaults when there are none. Shared state is guarded by
 * locks or atomics, because the synchronisation thread uses these routines as well. Failure is
 * handled per routine: some return a default, others report false, throw or show a message.
 */
#include "funcoes.h"

#include "arquivoprivado.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>

#include "arquivozip.h"
#include "balanca.h"
#include "dialogos.h"
#include "extenso.h"
#include "inifile.h"
#include "jsonpack.h"
#include "resumo.h"
#include "validador.h"

std::string VersaoAtual;
bool ModoTeste = false;

namespace {

std::mutex travaPasta;
std::string pastaPrograma = "./";

// One lock per log file, so that lines of the sync thread and of the
// user-interface thread are never lost or interleaved.
std::mutex& TravaDoArquivo(const std::string& caminho) {
  static std::mutex travaMapa;
  static std::map<std::string, std::unique_ptr<std::mutex>> travas;
  // This lock covers only the lookup and is released on return, so writers of different files do
  // not wait for each other's disk access. Entries are not removed, and each mutex sits behind a
  // pointer, so the returned reference stays valid while the map grows.
  std::lock_guard l(travaMapa);
  auto& m = travas[caminho];
  if (!m) m = std::make_unique<std::mutex>();
  return *m;
}

void AcrescentarLinha(const std::string& caminho, const std::string& texto) {
  std::lock_guard l(TravaDoArquivo(caminho));
  // Owner-only, and never through a link planted where the log goes; a log
  // that cannot be written must not stop the program.
  AcrescentarArquivoPrivado(caminho, FormatDateTime("dd-mm-yyyy hh:nn:ss", Now()) + " " + texto + "\n");
}

}  // namespace

std::string PastaExecutavel() {
  // Returns a copy made under the lock, so the caller's string is not affected by a later change
  // of folder.
  std::lock_guard l(travaPasta);
  return pastaPrograma;
}

void DefinirPastaExecutavel(const std::string& pasta) {
  std::string p = pasta.empty() ? "." : pasta;
  // Callers append a file name directly, so the folder must end in a slash: "/opt/pdv" becomes
  // "/opt/pdv/", and an empty text becomes "./".
  if (p.back() != '/') p += '/';
  std::lock_guard l(travaPasta);
  pastaPrograma = p;
}

void GravarLog(const std::string& texto, const std::string& nomeArquivo) {
  std::string nome = nomeArquivo.empty() ? "log" : nomeArquivo;
  AcrescentarLinha(PastaExecutavel() + nome + ".txt", texto);
}

void GravarLogRequisicao(const std::string& texto) { GravarLog(texto, "log_request"); }

// ------------------------------------------------------ numbers, rounding

namespace {
// Formats with "0." and n zeros and reads the text back: half away from zero
// on the decimal form of the value, as the display does.
double ArredondarCasas(int casas, double valor) {
  // Infinity and NaN are handed back before any text is made of them.
  if (!std::isfinite(valor)) return valor;
  // Two places is the minimum, also for a configured value: with 0 places, 1.5 stays 1.5 and does
  // not become 2.
  if (casas < 2) casas = 2;
  return StrToFloat(FormatFloat("0." + std::string(static_cast<size_t>(casas), '0'), valor));
}
}  // namespace

namespace {
// Each getter on its own, so that a reader on the sync thread never waits.
std::atomic<int (*)()> casasTotais{nullptr};
// A null pointer means nothing was registered, and the reader then falls back to its own default.
std::atomic<int (*)()> casasQuantidade{nullptr};
std::atomic<std::string (*)()> codigoBalanca{nullptr};
}  // namespace

void DefinirParametrosRotinas(TParametrosRotinas fonte) {
  // The three stores are independent, so a reader on another thread may briefly see one new getter
  // beside an old one. Each getter is usable by itself, so no lock is needed.
  casasTotais.store(fonte.CasasTotais);
  casasQuantidade.store(fonte.CasasQuantidade);
  codigoBalanca.store(fonte.CodigoBalanca);
}

double Arredondar(int casas, double valor) {
  // -1 asks for the configured number of places, read at each call so that a changed setting takes
  // effect at once; 2 applies while no getter is registered.
  if (casas == -1) {
    auto ler = casasTotais.load();
    casas = ler ? ler() : 2;
  }
  return ArredondarCasas(casas, valor);
}

double ArredondarQuantidade(int casas, double valor) {
  if (casas == -1) {
    auto ler = casasQuantidade.load();
    casas = ler ? ler() : 2;
  }
  return ArredondarCasas(casas, valor);
}

double CalcularAliquota(double parte, double total) {
  if (total == 0) return 0;  // a share of nothing is no share
  // A part of 25 in a total of 200 gives 12.5; CalcularPercentual goes the other way, 12.5 percent
  // of 200 being 25. An overflow to infinity ends as 0.
  double r = parte / total;
  r = r * 100;
  return std::isfinite(r) ? r : 0;
}

double CalcularPercentual(double valor, double aliquota) { return aliquota * valor / 100; }

double TextoParaFloat(const std::string& texto) {
  if (Trim(texto).empty()) return 0;
  // Dots are taken as thousands separators and the comma as the decimal mark: "1.234,56" is read
  // as 1234,56. Text with a decimal point does not belong here, since "12.50" would be read as
  // 1250.
  return StrToFloat(StringReplaceAll(texto, ".", ""));
}

// Differs from TextoParaFloat only for blank text, which is passed on to StrToFloat instead of
// counting as 0.
double TextoParaFloatEstrito(const std::string& texto) { return StrToFloat(StringReplaceAll(texto, ".", "")); }

std::string FloatParaTextoPonto(double valor) {
  // The limit and the length check below agree: 500000000 with its point and seven decimals has
  // exactly 17 characters. A value that does not fit comes out as "0", not as an error; 12.5 gives
  // "12.5000000".
  if (!std::isfinite(valor) || valor > 500000000) return "0";
  std::string s = StringReplaceAll(FormatFloat("#0.0000000", valor), ",", ".");
  if (s.empty() || s.size() > 17) return "0";
  return s;
}

std::string InteiroParaTexto(int64_t valor) { return std::to_string(valor); }

std::string BoolParaTexto(bool valor) { return valor ? "true" : "false"; }

int TamanhoPaginaPorOpcao(int opcao) {
  switch (opcao) {
    case 1: return 150;
    case 2: return 300;
    case 3: return 600;
    case 4: return 900;
    case 5: return 999999;
    // Option 0 and unknown options get the smallest page.
    default: return 75;
  }
}

// ---------------------------------------------------- text and documents

std::string SomenteNumeros(std::string_view texto) {
  std::string r;
  for (char c : texto)
    if (c >= '0' && c <= '9') r += c;
  return r;
}

std::string RemoverPontuacao(std::string_view texto) {
  std::string r;
  // Only these five characters are dropped; spaces, letters and parentheses stay, unlike in
  // SomenteNumeros.
  for (char c : texto)
    if (c != '-' && c != '"' && c != '.' && c != ',' && c != '/') r += c;
  return r;
}

std::string SubstituirTexto(std::string_view texto, std::string_view antigo, std::string_view novo) {
  return StringReplaceAll(texto, antigo, novo, true);
}

std::string FormatarCNPJ(std::string_view texto) {
  std::string s = RemoverPontuacao(texto);
  // substr throws when the start lies beyond the end, so a missing part becomes empty. Nothing is
  // validated: 12345678000199 gives 12.345.678/0001-99, a shorter text still gets all the
  // separators, and characters after the fourteenth are dropped.
  auto parte = [&](size_t inicio, size_t n) { return inicio < s.size() ? s.substr(inicio, n) : std::string(); };
  return parte(0, 2) + "." + parte(2, 3) + "." + parte(5, 3) + "/" + parte(8, 4) + "-" + parte(12, 2);
}

std::string MascaraTelefone(std::string_view fone) {
  if (fone.empty()) return "";
  std::string d = SomenteNumeros(fone);
  // A leading zero is set aside so that the mask is chosen by the remaining digits, then put back
  // in front: 01199998888 gives 0(11) 9999-8888.
  bool zero = !d.empty() && d[0] == '0';
  if (zero) d.erase(0, 1);
  const char* mascara = nullptr;
  switch (d.size()) {
    case 8: mascara = "9999-9999"; break;
    case 9: mascara = "9 9999-9999"; break;
    case 10: mascara = "(99) 9999-9999"; break;
    case 11: mascara = "(99) 9 9999-9999"; break;
    case 12: mascara = "99(99)9999-9999"; break;
    case 13: mascara = "99(99)9 9999-9999"; break;
    // With any other number of digits the text is returned as it came, punctuation included.
    default: return std::string(fone);
  }
  std::string r = zero ? "0" : "";
  size_t i = 0;
  // Each 9 in a mask is a slot for one digit. The number of slots must equal the digit count of
  // its case, or d would be read past its end.
  for (const char* m = mascara; *m; ++m) r += *m == '9' ? d[i++] : *m;
  return r;
}

bool ValidarCPFCNPJ(const std::string& documento, bool mostrar) {
  std::string d = SomenteNumeros(documento);
  std::string erro;
  // The number of digits left after removing the mask decides the kind: 11 for a CPF, 14 for a
  // CNPJ. Both validators return an empty text for a valid document.
  if (d.size() == 11) {
    erro = ValidarCPF(d);
  } else if (d.size() == 14) {
    erro = ValidarCNPJ(d);
  } else {
    if (mostrar) dialogos().Erro("Documento Invalido");
    return false;
  }
  if (erro.empty()) return true;
  dialogos().Erro(erro);
  return false;
}

std::string GerarGUID() {
  unsigned char b[16];
  // RAND_bytes returns 1 on success only; otherwise the bytes come from random_device, so an
  // identifier is produced in either case.
  if (RAND_bytes(b, sizeof b) != 1) {
    std::random_device rd;
    for (auto& c : b) c = static_cast<unsigned char>(rd());
  }
  // The upper four bits are replaced and the lower ones kept: 0xAB becomes 0x4B. For the variant
  // below, 0xFF becomes 0xBF.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  // The text takes 38 characters with its braces and hyphens, plus the terminator, so it fits.
  char s[40];
  std::snprintf(s, sizeof s, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return s;
}

std::string ValorPorExtenso(double valor) { return ExtensoMoeda(valor); }

std::string MD5Texto(std::string_view texto) { return ResumoHex(TResumo::MD5, texto); }

std::string CodificarBase64(std::string_view dados) {
  // Every started group of three bytes takes four characters: 5 bytes give 8. EVP_EncodeBlock also
  // writes a terminating zero, which lands on the string's own terminator.
  std::string saida(4 * ((dados.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                          reinterpret_cast<const unsigned char*>(dados.data()), static_cast<int>(dados.size()));
  saida.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return saida;
}

bool DecodificarBase64(std::string_view texto, std::string& saida) {
  std::string limpo;
  for (char c : texto)
    if (c != '\r' && c != '\n' && c != ' ' && c != '\t') limpo += c;
  // Line breaks and blanks are removed first, because the length must be a multiple of four. An
  // empty text counts as a failure, and saida is left untouched on every failure.
  if (limpo.empty() || limpo.size() % 4 != 0) return false;
  std::string r(limpo.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(r.data()),
                          reinterpret_cast<const unsigned char*>(limpo.data()), static_cast<int>(limpo.size()));
  if (n < 0) return false;
  size_t enchimento = 0;
  if (limpo.back() == '=') ++enchimento;
  if (limpo.size() >= 2 && limpo[limpo.size() - 2] == '=') ++enchimento;
  // EVP_DecodeBlock counts the padding as zero bytes, so they are cut off here: "TQ==" decodes to
  // 3 bytes, of which 1 is kept.
  r.resize(static_cast<size_t>(n) - enchimento);
  saida = std::move(r);
  return true;
}

// Splits what was typed into quantity and code: "3*789" gives 3 and "789". The code comes back in
// upper case even when there is nothing to split.
void SepararQuantidadeCodigo(std::string& codigo, double& quantidade, bool& porTotal) {
  std::string t = AnsiUpperCase(codigo);
  codigo = t;
  quantidade = 1;
  porTotal = false;
  bool prefixoValido = false;
  size_t sep = t.find('*');
  // X separates only when there is no asterisk. Since a code may itself contain an X, the part
  // before it must consist of digits and commas: "ABX12" stays whole with quantity 1.
  if (sep == std::string::npos) sep = t.find('X');
  if (sep != std::string::npos) {
    std::string prefixo = t.substr(0, sep);
    prefixoValido = prefixo.find_first_not_of(",0123456789") == std::string::npos;
    if (prefixoValido) {
      codigo = t.substr(sep + 1, 20);
      // An empty prefix passes the test above and, like one that is not a number, counts as
      // quantity 1.
      quantidade = StrToFloatDef(prefixo, 1);
    }
  }
  // A typed quantity takes precedence: only a code without one is tried as a scale label.
  if (codigo.size() > 12 && codigo[0] == '2' && !prefixoValido) LerCodigoBalanca(codigo, codigo, quantidade, porTotal);
}

void LerCodigoBalanca(const std::string& barras, std::string& codigo, double& quantidade, bool& porTotal) {
  auto ler = codigoBalanca.load();
  std::string padrao = ler ? ler() : "";
  // Without a configured pattern the outputs keep the values the caller gave them.
  if (padrao.empty()) return;
  TLeitorBalanca leitor(padrao);
  std::string b = barras;  // barras may be the same string as codigo
  codigo = b;
  quantidade = 1;
  porTotal = false;
  if (b.size() != 13 || !ComecaCom(b, leitor.Prefixo())) return;
  TEtiquetaBalanca e;
  if (!leitor.Ler(b, e)) return;  // not a label after all: the code is looked up as typed
  codigo = e.Codigo;
  // A label carries a weight or a price. With a price, quantidade holds the amount of money, and
  // porTotal tells the caller to treat it as a total.
  if (e.Peso > 0) {
    quantidade = e.Peso;
  } else {
    quantidade = e.Total;
    porTotal = true;
  }
}

// ------------------------------------------------------------------ dates

TDateTime TextoParaDataHora(const std::string& texto, bool somenteData) {
  std::string t = Trim(texto);
  if (t.size() >= 10 && t[4] == '-' && t[7] == '-') {
    // The text is rearranged to dd/mm/yyyy for the conversion routines. Eight characters of time
    // are kept, so fractions and a zone suffix are ignored and no zone conversion takes place.
    std::string data = t.substr(8, 2) + "/" + t.substr(5, 2) + "/" + t.substr(0, 4);
    std::string hora = t.size() > 10 ? t.substr(11, 8) : "";
    TDateTime d;
    if (somenteData || t.size() == 10) {
      if (TryStrToDate(data, d)) return d;
    } else if ((t[10] == ' ' || t[10] == 'T') && TryStrToDateTime(data + " " + hora, d)) {
      return d;
    }
  }
  // Text in another form, or with an impossible date, yields the current moment; a caller that
  // must notice bad input should use TryISO8601ParaData.
  return Now();
}

TDateTime TextoParaData(const std::string& texto) { return TextoParaDataHora(texto, true); }

bool TryISO8601ParaData(const std::string& texto, TDateTime& utc) {
  std::string t = Trim(texto);
  int ano = 0, mes = 0, dia = 0, h = 0, n = 0, s = 0, ms = 0;
  size_t i = 0;
  // num demands exactly that many digits and lit consumes a character only if it matches; both
  // move i forward, so the order of the calls below is the grammar. utc is written only on
  // success.
  auto num = [&](int digitos, int& v) {
    if (i + static_cast<size_t>(digitos) > t.size()) return false;
    v = 0;
    for (int k = 0; k < digitos; ++k, ++i) {
      if (t[i] < '0' || t[i] > '9') return false;
      v = v * 10 + (t[i] - '0');
    }
    return true;
  };
  auto lit = [&](char c) { return i < t.size() && t[i] == c ? (++i, true) : false; };
  if (!num(4, ano) || !lit('-') || !num(2, mes) || !lit('-') || !num(2, dia)) return false;
  if (!DataValida(ano, mes, dia)) return false;
  int offsetMin = 0;
  if (i < t.size()) {
    if (t[i] != 'T' && t[i] != 't' && t[i] != ' ') return false;
    ++i;
    if (!num(2, h) || !lit(':') || !num(2, n)) return false;
    if (lit(':') && !num(2, s)) return false;
    if (lit('.') || lit(',')) {
      int casas = 0;
      ms = 0;
      while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        // Digits after the third are read but dropped, and missing ones are filled up: ".5" is 500
        // ms and ".1239" is 123 ms.
        if (casas < 3) ms = ms * 10 + (t[i] - '0');
        ++casas, ++i;
      }
      if (casas == 0) return false;
      for (int k = casas; k < 3; ++k) ms *= 10;
    }
    // The empty branch is intended: Z means offset zero, and so does a text without a zone.
    if (lit('Z') || lit('z')) {
    } else if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
      int sinal = t[i++] == '-' ? -1 : 1, oh = 0, om = 0;
      if (!num(2, oh)) return false;
      if (lit(':') || (i < t.size() && t[i] >= '0' && t[i] <= '9'))
        if (!num(2, om)) return false;
      offsetMin = sinal * (oh * 60 + om);
    }
    // Leftover characters are refused. Hour 24 is accepted only as exactly 24:00:00, the end of
    // the day.
    if (i != t.size() || h > 24 || n > 59 || s > 59 || (h == 24 && (n || s || ms))) return false;
  }
  // The offset is subtracted to reach UTC: 10:00 with -03:00 has offsetMin -180 and becomes 13:00.
  // 22:00 with the same offset becomes 25 hours, which the addition below carries into the next
  // day.
  int64_t msDoDia = ((static_cast<int64_t>(h) * 60 + n - offsetMin) * 60 + s) * 1000 + ms;
  utc = EncodeDate(ano, mes, dia) + static_cast<double>(msDoDia) / 86400000.0;
  return true;
}

TDateTime ISO8601ParaData(const std::string& texto) {
  TDateTime d;
  // For callers that cannot go on without a date: the failure becomes an exception that quotes the
  // text.
  if (!TryISO8601ParaData(texto, d)) throw EConversao("'" + texto + "' não é uma data ISO-8601 válida");
  return d;
}

TDateTime ConverterUTCParaLocal(TDateTime utc) { return InstanteParaLocal(UTCParaInstante(utc)); }

std::string AgoraISO8601UTC() { return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss.zzz\"Z\"", NowUTC()); }

TDateTime DataPorDia(const std::string& dia, TDateTime referencia) {
  // Text that is not a number becomes 0 and is refused together with the days outside 1 to 31.
  int64_t d = StrToIntDef(dia, 0);
  if (d < 1 || d > 31) MostrarErroAbortar("Dia Invalido");
  TPartesData p = DecodeDateTime(referencia);
  int ultimo = DiasNoMes(p.ano, p.mes);
  // A day the month does not have becomes its last one: 31 in a month of 30 days gives 30.
  return EncodeDate(p.ano, p.mes, d > ultimo ? ultimo : static_cast<int>(d));
}

// ---------------------------------------------------- conf.ini and unzip

std::recursive_mutex& TravaConfIni() {
  // Recursive, so that code already holding the lock for several steps can still call LerConfIni
  // and GravarConfIni.
  static std::recursive_mutex m;
  return m;
}

std::string LerConfIni(const std::string& secao, const std::string& chave) {
  std::lock_guard l(TravaConfIni());
  return TIniFile(PastaExecutavel() + "conf.ini").ReadString(secao, chave);
}

void GravarConfIni(const std::string& secao, const std::string& chave, const std::string& valor) {
  std::lock_guard l(TravaConfIni());
  TIniFile ini(PastaExecutavel() + "conf.ini");
  // The lock covers opening and writing, so two threads do not interleave their changes. A failed
  // write is logged and not reported to the caller.
  if (!ini.WriteString(secao, chave, valor)) GravarLog("Falha ao gravar conf.ini: " + ini.Erro());
}

bool DescompactarArquivo(const std::string& arquivoZip, const std::string& pastaDestino) {
  std::string erro;
  if (ExtrairZip(arquivoZip, pastaDestino, &erro)) return true;
  GravarLog("Falha ao descompactar " + arquivoZip + ": " + erro);
  return false;
}

// ---------------------------------------------------------- server access

namespace {

// Read from conf.ini at each call, so a changed address applies without a restart.
std::string Servidor(const char* chave) { return Trim(LerConfIni("servidor", chave)); }

std::string SemBarraFinal(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

std::string ComBarraFinal(std::string s) {
  // An empty address stays empty instead of becoming "/", so callers can recognise a missing
  // setting.
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

std::string BaseDoHost(const char* caminho) {
  // Trailing slashes are removed because caminho begins with one; a host ending in "/" would
  // otherwise give a double slash. ModoTeste chooses between the two configured hosts.
  std::string host = SemBarraFinal(Servidor(ModoTeste ? "url_desenvolvimento" : "url_producao"));
  return host.empty() ? "" : host + caminho;
}

}  // namespace

std::string GetURLBase(int tipo) {
  switch (tipo) {
    case 0:
    case 1:
    case 3:
    case 4: return BaseDoHost("/api/v1/");
    case 2:
    case 6: return BaseDoHost("/api/v1/cadastro/");
    // This kind has its own setting and no counterpart in test mode, where the result is empty, as
    // it is for an unknown tipo.
    case 5: return ModoTeste ? "" : ComBarraFinal(Servidor("url_producao_pdv"));
    default: return "";
  }
}

std::string GetURLRaizPadrao() { return ComBarraFinal(Servidor("url_desenvolvimento_raiz")); }

std::string GetCanalToken() { return Servidor("canal_token"); }

// Unlike the other addresses this one ends without a slash, so the caller has to supply it.
std::string GetURLArquivos() { return SemBarraFinal(Servidor("url_arquivos")); }

