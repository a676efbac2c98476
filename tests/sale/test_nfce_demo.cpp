// The demo's NFC-e of customer 2 as scripts/demo makes it: the tool, a
// terminal of its own in a process, synchronises with the server, closes a
// card sale to customer 2, has the NFC-e authorised by the stand-in tax
// authority and uploads the sale and its fiscal copy.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>

#include "devserver.h"
#include "pasta_temporaria.h"
#include "processo.h"
#include "sefaz.h"
#include "servidor_local.h"

using namespace std::chrono_literals;

TEST(NFCeDemo, ClienteDoisGanhaUmaNFCeAutorizadaNoServidor) {
  auto servidor = IniciarServidorLocal(true);
  devserver::TSefaz* sefaz = servidor->Sefaz();
  ASSERT_NE(sefaz, nullptr);
  // Another terminal than the one a person would run the demo on.
  const devserver::TTerminal terminal = servidor->Terminais().at(1);
  TPastaTemporaria pasta;
  std::string nfe = "[nfe]\n";
  const std::pair<const char*, const char*> servicos[] = {{"status", "NFeStatusServico4"},
                                                          {"autorizacao", "NFeAutorizacao4"},
                                                          {"ret_autorizacao", "NFeRetAutorizacao4"}};
  for (const auto& [chave, servico] : servicos) nfe += std::string(chave) + "_homologacao=" + sefaz->Url(servico) + "\n";
  nfe += "qrcode_homologacao=" + sefaz->UrlQRCode() + "\nconsulta_homologacao=" + sefaz->UrlConsulta() +
         "\narquivo_ca=" + sefaz->Certificados().caPem + "\n";
  pasta.Escrever("conf.ini", "[geral]\nteste=true\n[servidor]\n" + LinhasServidorLocal(*servidor) +
                                 SecaoTerminal(terminal) + nfe);

  // Under the sanitizers, OpenSSL's own process-wide state is told apart
  // from a leak by its callers' names, which only the slow unwinder sees.
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::map<std::string, std::string> ambiente;
  if (asan) ambiente["ASAN_OPTIONS"] = std::string(asan) + ":fast_unwind_on_malloc=0";
  TProcesso ferramenta(PDV_NFCE_DEMO, {pasta.Caminho()}, pasta.Caminho(), ambiente, pasta.Arquivo("erros.txt"));
  ASSERT_EQ(ferramenta.Esperar(60s), 0) << pasta.Ler("erros.txt");

  ASSERT_EQ(sefaz->Recebidos().size(), 1u);
  EXPECT_EQ(sefaz->Recebidos()[0]["cStat"], 100);
  int copias = 0;
  for (const auto& r : servidor->Registros("venda")) {
    EXPECT_EQ(r.conteudo.value("cliente_id", 0), 2);
    if (!r.conteudo.contains("convertida") || r.conteudo["convertida"] != true) continue;
    ++copias;
    EXPECT_EQ(r.conteudo["status"], "autorizada");
    EXPECT_EQ(r.conteudo["modelo"], "65");
    EXPECT_FALSE(r.conteudo.value("xml", "").empty());
  }
  EXPECT_EQ(copias, 1);
  EXPECT_FALSE(pasta.Ler("impressora.prn").empty()) << "its receipt printed to the file";
}
