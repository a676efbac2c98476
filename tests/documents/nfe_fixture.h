// The fiscal builders' tests: the stand-in tax authority in-process (its
// test e-CNPJ signs), the scripted dialogs, a temporary folder, and the
// road every built document takes: the independent checks, then the
// authority's answer.
#ifndef TESTS_DOCUMENTS_NFE_FIXTURE_H
#define TESTS_DOCUMENTS_NFE_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "devserver.h"
#include "dialogos.h"
#include "dialogos_roteiro.h"
#include "model.fiscal.h"
#include "nfe.configuracao.h"
#include "nfe.envio.h"
#include "nfe.h"
#include "nfe_exemplo.h"
#include "pasta_temporaria.h"
#include "sefaz_suite.h"
#include "venda_fiscal.h"

class TNFeTeste : public TSuiteComSefaz<> {
 protected:
  TPastaTemporaria pasta;
  TDialogosRoteiro dialogos;

  const devserver::TCertificadosTeste& Cert() { return sefaz->Certificados(); }

  TConfNFe Conf() {
    TConfNFe c;
    c.tpAmb = 2;
    c.arquivoPfx = Cert().empresa.pfx;
    c.senhaPfx = Cert().empresa.senha;
    c.csc = {"000001", CSC_DEMO};
    c.urlQRCode = sefaz->UrlQRCode();
    c.urlConsulta = sefaz->UrlConsulta();
    return c;
  }

  nfe::TConfigEnvio Envio() {
    nfe::TConfigEnvio c;
    c.urlStatusServico = sefaz->Url("NFeStatusServico4");
    c.urlAutorizacao = sefaz->Url("NFeAutorizacao4");
    c.urlRetAutorizacao = sefaz->Url("NFeRetAutorizacao4");
    c.arquivoCA = Cert().caPem;
    c.pfx = Cert().empresa.pfx;
    c.senha = Cert().empresa.senha;
    c.tempoConexao = 5;
    c.tempoTotal = 20;
    c.esperaReciboMs = 50;
    return c;
  }

  // The authority's cStat for the document (the protocol's, else the lot's),
  // and which of its checks failed.
  int Autorizar(const std::string& xml, std::string* motivo = nullptr) {
    nfe::TRetornoSefaz r = nfe::AutorizarNFe(Envio(), xml, ++lote);
    if (motivo) *motivo = r.xMotivoProt.empty() ? r.xMotivo : r.xMotivoProt;
    return r.cStatProt ? r.cStatProt : r.cStat;
  }
  std::string VerificacoesFalhas() {
    auto recebidos = sefaz->Recebidos();
    if (recebidos.empty()) return "";
    std::string r;
    for (const auto& [nome, resultado] : recebidos.back()["verificacoes"].items())
      if (resultado != "ok") r += nome + ": " + resultado.get<std::string>() + "; ";
    return r;
  }

  // Every independent check and the authority's 100.
  void ConferirEAutorizar(const std::string& xml, const std::string& caso = "") {
    for (const auto& e : ConferirDocumento(xml, Cert().caPem, CSC_DEMO, pasta.Caminho()))
      ADD_FAILURE() << caso << ": " << e;
    std::string motivo;
    EXPECT_EQ(Autorizar(xml, &motivo), 100) << caso << ": " << motivo << " " << VerificacoesFalhas();
  }

  // The build's stop message, "" when it built.
  std::string MensagemDaParada(const std::function<void()>& gerar) {
    try {
      gerar();
    } catch (const EAbortar&) {
      return dialogos.Ultimo();
    }
    return "";
  }
};

#endif
