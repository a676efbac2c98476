#include "nfe.configuracao.h"

#include "formatacao.h"
#include "funcoes.h"

namespace {
std::string Endereco(const std::string& servico, int tpAmb) {
  return Trim(LerConfIni("nfe", servico + (tpAmb == 1 ? "_producao" : "_homologacao")));
}

long Segundos(const std::string& chave, long padrao) {
  double v = StrToFloatDef(Trim(LerConfIni("nfe", chave)), static_cast<double>(padrao));
  return v >= 1 && v <= 600 ? static_cast<long>(v) : padrao;
}
}  // namespace

nfe::TConfigEnvio ConfiguracaoEnvioNFe(int tpAmb, int cUF, const std::string& arquivoPfx, const std::string& senha) {
  nfe::TConfigEnvio c;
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
