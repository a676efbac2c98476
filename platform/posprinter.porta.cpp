/*
 * Turns the configured port text into an open channel and pushes the receipt bytes through it.
 * Abrir picks a socket, CUPS or file port from the text's prefix, and that port's constructor does
 * the opening, so the caller gets either a usable port or an exception. Enviar may then be called
 * repeatedly. Fechar ends the job and reports late errors that a destructor could not raise; after
 * it, Enviar raises. Failures carry the port as it was configured plus a reason.
 */
#include "posprinter.porta.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// The operator reads these; strerror would answer in English.
std::string Motivo(int erro) {
  // Codes that mean the same to the operator share one text; a code not listed falls back to the
  // system's own wording.
  switch (erro) {
    case ENOENT: return "arquivo ou dispositivo não encontrado";
    case EACCES:
    case EPERM: return "permissão negada";
    case EBUSY: return "dispositivo ocupado";
    case ENODEV:
    case ENXIO: return "dispositivo não conectado";
    case EISDIR: return "o caminho é uma pasta";
    case ENOSPC: return "sem espaço em disco";
    case EIO: return "erro de entrada e saída no dispositivo";
    case ECONNREFUSED: return "conexão recusada";
    case ETIMEDOUT: return "tempo esgotado";
    case ENETUNREACH:
    case EHOSTUNREACH: return "endereço inalcançável";
    case EPIPE:
    case ECONNRESET: return "conexão encerrada pela impressora";
    default: return std::strerror(erro);
  }
}

std::string ErroAbrir(const std::string& porta, const std::string& motivo) {
  return "Não foi possível abrir a porta da impressora: " + porta + " (" + motivo + ")";
}

std::string ErroEnviar(const std::string& porta, const std::string& motivo) {
  return "Não foi possível enviar os dados para a impressora: " + porta + " (" + motivo + ")";
}

using Cronometro = std::chrono::steady_clock;

int MsRestantes(Cronometro::time_point limite) {
  // Never negative, because poll takes a negative timeout as "wait for ever". A limit 250 ms ahead
  // gives 250, one already 3 ms past gives 0, and poll then just looks and returns.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Cronometro::now()).count();
  return ms > 0 ? static_cast<int>(ms) : 0;
}

// A port over a descriptor: a device, a file or a socket.
class TPortaDescritor : public TPortaImpressora {
 public:
  // Covers a port dropped without Fechar: the descriptor is released, but a close error goes
  // unreported since a destructor must not raise.
  ~TPortaDescritor() override {
    if (fd_ >= 0) ::close(fd_);
  }
  // Writes everything, waiting at most the time limit each time the other
  // side takes nothing (devices and sockets are non-blocking).
  void Enviar(std::string_view dados) override {
    if (fd_ < 0) throw EPosPrinter(ErroEnviar(nome_, "porta fechada"));
    size_t enviado = 0;
    while (enviado < dados.size()) {
      // A printer that hung up would make a plain write on the socket raise SIGPIPE and end the
      // program. MSG_NOSIGNAL turns that into EPIPE, which Motivo can explain.
      ssize_t n = socket_ ? ::send(fd_, dados.data() + enviado, dados.size() - enviado, MSG_NOSIGNAL)
                          : ::write(fd_, dados.data() + enviado, dados.size() - enviado);
      if (n > 0) {
        // A partial write is normal here: if 4096 of 10000 bytes are taken, the next turn starts
        // at offset 4096 with 5904 left.
        enviado += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd p{fd_, POLLOUT, 0};
        // The limit starts afresh at each wait, so a slow printer that keeps taking bytes is not
        // cut off. After the wait the write is tried again, and if the port broke meanwhile that
        // attempt brings the real error.
        int r = ::poll(&p, 1, tempoLimiteMs_);
        if (r == 0) throw EPosPrinter(ErroEnviar(nome_, "tempo esgotado; verifique se a impressora está ligada"));
        if (r < 0 && errno != EINTR) throw EPosPrinter(ErroEnviar(nome_, Motivo(errno)));
        continue;
      }
      // A result of 0 sets no errno, so it gets its own text; retrying it could loop without end.
      throw EPosPrinter(ErroEnviar(nome_, n < 0 ? Motivo(errno) : "a porta não aceitou os dados"));
    }
  }
  void Fechar() override {
    if (fd_ < 0) return;
    // Tells the printer that no more bytes will come, while what is already queued is still
    // delivered.
    if (socket_) ::shutdown(fd_, SHUT_WR);
    int r = ::close(fd_);
    // Cleared before the error check, so that neither a second Fechar nor the destructor closes a
    // number the system may have given to another file. On Linux the descriptor is gone even when
    // close reports EINTR, hence that code is not a failure.
    fd_ = -1;
    if (r != 0 && errno != EINTR) throw EPosPrinter(ErroEnviar(nome_, Motivo(errno)));
  }

