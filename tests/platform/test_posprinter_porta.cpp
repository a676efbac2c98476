// The printer's ports: a raw socket on loopback, devices, files, CUPS
// queues, and the log of what was sent.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "escpos_decodificador.h"
#include "pasta_temporaria.h"
#include "posprinter.h"

namespace {

using namespace std::string_literals;

// A listening socket on 127.0.0.1 at a free port.
class TSocketOuvinte {
 public:
  // The zeroed address has port 0, which lets the kernel pick a free one; getsockname then reads
  // back which it was. Connections are queued from listen on, even before a test calls accept.
  explicit TSocketOuvinte(int fila = 4) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(::listen(fd_, fila), 0);
    socklen_t tam = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &tam);
    porta_ = ntohs(a.sin_port);
  }
  ~TSocketOuvinte() { Fechar(); }
  void Fechar() {
    if (fd_ >= 0) ::close(fd_);
    // Marks the socket as closed, so the destructor does not close the same number again after an
    // explicit Fechar.
    fd_ = -1;
  }
  int fd() const { return fd_; }
  int porta() const { return porta_; }
  std::string Endereco() const { return "TCP:127.0.0.1:" + std::to_string(porta_); }

 private:
  int fd_ = -1;
  int porta_ = 0;
};

// Connects to the port and leaves the connection open.
int Conectar(int porta) {
  // The descriptor passes to the caller, who must close it.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(porta));
  ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  return fd;
}

// Returns the text of the activation error and checks that the printer is left inactive. If Ativar
// succeeds, the test is marked as failed and the text is empty.
std::string MensagemAoAtivar(TPosPrinter& imp) {
  try {
    imp.Ativar();
  } catch (const EPosPrinter& e) {
    EXPECT_FALSE(imp.Ativo());
    return e.what();
  }
  ADD_FAILURE() << "ativou " << imp.Porta;
  return "";
}

TEST(PortaImpressora, ImpressoraDeRedeRecebeOTrabalho) {
  TSocketOuvinte ouvinte;
  std::string recebido;
  // The reader runs in its own thread and collects until read returns 0, which happens when
  // Desativar closes the connection. That is why join must come after Desativar.
  std::thread impressora([&] {
    int c = ::accept(ouvinte.fd(), nullptr, nullptr);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(c, buf, sizeof buf)) > 0) recebido.append(buf, static_cast<size_t>(n));
    ::close(c);
  });
  TPosPrinter imp;
  imp.Porta = ouvinte.Endereco();
  imp.Modelo = 1;
  imp.PaginaDeCodigo = 2;
  imp.Ativar();
  imp.Imprimir("</zera></ce><n>Olá</n>\r\n<code128>000000000345</code128></corte_total>");
  imp.Desativar();
  impressora.join();
  // The first reset and page come from Ativar, the second from the </zera> tag in the text.
  EXPECT_EQ(DecodificarEscPos(recebido), (std::vector<std::string>{
                                              "[zera][pagina 850][zera][pagina 850][centro][negrito]Olá[/negrito]",
                                              "[barras hri abaixo][code128 B 000000000345][corte total]",
                                          }));
}

TEST(PortaImpressora, ImpressoraDeRedeDesligadaRecusaNaHora) {
  // The listener finds a free port and is destroyed at the end of the block, so nothing listens
  // there when the printer connects. The lower-case prefix is accepted and repeated in the message
  // as written.
  int porta;
  {
    TSocketOuvinte livre;
    porta = livre.porta();
  }
  TPosPrinter imp;
  imp.Porta = "tcp:127.0.0.1:" + std::to_string(porta);
  EXPECT_EQ(MensagemAoAtivar(imp),
            "Não foi possível abrir a porta da impressora: tcp:127.0.0.1:" + std::to_string(porta) +
                " (conexão recusada)");
}

TEST(PortaImpressora, ImpressoraDeRedeQueNaoRespondeFalhaNoTempoLimite) {
  // A listener that never accepts, with its queue already full: the kernel
  // drops further connection requests, as a printer off the network would.
  TSocketOuvinte ouvinte(0);
  // Takes the single place in a queue of length 0 and stays open until the end; closed earlier, it
  // could let the printer's connection through.
  const int ocupante = Conectar(ouvinte.porta());
  TPosPrinter imp;
  imp.Porta = ouvinte.Endereco();
  imp.TempoLimiteMs = 200;
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(MensagemAoAtivar(imp),
            "Não foi possível abrir a porta da impressora: " + ouvinte.Endereco() + " (tempo esgotado)");
  // Twenty seconds is a hundred times the limit set, so a slow machine passes; the check is that
  // the wait ends by TempoLimiteMs and not by the kernel's much longer connect timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(20));
  ::close(ocupante);
}

TEST(PortaImpressora, EnderecosDeRedeInvalidos) {
  // In order: no host, a port that is not a number, an empty port, a bracket left open, and text
  // after the closed bracket.
  for (const std::string porta : {"TCP:", "TCP:127.0.0.1:abc", "TCP:127.0.0.1:", "TCP:[::1", "TCP:[::1]x"}) {
    TPosPrinter imp;
    imp.Porta = porta;
    EXPECT_EQ(MensagemAoAtivar(imp), "Não foi possível abrir a porta da impressora: " + porta + " (endereço inválido)");
  }
}

