/*
 * Accepts connections on one thread and keeps their sockets open without reading or writing. That
 * thread fills abertas_ until parar_ is set; the destructor joins it before closing anything.
 */
#include "servidor_mudo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

TServidorMudo::TServidorMudo() {
  escuta_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (escuta_ < 0) throw std::runtime_error("socket");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free one, which getsockname then reads back.
  a.sin_port = 0;
  if (::bind(escuta_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(escuta_, 64) != 0)
    throw std::runtime_error("bind/listen");
  socklen_t n = sizeof a;
  ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&a), &n);
  porta_ = ntohs(a.sin_port);
  fio_ = std::thread([this] {
    while (!parar_) {
      pollfd p{escuta_, POLLIN, 0};
      // The 50 ms limit lets the loop notice parar_ even when nobody connects.
      if (::poll(&p, 1, 50) <= 0) continue;
      int c = ::accept(escuta_, nullptr, nullptr);
      if (c < 0) continue;
      std::lock_guard l(m_);
      abertas_.push_back(c);  // read nothing, answer nothing
      ++conexoes_;
    }
  });
}

TServidorMudo::~TServidorMudo() {
  parar_ = true;
  if (fio_.joinable()) fio_.join();
  // No lock needed: the thread that adds to the list has ended.
  for (int c : abertas_) ::close(c);
  ::close(escuta_);
}

std::string TServidorMudo::UrlBase() const { return "http://127.0.0.1:" + std::to_string(porta_); }

int TServidorMudo::Conexoes() const { return conexoes_.load(); }