 protected:
  TPortaDescritor(std::string nome, int tempoLimiteMs, bool socket)
      : nome_(std::move(nome)), tempoLimiteMs_(tempoLimiteMs), socket_(socket) {}

  std::string nome_;
  int tempoLimiteMs_;
  // Chooses send over write in Enviar and the shutdown in Fechar.
  bool socket_;
  // Negative means not open; the derived constructors fill it in, and from then on this class owns
  // it.
  int fd_ = -1;
};

// A device or a file.
class TPortaArquivo : public TPortaDescritor {
 public:
  TPortaArquivo(std::string nome, const std::string& caminho, int tempoLimiteMs)
      : TPortaDescritor(std::move(nome), tempoLimiteMs, false) {
    // A device is never created: a missing /dev/usb/lp0 is an unplugged
    // printer, not a file to make.
    const bool dispositivo = caminho.rfind("/dev/", 0) == 0;
    // O_NOCTTY keeps a serial port from becoming the program's controlling terminal. O_NONBLOCK,
    // added for devices below, is what makes Enviar see EAGAIN and wait in poll under the time
    // limit.
    int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_APPEND;
    if (dispositivo)
      flags |= O_NONBLOCK;
    else
      flags |= O_CREAT;
    fd_ = ::open(caminho.c_str(), flags, 0644);
    if (fd_ < 0) throw EPosPrinter(ErroAbrir(nome_, Motivo(errno)));
  }
};

// Tries the host's addresses in the order the resolver gives them and keeps the first that
// connects.
class TPortaTCP : public TPortaDescritor {
 public:
  TPortaTCP(std::string nome, const std::string& host, const std::string& servico, int tempoLimiteMs)
      : TPortaDescritor(std::move(nome), tempoLimiteMs, true) {
    addrinfo dicas{};
    dicas.ai_family = AF_UNSPEC;
    dicas.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    int r = ::getaddrinfo(host.c_str(), servico.c_str(), &dicas, &lista);
    if (r != 0) throw EPosPrinter(ErroAbrir(nome_, "endereço não encontrado: " + host));
    // One deadline shared by the whole list: with 3000 ms and a first address that uses up 2000,
    // the next has 1000 left.
    const auto limite = Cronometro::now() + std::chrono::milliseconds(tempoLimiteMs_);
    int ultimoErro = ETIMEDOUT;
    for (addrinfo* a = lista; a && fd_ < 0; a = a->ai_next) {
      // Non-blocking from birth, so connect returns at once with EINPROGRESS and Conectar can
      // bound the wait.
      int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) {
        ultimoErro = errno;
        continue;
      }
      if (Conectar(fd, a, limite, ultimoErro))
        fd_ = fd;
      else
        ::close(fd);
    }
    ::freeaddrinfo(lista);
    if (fd_ < 0) throw EPosPrinter(ErroAbrir(nome_, Motivo(ultimoErro)));
  }

 private:
  // Leaves fd open on failure, for the caller to close, and writes erro only then.
  static bool Conectar(int fd, const addrinfo* a, Cronometro::time_point limite, int& erro) {
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) return true;
    if (errno != EINPROGRESS) {
      erro = errno;
      return false;
    }
    for (;;) {
      pollfd p{fd, POLLOUT, 0};
      int r = ::poll(&p, 1, MsRestantes(limite));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) {
        erro = r == 0 ? ETIMEDOUT : errno;
        return false;
      }
      // The socket turns writable when the attempt ends, whether it worked or not; SO_ERROR tells
      // which.
      int soErro = 0;
      socklen_t tam = sizeof soErro;
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soErro, &tam);
      if (soErro != 0) {
        erro = soErro;
        return false;
      }
      return true;
    }
  }
};

