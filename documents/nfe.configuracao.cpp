#include "nfe.configuracao.h"

#include <cctype>

#include "formatacao.h"
#include "funcoes.h"

namespace {
std::string Endereco(const std::string& servico, int tpAmb) {
  // Builds the key from service and environment: "status" with 1 reads status_producao.
  return Trim(LerConfIni("nfe", servico + (tpAmb == 1 ? "_producao" : "_homologacao")));
}

long Segundos(const std::string& chave, long padrao) {
  double v = StrToFloatDef(Trim(LerConfIni("nfe", chave)), static_cast<double>(padrao));
  // Values outside 1 to 600 fall back to the default, and fractions are cut: 900 gives the
  // default, 2.9 gives 2.
  return v >= 1 && v <= 600 ? static_cast<long>(v) : padrao;
}
}  // namespace

nfe::TConfigEnvio ConfiguracaoEnvioNFe(int tpAmb, int cUF, const std::string& arquivoPfx, const std::string& senha) {
  nfe::TConfigEnvio c;
  // Anything other than 1 becomes 2, so an unexpected value never selects production.
  c.tpAmb = tpAmb == 1 ? 1 : 2;
  c.cUF = cUF;
  c.urlStatusServico = Endereco("status", c.tpAmb);
  c.urlAutorizacao = Endereco("autorizacao", c.tpAmb);
  c.urlRetAutorizacao = Endereco("ret_autorizacao", c.tpAmb);
  c.arquivoCA = Trim(LerConfIni("nfe", "arquivo_ca"));
  c.tempoConexao = Segundos("tempo_conexao", 10);
  c.tempoTotal = Segundos("tempo_total", 60);
  c.pfx = arquivoPfx;
  c.senha = senha;
  return c;
}

std::string UrlQRCodeNFCe(int tpAmb) { return Endereco("qrcode", tpAmb == 1 ? 1 : 2); }
std::string UrlConsultaNFCe(int tpAmb) { return Endereco("consulta", tpAmb == 1 ? 1 : 2); }

nfe::TExporta ExportacaoNFe() {
  return {Trim(LerConfIni("nfe", "exportacao_uf")), Trim(LerConfIni("nfe", "exportacao_local")),
          Trim(LerConfIni("nfe", "exportacao_despacho"))};
}

std::optional<nfe::TRespTec> ResponsavelTecnicoNFe() {
  nfe::TRespTec r{PDV_RESPTEC_CNPJ, PDV_RESPTEC_CONTATO, PDV_RESPTEC_EMAIL, PDV_RESPTEC_FONE};
  if (SomenteNumeros(r.CNPJ).size() != 14) return std::nullopt;
  return r;
}

int AmbienteNFe() {
  std::string a = Trim(LerConfIni("nfe", "ambiente"));
  for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return a == "producao" || a == "produção" || a == "1" ? 1 : 2;
}

void EnderecosContingencia(nfe::TConfigEnvio& config, int tpEmis) {
  if (tpEmis != 6 && tpEmis != 7) return;
  const std::string svc = tpEmis == 6 ? "_svcan" : "_svcrs";
  config.urlAutorizacao = Endereco("autorizacao" + svc, config.tpAmb);
  config.urlRetAutorizacao = Endereco("ret_autorizacao" + svc, config.tpAmb);
  config.urlStatusServico = Endereco("status" + svc, config.tpAmb);
}

int CodigoUF(const std::string& uf) {
  static const struct {
    const char* sigla;
    int codigo;
  } estados[] = {{"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17},
                 {"MA", 21}, {"PI", 22}, {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27},
                 {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32}, {"RJ", 33}, {"SP", 35}, {"PR", 41},
                 {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53}};
  std::string s = Trim(uf);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& e : estados)
    if (s == e.sigla) return e.codigo;
  return 0;
}
