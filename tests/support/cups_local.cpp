#include "cups_local.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "processo.h"

namespace {

// A loopback listening socket on a free port; -1 when it could not be made.
int Ouvinte(int& porta) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 8) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
    close(s);
    return -1;
  }
  porta = ntohs(a.sin_port);
  return s;
}

int PortaLivre() {
  int porta = 0;
  int s = Ouvinte(porta);
  if (s >= 0) close(s);
  return porta;
}

// Runs the program to its end; true when it ended with 0.
bool Rodar(const std::string& programa, std::vector<std::string> argumentos, const std::string& pasta) {
  TProcesso p(programa, std::move(argumentos), pasta);
  std::optional<int> codigo = p.Esperar(std::chrono::seconds(20));
  return codigo && *codigo == 0;
}

}  // namespace

TCupsLocal::TCupsLocal() {
  namespace fs = std::filesystem;
  // Its own folder, which the scheduler's backends (run as another user) can walk.
  std::string modelo = (fs::temp_directory_path() / "pdv-cups-XXXXXX").string();
  if (!mkdtemp(modelo.data())) {
    motivo_ = "sem pasta temporária para o agendador";
    return;
  }
  pasta_ = modelo;
  chmod(pasta_.c_str(), 0755);
  const std::string cupsd = "/usr/sbin/cupsd";
  if (!fs::exists(cupsd) || !fs::exists("/usr/sbin/lpadmin")) {
    motivo_ = "cupsd ou lpadmin não instalado (pacote cups)";
    return;
  }
  for (const char* sub : {"", "/spool", "/tmp", "/cache", "/state", "/log"}) fs::create_directories(pasta_ + sub);
  chmod((pasta_ + "/tmp").c_str(), 0777);
  socket_ = pasta_ + "/cups.sock";
  portaIpp_ = PortaLivre();
  std::ofstream(pasta_ + "/cupsd.conf") << "Listen 127.0.0.1:" << portaIpp_ << "\nListen " << socket_
                                        << "\nLogLevel warn\nWebInterface No\nBrowsing Off\nDefaultAuthType None\n"
                                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                           "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
                                           "  </Limit>\n</Policy>\n";
  std::ofstream(pasta_ + "/cups-files.conf")
      << "FileDevice Yes\nServerRoot " << pasta_ << "\nRequestRoot " << pasta_ << "/spool\nTempDir " << pasta_
      << "/tmp\nCacheDir " << pasta_ << "/cache\nStateDir " << pasta_ << "/state\nErrorLog " << pasta_
      << "/log/error_log\nAccessLog " << pasta_ << "/log/access_log\nPageLog " << pasta_ << "/log/page_log\n";
  cupsd_ = std::make_unique<TProcesso>(
      cupsd, std::vector<std::string>{"-f", "-c", pasta_ + "/cupsd.conf", "-s", pasta_ + "/cups-files.conf"}, pasta_);
  bool pronto = EsperarAte([&] { return fs::exists(socket_) || !cupsd_->Rodando(); }, std::chrono::seconds(10)) &&
                cupsd_->Rodando();
  if (!pronto) {
    motivo_ = "o cupsd não iniciou (veja " + pasta_ + "/log/error_log)";
    return;
  }
  ouvinte_ = Ouvinte(portaDispositivo_);
  if (ouvinte_ < 0) {
    motivo_ = "sem porta local para o dispositivo da fila";
    return;
  }
  thread_ = std::thread([this] { Ouvir(); });
}

TCupsLocal::~TCupsLocal() {
  parar_ = true;
  if (thread_.joinable()) thread_.join();
  if (ouvinte_ >= 0) close(ouvinte_);
  if (cupsd_) {
    cupsd_->Matar(SIGTERM);
    cupsd_->Esperar(std::chrono::seconds(5));
  }
  std::error_code ec;
  if (!pasta_.empty() && !std::getenv("PDV_MANTER_PASTA")) std::filesystem::remove_all(pasta_, ec);
}

bool TCupsLocal::CriarFila(const std::string& nome, bool padrao) {
  std::vector<std::string> argumentos = {"-h", socket_, "-p", nome, "-E", "-v",
                                         "socket://127.0.0.1:" + std::to_string(portaDispositivo_)};
  if (!Rodar("/usr/sbin/lpadmin", argumentos, pasta_) ||
      (padrao && !Rodar("/usr/sbin/lpadmin", {"-h", socket_, "-d", nome}, pasta_))) {
    motivo_ = "o lpadmin não criou a fila " + nome;
    return false;
  }
  return true;
}

// Each connection the scheduler's socket backend makes is one job.
void TCupsLocal::Ouvir() {
  while (!parar_) {
    pollfd p{ouvinte_, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    int c = accept(ouvinte_, nullptr, nullptr);
    if (c < 0) continue;
    std::string dados;
    char buffer[8192];
    for (;;) {
      pollfd q{c, POLLIN, 0};
      if (poll(&q, 1, 200) == 0) {
        if (parar_) break;
        continue;
      }
      ssize_t n = read(c, buffer, sizeof buffer);
      if (n <= 0) break;
      dados.append(buffer, static_cast<size_t>(n));
    }
    close(c);
    std::lock_guard l(m_);
    trabalhos_.push_back(std::move(dados));
    cv_.notify_all();
  }
}

std::string TCupsLocal::ProximoTrabalho(std::chrono::milliseconds limite) {
  std::unique_lock l(m_);
  if (!cv_.wait_for(l, limite, [&] { return !trabalhos_.empty(); })) return "";
  std::string t = std::move(trabalhos_.front());
  trabalhos_.erase(trabalhos_.begin());
  return t;
}