// A raw job on a CUPS queue: created when the port opens, its document
// streamed by Enviar and handed to the spooler by Fechar.
class TPortaCups : public TPortaImpressora {
 public:
  TPortaCups(std::string nome, std::string fila, int tempoLimiteMs, const std::string& titulo)
      : nome_(std::move(nome)), fila_(std::move(fila)) {
    if (fila_.empty()) throw EPosPrinter(ErroAbrir(nome_, "fila de impressão não informada"));
    // Read as unsigned so that accented UTF-8 bytes pass: as signed chars they would be negative
    // and fall under the test for control characters and space.
    for (unsigned char c : fila_)
      if (c <= ' ' || c == '/' || c == '#' || c == '?' || c == '\\' || c == 127)
        throw EPosPrinter(ErroAbrir(nome_, "nome de fila de impressão inválido"));
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, tempoLimiteMs, nullptr);
    if (!http_) throw EPosPrinter(ErroAbrir(nome_, "o serviço de impressão (CUPS) não respondeu"));
    // CUPS counts this one in seconds: 2500 ms becomes 2.5.
    httpSetTimeout(http_, tempoLimiteMs / 1000.0, nullptr, nullptr);
    job_ = cupsCreateJob(http_, fila_.c_str(), titulo.c_str(), 0, nullptr);
    if (job_ == 0) {
      // Copied before the clean-up, whose own CUPS calls may replace the last error. The clean-up
      // is done by hand because a constructor that throws never reaches its destructor.
      std::string motivo = cupsLastErrorString();
      Liberar();
      throw EPosPrinter(ErroAbrir(nome_, motivo));
    }
    // The final 1 marks this as the job's last document, so the spooler need not wait for another.
    if (cupsStartDocument(http_, fila_.c_str(), job_, titulo.c_str(), CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
      std::string motivo = cupsLastErrorString();
      Cancelar();
      throw EPosPrinter(ErroAbrir(nome_, motivo));
    }
  }
  ~TPortaCups() override { Cancelar(); }
  void Enviar(std::string_view dados) override {
    if (!http_) throw EPosPrinter(ErroEnviar(nome_, "porta fechada"));
    if (cupsWriteRequestData(http_, dados.data(), dados.size()) != HTTP_STATUS_CONTINUE) {
      std::string motivo = cupsLastErrorString();
      Cancelar();
      throw EPosPrinter(ErroEnviar(nome_, motivo));
    }
  }
  void Fechar() override {
    if (!http_) return;
    ipp_status_t r = cupsFinishDocument(http_, fila_.c_str());
    std::string motivo = cupsLastErrorString();
    // Zeroed whatever the result, so the destructor does not cancel a job already handed over.
    job_ = 0;
    Liberar();
    // IPP keeps its success codes below 0x100: 0x0001 (attributes ignored) passes, 0x0406 (not
    // found) raises.
    if (static_cast<int>(r) >= 0x100) throw EPosPrinter(ErroEnviar(nome_, motivo));
  }

 private:
  // A job left half-sent (an error, or the printer freed without Fechar)
  // is cancelled rather than printed cut short.
  void Cancelar() {
    // The zeroed job_ and null http_ make a repeated call harmless, as when the destructor runs
    // after a failed Enviar.
    if (http_ && job_ != 0) cupsCancelJob2(http_, fila_.c_str(), job_, 0);
    job_ = 0;
    Liberar();
  }
  void Liberar() {
    if (http_) httpClose(http_);
    http_ = nullptr;
  }

