// Printing receipts through the session: the printer set up from the
// settings, the reprint questions, the stored logo; checked on the bytes
// that reach a file port or a network printer on loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dialogos_roteiro.h"
#include "escpos_decodificador.h"
#include "funcoes.h"
#include "pasta_temporaria.h"
#include "posprinter.h"
#include "talmera_pdv.impressora.h"
#include "talmera_pdv.sessao.h"

namespace {

using namespace std::string_literals;

const char* const kPorta = "impressora.prn";
const char* const kFalhaLogo = "O logotipo não foi gravado na impressora.\n";

// Scripted dialogs that also keep the icon of each question and run a hook
// before answering it.
class TDialogosImpressao : public TDialogosRoteiro {
 public:
  bool Perguntar(const std::string& texto, TTipoMensagem tipo, const std::string& titulo) override {
    tipos.push_back(tipo);
    if (AoPerguntar) AoPerguntar();
    return TDialogosRoteiro::Perguntar(texto, tipo, titulo);
  }
  std::vector<std::string> Perguntas() const {
    std::vector<std::string> p;
    for (const Registro& r : Registros())
      if (r.tipo == TTipoMensagem::Pergunta) p.push_back(r.texto);
    return p;
  }
  std::vector<TTipoMensagem> tipos;
  std::function<void()> AoPerguntar;
};

// A session whose printer is an ESC/POS model writing to a file of the
// test's folder.
class ImpressaoTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    sessao.ConfigImpressora.Put("porta", kPorta);
    sessao.ConfigImpressora.Put("modelo", "1");
  }
  std::string Bytes() const { return pasta.Ler(kPorta); }
  std::vector<std::string> Papel() const { return DecodificarEscPos(Bytes()); }

  TPastaTemporaria pasta;
  TDialogosImpressao dlg;
  TSessao sessao;
};

int Contar(const std::string& s, const std::string& trecho) {
  int n = 0;
  for (size_t p = s.find(trecho); p != std::string::npos; p = s.find(trecho, p + trecho.size())) ++n;
  return n;
}

std::string Juntar(const std::vector<std::string>& linhas) {
  std::string s;
  for (const std::string& l : linhas) s += l + "\n";
  return s;
}

// A 24-bit BMP of the given size, all black.
std::string BmpPreto(int largura, int altura) {
  auto le = [](std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const uint32_t passo = (24 * largura + 31) / 32 * 4;
  std::string s = "BM";
  le(s, 54 + passo * altura, 4);
  le(s, 0, 4);
  le(s, 54, 4);
  le(s, 40, 4);
  le(s, largura, 4);
  le(s, altura, 4);
  le(s, 1, 2);
  le(s, 24, 2);
  le(s, 0, 4);
  le(s, passo * altura, 4);
  le(s, 2835, 4);
  le(s, 2835, 4);
  le(s, 0, 4);
  le(s, 0, 4);
  s.append(static_cast<size_t>(passo) * altura, '\0');
  return s;
}

// A port on 127.0.0.1 that nothing listens on.
int PortaLivre() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t tam = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &tam);
  ::close(fd);
  return ntohs(a.sin_port);
}

// A network printer on loopback: every connection is one job, complete when
// the terminal closes it.
class TImpressoraRede {
 public:
  TImpressoraRede() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(::listen(fd_, 4), 0);
    socklen_t tam = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &tam);
    porta_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Servir(); });
  }
  ~TImpressoraRede() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::string Endereco() const { return "TCP:127.0.0.1:" + std::to_string(porta_); }
  // Waits (at most 10 s, for a broken build) until n jobs have ended.
  std::vector<std::string> Aguardar(size_t n) {
    std::unique_lock l(m_);
    cv_.wait_for(l, std::chrono::seconds(10), [&] { return trabalhos_.size() >= n; });
    return trabalhos_;
  }

 private:
  void Servir() {
    for (;;) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string job;
      char buf[4096];
      ssize_t n;
      while ((n = ::read(c, buf, sizeof buf)) > 0) job.append(buf, static_cast<size_t>(n));
      ::close(c);
      std::lock_guard l(m_);
      trabalhos_.push_back(job);
      cv_.notify_all();
    }
  }
  int fd_ = -1;
  int porta_ = 0;
  std::thread thread_;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::string> trabalhos_;
};

}  // namespace