TEST(PortaImpressora, ArquivoRecebeOsTrabalhosEmSequencia) {
  TPastaTemporaria pasta;
  pasta.Escrever("cupom.txt", "anterior\n");
  // Each pass uses a new printer, so each job starts with the reset and page bytes again. The old
  // content stays in front, and "\r\n" reaches the file as a single line feed.
  for (const char* texto : {"um\r\n", "dois\r\n"}) {
    TPosPrinter imp;
    imp.Porta = "cupom.txt";  // relative: the current folder
    imp.Modelo = 1;
    imp.Ativar();
    imp.Imprimir(texto);
  }  // the destructor closes the port
  // The literal is split before "dois" because d is a hex digit and would be taken into the \x02
  // escape.
  EXPECT_EQ(pasta.Ler("cupom.txt"), "anterior\n\x1b@\x1bt\x02um\n\x1b@\x1bt\x02" "dois\n");
}

TEST(PortaImpressora, DispositivoAusenteNaoViraArquivo) {
  TPastaTemporaria pasta;
  const std::pair<std::string, std::string> casos[] = {
      {"/dev/usb/lp_inexistente", "/dev/usb/lp_inexistente"},
      {"LPT9", "LPT9"},  // /dev/lp8
      {"com64", "com64"},  // /dev/ttyS63
  };
  for (const auto& [porta, nome] : casos) {
    TPosPrinter imp;
    imp.Porta = porta;
    const std::string msg = MensagemAoAtivar(imp);
    // rfind with position 0 tests for a prefix: the reason in brackets comes from the system and
    // may differ between machines.
    EXPECT_EQ(msg.rfind("Não foi possível abrir a porta da impressora: " + nome + " (", 0), 0u) << msg;
    // A failed open must not leave an ordinary file under the device's name, or the next job would
    // be written to it and seem printed.
    EXPECT_FALSE(std::filesystem::exists(porta));
    EXPECT_FALSE(std::filesystem::exists(pasta.Arquivo(porta)));
  }
}

TEST(PortaImpressora, DispositivoExistenteRecebeOsDados) {
  TPosPrinter imp;
  // Takes the writes but gives nothing back, so what is tested is that opening, printing and
  // closing a device raise no error.
  imp.Porta = "/dev/null";
  imp.Modelo = 1;
  imp.Ativar();
  imp.Imprimir("</linha_simples>\r\n");
  imp.Desativar();
  EXPECT_FALSE(imp.Ativo());
}

TEST(PortaImpressora, FilaCupsInexistenteOuInvalida) {
  TPosPrinter imp;
  imp.TempoLimiteMs = 2000;
  imp.Porta = "RAW:fila_pdv_que_nao_existe";
  // The reason depends on whether a CUPS server answers on this machine, so just the start of the
  // message is compared.
  const std::string msg = MensagemAoAtivar(imp);
  EXPECT_EQ(msg.rfind("Não foi possível abrir a porta da impressora: RAW:fila_pdv_que_nao_existe (", 0), 0u) << msg;
  // No name, a slash, a space, and a server without a queue; either of the two messages will do.
  for (const std::string porta : {"RAW:", "RAW:a/b", "RAW:a b", "\\\\servidor"}) {
    TPosPrinter outra;
    outra.Porta = porta;
    const std::string m = MensagemAoAtivar(outra);
    EXPECT_TRUE(m == "Não foi possível abrir a porta da impressora: " + porta + " (fila de impressão não informada)" ||
                m == "Não foi possível abrir a porta da impressora: " + porta + " (nome de fila de impressão inválido)")
        << m;
  }
}

TEST(PortaImpressora, PortaVazia) {
  TPosPrinter imp;
  // The two spaces surround the empty port name.
  EXPECT_EQ(MensagemAoAtivar(imp), "Não foi possível abrir a porta da impressora:  (porta não informada)");
}

TEST(PortaImpressora, ArqLogRegistraOQueFoiEnviado) {
  TPastaTemporaria pasta;
  TPosPrinter imp;
  imp.Porta = "saida.prn";
  imp.Modelo = 1;
  imp.ArqLOG = pasta.Arquivo("PosPrinter.log");
  imp.Ativar();
  imp.Imprimir("<n>Olá\\</n>\r\nfim");
  imp.Desativar();
  // The same object fails to open another port, which shows that the log goes on across
  // activations and records errors too.
  imp.Porta = "/dev/usb/lp_inexistente";
  EXPECT_THROW(imp.Ativar(), EPosPrinter);

  const std::string log = pasta.Ler("PosPrinter.log");
  std::vector<std::string> linhas;
  size_t inicio = 0;
  // Date, time and their two spaces are 10 + 1 + 12 + 1 = 24 characters. A shorter line would make
  // substr throw and fail the test.
  for (size_t fim; (fim = log.find('\n', inicio)) != std::string::npos; inicio = fim + 1)
    linhas.push_back(log.substr(inicio, fim - inicio).substr(24));  // without "dd/mm/yyyy hh:nn:ss.zzz "
  // A TX line ends after each line feed sent, so "fim", which has none, gets its own. Control
  // bytes appear as names or as \x and two digits.
  EXPECT_EQ(linhas, (std::vector<std::string>{
                        "Ativar: porta saida.prn",
                        "TX: <ESC>@<ESC>t\\x02",
                        "TX: <ESC>E\\x01Ol\\xA0\\\\<ESC>E\\x00<LF>",  // "á" in page 850, the backslash doubled
                        "TX: fim",
                        "Desativar",
                        "Ativar: porta /dev/usb/lp_inexistente",
                        "Erro: Não foi possível abrir a porta da impressora: /dev/usb/lp_inexistente "
                        "(arquivo ou dispositivo não encontrado)",
                    }));
}

}  // namespace