  std::string nome_;
  std::string fila_;
  http_t* http_ = nullptr;
  int job_ = 0;
};

bool ComecaSemCaixa(const std::string& s, const char* prefixo) { return strncasecmp(s.c_str(), prefixo, std::strlen(prefixo)) == 0; }

// "LPTn" / "COMn" (n from 1) as their Linux devices; empty when not one.
std::string DispositivoDoNomeWindows(const std::string& porta) {
  const char* prefixos[] = {"LPT", "COM"};
  const char* devices[] = {"/dev/lp", "/dev/ttyS"};
  for (int k = 0; k < 2; ++k) {
    const size_t n = std::strlen(prefixos[k]);
    // One or two digits at most, which also keeps stoi within range. "LPT1" gives /dev/lp0 and
    // "com12" gives /dev/ttyS11; "COM100" does not match, and Abrir then takes it as a path.
    if (porta.size() <= n || porta.size() > n + 2 || !ComecaSemCaixa(porta, prefixos[k])) continue;
    std::string numero = porta.substr(n);
    if (numero.find_first_not_of("0123456789") != std::string::npos) continue;
    int i = std::stoi(numero);
    if (i >= 1) return devices[k] + std::to_string(i - 1);
  }
  return "";
}

}  // namespace

std::unique_ptr<TPortaImpressora> TPortaImpressora::Abrir(const std::string& porta, int tempoLimiteMs,
                                                          const std::string& titulo) {
  // Zero or less would reach poll as no wait or an endless one.
  if (tempoLimiteMs <= 0) tempoLimiteMs = 1;
  if (porta.empty()) throw EPosPrinter(ErroAbrir(porta, "porta não informada"));

  if (ComecaSemCaixa(porta, "TCP:")) {
    std::string resto = porta.substr(4);
    std::string host = resto, servico = "9100";
    if (!resto.empty() && resto[0] == '[') {
      size_t fim = resto.find(']');
      if (fim == std::string::npos) throw EPosPrinter(ErroAbrir(porta, "endereço inválido"));
      // For "[::1]:9100" the bracket closes at 4, so the host is "::1" and the service starts at
      // 6. The brackets are needed because an IPv6 address has colons of its own.
      host = resto.substr(1, fim - 1);
      if (fim + 1 < resto.size()) {
        if (resto[fim + 1] != ':') throw EPosPrinter(ErroAbrir(porta, "endereço inválido"));
        servico = resto.substr(fim + 2);
      }
    } else if (size_t p = resto.rfind(':'); p != std::string::npos) {
      // Split at the last colon; without one the whole text is the host and 9100 stands.
      // "TCP:host:" leaves an empty service, refused below.
      host = resto.substr(0, p);
      servico = resto.substr(p + 1);
    }
    if (host.empty() || servico.empty() || servico.find_first_not_of("0123456789") != std::string::npos)
      throw EPosPrinter(ErroAbrir(porta, "endereço inválido"));
    return std::make_unique<TPortaTCP>(porta, host, servico, tempoLimiteMs);
  }
  if (ComecaSemCaixa(porta, "RAW:")) return std::make_unique<TPortaCups>(porta, porta.substr(4), tempoLimiteMs, titulo);
  if (porta.rfind("\\\\", 0) == 0) {
    // The search starts after the two leading bars: in "\\servidor\fila" it stops at 10 and the
    // queue is "fila". The server name is not used to connect. With no second bar the queue is
    // empty and TPortaCups refuses it.
    size_t barra = porta.find('\\', 2);
    std::string fila = barra == std::string::npos ? "" : porta.substr(barra + 1);
    return std::make_unique<TPortaCups>(porta, fila, tempoLimiteMs, titulo);
  }
  std::string caminho = DispositivoDoNomeWindows(porta);
  // The configured text goes along as the name, so messages say "LPT1" and not the device it
  // stands for.
  return std::make_unique<TPortaArquivo>(porta, caminho.empty() ? porta : caminho, tempoLimiteMs);
}