// Asked once: Yes prints a second copy without the logo, and the unused No
// shows that no second question came.
TEST_F(ImpressaoTeste, ReimpressaoPerguntadaUmaVez) {
  dlg.Responder({true, false});
  sessao.ImprimirTexto("</ce><n>X</n>", "Venda", true, false, false);
  EXPECT_EQ(dlg.Perguntas(), std::vector<std::string>{"Reemprimir Venda?"});
  EXPECT_EQ(dlg.tipos, std::vector<TTipoMensagem>{TTipoMensagem::Informacao});
  EXPECT_EQ(Papel(), std::vector<std::string>{
                         "[zera][pagina 850][espaco 5][logo kc1=51 kc2=51 x=1 y=1][centro][negrito]X[/negrito]"
                         "[zera][pagina 850][espaco 5][centro][negrito]X[/negrito]"});
}

TEST_F(ImpressaoTeste, CopiasEPerguntasConformeAsOpcoes) {
  struct Caso {
    bool semPergunta, repetirPergunta;
    std::vector<bool> respostas;
    int copias, perguntas;
  } casos[] = {
      {false, true, {true, true, true, false}, 4, 4},
      {true, true, {true, true, true, false}, 4, 4},  // RepetirPergunta wins
      {false, true, {false}, 1, 1},
      {false, false, {false}, 1, 1},
      {true, false, {}, 1, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.semPergunta) + "/" + std::to_string(c.repetirPergunta));
    std::filesystem::remove(kPorta);
    dlg.Limpar();
    for (bool r : c.respostas) dlg.Responder({r});
    sessao.ImprimirTexto("<n>Cupom</n>\r\n", "Comprovante Troca", true, c.semPergunta, c.repetirPergunta);
    const std::string papel = Juntar(Papel());
    EXPECT_EQ(Contar(papel, "[negrito]Cupom[/negrito]"), c.copias);
    EXPECT_EQ(Contar(papel, "[logo "), 1);
    EXPECT_LT(papel.find("[logo "), papel.find("Cupom"));
    EXPECT_EQ(dlg.Perguntas(), std::vector<std::string>(c.perguntas, "Reemprimir Comprovante Troca?"));
    EXPECT_EQ(dlg.PerguntasSemResposta(), 0);
  }
}

// Without the logo flag no logo is printed, and a logo the printer cannot
// print never stops the receipt (model 0 has no logo at all).
TEST_F(ImpressaoTeste, SemLogoOuImpressoraDeTexto) {
  sessao.ImprimirTexto("Linha\r\n", "Venda", false, true, false);
  EXPECT_EQ(Contar(Juntar(Papel()), "[logo "), 0);
  EXPECT_EQ(Contar(Juntar(Papel()), "Linha"), 1);

  std::filesystem::remove(kPorta);
  sessao.ConfigImpressora.Put("modelo", "");
  sessao.ImprimirTexto("</ce><n>Linha</n></linha_simples>", "Venda", true, true, false);
  EXPECT_EQ(Bytes(), "Linha\r\n" + std::string(48, '-'));
}

TEST_F(ImpressaoTeste, NadaParaImprimirNemPerguntar) {
  struct Caso {
    const char* texto;
    const char* porta;
  } casos[] = {
      {"", kPorta}, {" \r\n\t\n  ", kPorta}, {"</ce><n>X</n>", ""}, {"</ce><n>X</n>", "   "},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string("'") + c.texto + "' porta '" + c.porta + "'");
    sessao.ConfigImpressora.Put("porta", c.porta);
    dlg.Responder({true});
    sessao.ImprimirTexto(c.texto, "Venda", true, false, true);
    EXPECT_TRUE(dlg.Registros().empty());
    EXPECT_TRUE(std::filesystem::is_empty(pasta.Caminho()));
    dlg.Limpar();
  }
}

// The settings as conf.ini gives them: a cut only when CortarPapel is on.
TEST(Impressao, CortarPapelDoConfIni) {
  for (const char* cortar : {"1", "0"}) {
    SCOPED_TRACE(cortar);
    TPastaTemporaria pasta;
    TDialogosRoteiro dlg;
    pasta.Escrever("conf.ini", "[PosPrinter]\nPorta=impressora.prn\nModelo=1\nCortarPapel="s + cortar + "\n");
    TSessao sessao;
    sessao.ImprimirTexto("Fim\r\n</pular_linhas></corte_total>", "Venda", false, true, false);
    const std::string papel = Juntar(DecodificarEscPos(pasta.Ler(kPorta)));
    EXPECT_EQ(papel, "[zera][pagina 850][espaco 5]Fim\n\n"s + (cortar == "1"s ? "[corte total]\n" : ""));
  }
}

