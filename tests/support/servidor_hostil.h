// A bare HTTP server on a loopback port whose every reply the test writes:
// a server that lies, floods or sends bombs, for the terminal's defences.
#ifndef TESTS_SUPPORT_SERVIDOR_HOSTIL_H
#define TESTS_SUPPORT_SERVIDOR_HOSTIL_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
struct Request;
struct Response;
class Server;
}  // namespace httplib

class TServidorHostil {
 public:
  using TTratador = std::function<void(const httplib::Request&, httplib::Response&)>;

  // Every method and path goes to tratar; starts listening at once.
  explicit TServidorHostil(TTratador tratar);
  ~TServidorHostil();
  TServidorHostil(const TServidorHostil&) = delete;
  TServidorHostil& operator=(const TServidorHostil&) = delete;

  std::string Url() const;  // "http://127.0.0.1:N"
  int Requisicoes() const { return requisicoes_.load(); }

  // Reply helpers.
  // A chunked body that never ends (the same block again and again), until
  // the client hangs up; counts the bytes it managed to send.
  static void SemFim(httplib::Response& res, std::shared_ptr<std::atomic<int64_t>> enviados = nullptr);
  // The body gzip-compressed, with or without the Content-Encoding header.
  static void Gzip(httplib::Response& res, const std::string& corpo, bool comCabecalho = true);

 private:
  std::unique_ptr<httplib::Server> http_;
  std::unique_ptr<std::thread> thread_;
  std::atomic<int> requisicoes_{0};
  int porta_ = 0;
};

// gzip of the text, at the best compression.
std::string CompactarGzip(const std::string& texto);

#endif
