// Where the fiscal documents are sent comes from conf.ini [nfe], per
// environment, with sane time limits.
#include <gtest/gtest.h>

#include <string>

#include "nfe.configuracao.h"
#include "pasta_temporaria.h"

// Each test writes a conf.ini into a temporary folder, then calls the configuration functions and
// compares what they return with the lines just written. The file has to be in place before the
// call, since the values are taken from it. Addresses are chosen by environment, 1 for production
// and 2 for homologation, through the suffix of the key, while the CA file and the two time limits
// are shared by both. The contingency step comes last and changes a configuration that has already
// been filled in.
TEST(NFeConfiguracao, EnderecosPorAmbienteCAETempos) {
  TPastaTemporaria pasta;
  pasta.Escrever("conf.ini",
                 "[nfe]\n"
                 "status_homologacao=https://127.0.0.1:9443/hom/status\n"
                 "autorizacao_homologacao=https://127.0.0.1:9443/hom/autorizacao\n"
                 "ret_autorizacao_homologacao=https://127.0.0.1:9443/hom/ret\n"
                 "qrcode_homologacao=https://127.0.0.1:9443/hom/qrcode\n"
                 "consulta_homologacao=https://127.0.0.1:9443/hom/consulta\n"
                 "status_producao=https://sefaz.example/status\n"
                 "autorizacao_producao=https://sefaz.example/autorizacao\n"
                 "qrcode_producao=https://sefaz.example/qrcode\n"
                 "arquivo_ca= /etc/pdv/ca.pem \n"
                 "tempo_conexao=5\n"
                 "tempo_total=20\n");

  nfe::TConfigEnvio hom = ConfiguracaoEnvioNFe(2, 35, "empresa.pfx", "segredo");
  EXPECT_EQ(hom.tpAmb, 2);
  EXPECT_EQ(hom.cUF, 35);
  EXPECT_EQ(hom.urlStatusServico, "https://127.0.0.1:9443/hom/status");
  EXPECT_EQ(hom.urlAutorizacao, "https://127.0.0.1:9443/hom/autorizacao");
  EXPECT_EQ(hom.urlRetAutorizacao, "https://127.0.0.1:9443/hom/ret");
  // The value is written with a space on either side, so this also proves that conf.ini values are
  // trimmed.
  EXPECT_EQ(hom.arquivoCA, "/etc/pdv/ca.pem");
  EXPECT_EQ(hom.tempoConexao, 5);
  EXPECT_EQ(hom.tempoTotal, 20);
  EXPECT_EQ(hom.pfx, "empresa.pfx");
  EXPECT_EQ(hom.senha, "segredo");
  EXPECT_EQ(UrlQRCodeNFCe(2), "https://127.0.0.1:9443/hom/qrcode");
  EXPECT_EQ(UrlConsultaNFCe(2), "https://127.0.0.1:9443/hom/consulta");

  nfe::TConfigEnvio prod = ConfiguracaoEnvioNFe(1, 35, "empresa.pfx", "segredo");
  EXPECT_EQ(prod.tpAmb, 1);
  EXPECT_EQ(prod.urlStatusServico, "https://sefaz.example/status");
  // The file has no ret_autorizacao_producao: a missing address stays empty and never borrows the
  // homologation one.
  EXPECT_EQ(prod.urlRetAutorizacao, "");
  EXPECT_EQ(UrlQRCodeNFCe(1), "https://sefaz.example/qrcode");
}

TEST(NFeConfiguracao, TemposForaDoIntervaloOuAusentesFicamNoPadrao) {
  // Text that is empty, not a number or out of range gives the defaults, 10 and 60. For the total,
  // 601 is refused and 600 is kept, so the upper limit is inclusive.
  const struct {
    const char* conexao;
    const char* total;
    long esperadoConexao, esperadoTotal;
  } casos[] = {{"", "", 10, 60}, {"0", "-5", 10, 60}, {"abc", "601", 10, 60}, {"1", "600", 1, 600}};
  for (const auto& c : casos) {
    TPastaTemporaria pasta;
    pasta.Escrever("conf.ini", std::string("[nfe]\ntempo_conexao=") + c.conexao + "\ntempo_total=" + c.total + "\n");
    nfe::TConfigEnvio cfg = ConfiguracaoEnvioNFe(7, 35, "", "");
    EXPECT_EQ(cfg.tpAmb, 2) << "an unknown environment is homologation";
    EXPECT_EQ(cfg.tempoConexao, c.esperadoConexao) << c.conexao;
    EXPECT_EQ(cfg.tempoTotal, c.esperadoTotal) << c.total;
  }
}

TEST(NFeConfiguracao, AmbienteContingenciaEEstado) {
  TPastaTemporaria pasta;
  const struct {
    const char* valor;
    int tpAmb;
  } ambientes[] = {{"", 2}, {"homologacao", 2}, {"producao", 1}, {" Producao ", 1}, {"1", 1}, {"2", 2}, {"x", 2}};
  // The same folder is rewritten on each turn, so the file must be read at every call: a value
  // remembered from "homologacao" would fail at "producao".
  for (const auto& a : ambientes) {
    pasta.Escrever("conf.ini", std::string("[nfe]\nambiente=") + a.valor + "\n");
    EXPECT_EQ(AmbienteNFe(), a.tpAmb) << a.valor;
  }
  pasta.Escrever("conf.ini",
                 "[nfe]\nautorizacao_homologacao=https://normal/aut\n"
                 "autorizacao_svcan_homologacao=https://an/aut\nret_autorizacao_svcan_homologacao=https://an/ret\n"
                 "autorizacao_svcrs_homologacao=https://rs/aut\nautorizacao_svcrs_producao=https://rs-prod/aut\n");
  // Emission types 1 and 9 keep the normal address, 6 takes the svcan key and 7 the svcrs key,
  // still by environment: {1, 7} reads autorizacao_svcrs_producao.
  const struct {
    int tpAmb, tpEmis;
    const char* autorizacao;
  } enderecos[] = {{2, 1, "https://normal/aut"}, {2, 9, "https://normal/aut"}, {2, 6, "https://an/aut"},
                   {2, 7, "https://rs/aut"},     {1, 7, "https://rs-prod/aut"}};
  for (const auto& e : enderecos) {
    nfe::TConfigEnvio c = ConfiguracaoEnvioNFe(e.tpAmb, 35, "", "");
    EnderecosContingencia(c, e.tpEmis);
    EXPECT_EQ(c.urlAutorizacao, e.autorizacao) << e.tpAmb << "/" << e.tpEmis;
  }
  EXPECT_EQ(CodigoUF("SP"), 35);
  EXPECT_EQ(CodigoUF(" rs "), 43);
  EXPECT_EQ(CodigoUF("DF"), 53);
  // Only the two-letter abbreviation is recognised, in any case and with spaces around it; a full
  // state name or empty text gives 0.
  EXPECT_EQ(CodigoUF("São Paulo"), 0);
  EXPECT_EQ(CodigoUF(""), 0);
}