TEST(Impressao, PaginaDeCodigoDoConfIni) {
  struct Caso {
    const char* indice;
    std::string comando, texto;
  } casos[] = {
      {"2", "\x1Bt\x02", "A\x87\xC6o A\x87\xA3" "car"},   // 850
      {"1", "\x1Bt\x00"s, "A\x87?o A\x87\xA3" "car"},      // 437 has no ã
      {"4", "\x1Bt\x03", "A\x87\x84o A\x87\xA3" "car"},   // 860
      {"6", "\x1Bt\x10", "A\xE7\xE3o A\xE7\xFA" "car"},   // 1252
      {"5", "\x1C(C\x02\x00\x30\x02"s, "Ação Açúcar"},   // UTF-8
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.indice);
    TPastaTemporaria pasta;
    TDialogosRoteiro dlg;
    pasta.Escrever("conf.ini", "[PosPrinter]\nPorta=impressora.prn\nModelo=1\nEspacoEntreLinhas=0\nPaginaDeCodigo="s +
                                   c.indice + "\n");
    TSessao sessao;
    sessao.ImprimirTexto("Ação Açúcar", "Venda", false, true, false);
    EXPECT_EQ(pasta.Ler(kPorta), "\x1B@" + c.comando + c.texto);
  }
}

// Bar width, height, human-readable line and the QR settings reach the
// printer's commands.
TEST_F(ImpressaoTeste, CodigoDeBarrasEQrCode) {
  sessao.ConfigImpressora.Put("largura", 3);
  sessao.ConfigImpressora.Put("altura", 60);
  sessao.ConfigImpressora.Put("hri", false);
  sessao.ConfigImpressora.Put("tipo", 1);
  sessao.ConfigImpressora.Put("larguramodulo", 6);
  sessao.ConfigImpressora.Put("errorlevel", 2);
  sessao.ImprimirTexto("<code128>000000000345</code128>\r\n<qrcode>https://nfce/?p=1</qrcode>", "Venda", false,
                       true, false);
  const std::string b = Bytes();
  EXPECT_NE(b.find("\x1Dw\x03\x1Dh\x3C\x1DH\x00\x1Dk\x49\x0E{B000000000345"s), std::string::npos);
  EXPECT_NE(b.find("\x1D(k\x04\x00\x31\x41\x31\x00"s       // model 1
                   "\x1D(k\x03\x00\x31\x43\x06"s           // module 6
                   "\x1D(k\x03\x00\x31\x45\x32"s           // level Q
                   "\x1D(k\x14\x00\x31\x50\x30https://nfce/?p=1"s
                   "\x1D(k\x03\x00\x31\x51\x30"s),
            std::string::npos);

  // The defaults: the printer's own bar width and height, the code under the bars.
  std::filesystem::remove(kPorta);
  sessao.CarregarConfigImpressora();
  sessao.ConfigImpressora.Put("porta", kPorta);
  sessao.ConfigImpressora.Put("modelo", "1");
  sessao.ImprimirTexto("<code128>000000000345</code128>", "Venda", false, true, false);
  EXPECT_NE(Bytes().find("\x1B\x33\x05\x1DH\x02\x1Dk\x49\x0E{B000000000345"s), std::string::npos);
}

