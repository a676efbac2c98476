/*
 * Passes each GET, POST, PUT or DELETE to the test's handler on a background thread and counts it.
 * The constructor returns once the server is running, and the destructor stops it before joining
 * the thread. The static helpers fill a reply with an endless or a gzip body.
 */
#include "servidor_hostil.h"

#include <httplib.h>
#include <zlib.h>

#include <chrono>
#include <stdexcept>

namespace {
// A type the server library never compresses on its own, so the bytes on
// the wire are the ones the test wrote.
const char* const kSemCompressao = "application/octet-stream";
}  // namespace

TServidorHostil::TServidorHostil(TTratador tratar) : http_(std::make_unique<httplib::Server>()) {
  // Runs on the server's worker threads, so the counter is atomic and tratar must bear concurrent
  // calls.
  auto t = [this, tratar](const httplib::Request& req, httplib::Response& res) {
    ++requisicoes_;
    tratar(req, res);
  };
  http_->Get(".*", t);
  http_->Post(".*", t);
  http_->Put(".*", t);
  http_->Delete(".*", t);
  // Binding before the thread starts makes the port known to Url as soon as the constructor ends.
  porta_ = http_->bind_to_any_port("127.0.0.1");
  if (porta_ <= 0) throw std::runtime_error("servidor hostil: nenhuma porta livre");
  thread_ = std::make_unique<std::thread>([this] { http_->listen_after_bind(); });
  while (!http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TServidorHostil::~TServidorHostil() {
  http_->stop();
  if (thread_ && thread_->joinable()) thread_->join();
}

std::string TServidorHostil::Url() const { return "http://127.0.0.1:" + std::to_string(porta_); }

void TServidorHostil::SemFim(httplib::Response& res, std::shared_ptr<std::atomic<int64_t>> enviados) {
  res.set_chunked_content_provider(kSemCompressao, [enviados](size_t, httplib::DataSink& sink) {
    static const std::string bloco = "{\"a\":" + std::string(64 * 1024, '1');
    // A failed write means the client is gone; returning false ends the stream. Each block that
    // passes adds 65541 bytes: 5 of prefix and 65536 digits.
    if (!sink.write(bloco.data(), bloco.size())) return false;
    if (enviados) *enviados += static_cast<int64_t>(bloco.size());
    return true;
  });
}

void TServidorHostil::Gzip(httplib::Response& res, const std::string& corpo, bool comCabecalho) {
  if (comCabecalho) res.set_header("Content-Encoding", "gzip");
  res.set_content(CompactarGzip(corpo), kSemCompressao);
}

std::string CompactarGzip(const std::string& texto) {
  z_stream z{};
  // Adding 16 to the window bits selects the gzip wrapper instead of zlib's.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  // Room for the worst case, so one deflate call with Z_FINISH completes; the string is then cut
  // to total_out.
  std::string saida(deflateBound(&z, texto.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(texto.data()));
  z.avail_in = static_cast<uInt>(texto.size());
  z.next_out = reinterpret_cast<Bytef*>(saida.data());
  z.avail_out = static_cast<uInt>(saida.size());
  deflate(&z, Z_FINISH);
  saida.resize(z.total_out);
  deflateEnd(&z);
  return saida;
}