// Each setting lands on its own property of the printer.
TEST(Impressao, ConfiguracaoDaImpressora) {
  TJsonObject c;
  c.Put("porta", "TCP:10.1.1.1:9100");
  c.Put("modelo", "5");
  c.Put("arqlog", "escpos.log");
  c.Put("linhasbuffer", 7);
  c.Put("linhaspular", 3);
  c.Put("espacoentrelinhas", 9);
  c.Put("colunas", 42);
  c.Put("controleporta", true);
  c.Put("cortarpapel", false);
  c.Put("traduzirtags", false);
  c.Put("ignorartags", true);
  c.Put("paginadecodigo", 6);
  c.Put("hri", false);
  c.Put("largura", 2);
  c.Put("altura", 80);
  c.Put("tipo", 1);
  c.Put("larguramodulo", 8);
  c.Put("errorlevel", 3);
  c.Put("kc1", 40);
  c.Put("kc2", 41);
  c.Put("fatorx", 2);
  c.Put("fatory", 1);
  TPosPrinter p;
  ConfigurarImpressora(p, c);
  EXPECT_EQ(p.Porta, "TCP:10.1.1.1:9100");
  EXPECT_EQ(p.Modelo, 5);
  EXPECT_EQ(p.ArqLOG, "escpos.log");
  EXPECT_EQ(p.LinhasBuffer, 7);
  EXPECT_EQ(p.LinhasEntreCupons, 3);
  EXPECT_EQ(p.EspacoEntreLinhas, 9);
  EXPECT_EQ(p.ColunasFonteNormal, 42);
  EXPECT_TRUE(p.ControlePorta);
  EXPECT_FALSE(p.CortaPapel);
  EXPECT_TRUE(p.TraduzirTags);  // always on
  EXPECT_TRUE(p.IgnorarTags);
  EXPECT_EQ(p.PaginaDeCodigo, 6);
  EXPECT_FALSE(p.ConfigBarras.MostrarCodigo);
  EXPECT_EQ(p.ConfigBarras.LarguraLinha, 2);
  EXPECT_EQ(p.ConfigBarras.Altura, 80);
  EXPECT_EQ(p.ConfigQRCode.Tipo, 1);
  EXPECT_EQ(p.ConfigQRCode.LarguraModulo, 8);
  EXPECT_EQ(p.ConfigQRCode.ErrorLevel, 3);
  EXPECT_EQ(p.ConfigLogo.KeyCode1, 40);
  EXPECT_EQ(p.ConfigLogo.KeyCode2, 41);
  EXPECT_EQ(p.ConfigLogo.FatorX, 2);
  EXPECT_EQ(p.ConfigLogo.FatorY, 1);
}

// A change of the settings applies to the next receipt: columns, blank
// lines and the printer's log file.
TEST_F(ImpressaoTeste, AjustesValemParaOProximoCupom) {
  sessao.ConfigImpressora.Put("colunas", 32);
  sessao.ConfigImpressora.Put("linhaspular", 2);
  sessao.ConfigImpressora.Put("arqlog", "escpos.log");
  sessao.ImprimirTexto("</linha_simples></pular_linhas>", "Venda", false, true, false);
  // The line, then two line feeds.
  EXPECT_EQ(Bytes(), "\x1B@\x1Bt\x02\x1B\x33\x05" + std::string(32, '-') + "\n\n");
  EXPECT_NE(pasta.Ler("escpos.log").find("Ativar: porta impressora.prn"), std::string::npos);
}

// A network printer gets each copy as a job of its own, ended before the
// reprint question is asked.
TEST_F(ImpressaoTeste, ImpressoraDeRedeRecebeCadaCopiaAntesDaPergunta) {
  TImpressoraRede impressora;
  sessao.ConfigImpressora.Put("porta", impressora.Endereco());
  std::vector<std::string> antesDaPergunta;
  dlg.AoPerguntar = [&] { antesDaPergunta = impressora.Aguardar(1); };
  dlg.Responder({true});
  sessao.ImprimirTexto("</ce><n>Olá</n>\r\n</corte_total>", "Venda", false, false, false);
  const std::vector<std::string> trabalhos = impressora.Aguardar(2);
  ASSERT_EQ(antesDaPergunta.size(), 1u);
  ASSERT_EQ(trabalhos.size(), 2u);
  const std::vector<std::string> copia = {"[zera][pagina 850][espaco 5][centro][negrito]Olá[/negrito]",
                                          "[corte total]"};
  EXPECT_EQ(DecodificarEscPos(antesDaPergunta[0]), copia);
  EXPECT_EQ(DecodificarEscPos(trabalhos[1]), copia);
}

// A printer that cannot be reached raises to the caller, before any
// question; so does one lost before a reprint.
TEST_F(ImpressaoTeste, PortaQueNaoAbreChegaAoChamador) {
  const std::string recusada = "TCP:127.0.0.1:" + std::to_string(PortaLivre());
  struct Caso {
    std::string porta, modelo, mensagem;
  } casos[] = {
      {recusada, "1", "Não foi possível abrir a porta da impressora: " + recusada + " (conexão recusada)"},
      {"sem_pasta/impressora.prn", "1", "Não foi possível abrir a porta da impressora: sem_pasta/impressora.prn"},
      {kPorta, "20", "Modelo de impressora inválido: 20"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.porta);
    sessao.ConfigImpressora.Put("porta", c.porta);
    sessao.ConfigImpressora.Put("modelo", c.modelo);
    dlg.Responder({true});
    try {
      sessao.ImprimirTexto("X", "Venda", true, false, false);
      ADD_FAILURE() << "imprimiu";
    } catch (const EPosPrinter& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, c.mensagem.size()), c.mensagem);
    }
    EXPECT_TRUE(dlg.Perguntas().empty());
    dlg.Limpar();
  }

  std::filesystem::create_directory("pasta");
  sessao.ConfigImpressora.Put("porta", "pasta/impressora.prn");
  sessao.ConfigImpressora.Put("modelo", "1");
  dlg.Responder({true});
  dlg.AoPerguntar = [] { std::filesystem::remove_all("pasta"); };
  EXPECT_THROW(sessao.ImprimirTexto("X", "Venda", false, false, false), EPosPrinter);
  EXPECT_EQ(dlg.Perguntas(), std::vector<std::string>{"Reemprimir Venda?"});
}

// talmera.bmp of the current folder, else of the program folder, stored
// under the key codes of the settings; saving the settings stores it too.
TEST_F(ImpressaoTeste, LogoGravadoNaImpressora) {
  sessao.ConfigImpressora.Put("kc1", 48);
  sessao.ConfigImpressora.Put("kc2", 49);
  const std::string programa = pasta.Arquivo("programa");
  std::filesystem::create_directory(programa);
  DefinirPastaExecutavel(programa);
  {
    std::ofstream(programa + "/talmera.bmp", std::ios::binary) << BmpPreto(16, 8);
  }
  sessao.GravarLogoImpressora();
  EXPECT_EQ(Papel(), (std::vector<std::string>{
                         "[zera][pagina 850][espaco 5][apaga logo kc1=48 kc2=49][grava logo kc1=48 kc2=49 16x8]"}));

  std::filesystem::remove(kPorta);
  pasta.Escrever("talmera.bmp", BmpPreto(24, 4));
  sessao.SalvarConfigImpressora();
  EXPECT_EQ(Papel(), (std::vector<std::string>{
                         "[zera][pagina 850][espaco 5][apaga logo kc1=48 kc2=49][grava logo kc1=48 kc2=49 24x4]"}));
  EXPECT_TRUE(dlg.Registros().empty());
}

// A logo that could not be stored is told to the operator; without a port
// nothing is tried and nothing is said.
TEST_F(ImpressaoTeste, FalhaAoGravarLogoAvisaOOperador) {
  const std::string recusada = "TCP:127.0.0.1:" + std::to_string(PortaLivre());
  struct Caso {
    bool comArquivo;
    int kc;
    std::string porta, motivo;
  } casos[] = {
      {false, 48, kPorta, "Não foi possível gravar o logotipo na impressora: talmera.bmp ("},
      {true, 10, kPorta, "Não foi possível gravar o logotipo na impressora: talmera.bmp (códigos de chave KC1 e KC2"},
      {true, 48, recusada, "Não foi possível abrir a porta da impressora: " + recusada},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.motivo);
    std::filesystem::remove("talmera.bmp");
    if (c.comArquivo) pasta.Escrever("talmera.bmp", BmpPreto(8, 8));
    sessao.ConfigImpressora.Put("porta", c.porta);
    sessao.ConfigImpressora.Put("kc1", c.kc);
    sessao.ConfigImpressora.Put("kc2", c.kc);
    sessao.GravarLogoImpressora();
    const std::vector<TDialogosRoteiro::Registro> r = dlg.Registros();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].tipo, TTipoMensagem::Aviso);
    EXPECT_EQ(r[0].texto.substr(0, std::string(kFalhaLogo).size() + c.motivo.size()), kFalhaLogo + c.motivo);
    dlg.Limpar();
  }

  std::filesystem::remove(kPorta);
  sessao.ConfigImpressora.Put("porta", "");
  sessao.GravarLogoImpressora();
  sessao.SalvarConfigImpressora();
  EXPECT_TRUE(dlg.Registros().empty());
  EXPECT_FALSE(std::filesystem::exists(kPorta));
}
