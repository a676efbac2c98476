// A private CUPS scheduler for one test: cupsd in the foreground with its
// own folder, a loopback port and a local socket (point CUPS_SERVER at
// Servidor()), and raw queues whose device is a socket this fixture listens
// on, so what the scheduler delivers can be read back byte for byte.
//
// (A raw job to a file: device is written by no process at all in the
// scheduler of this machine, so the queue's device is a socket instead.)
#ifndef TESTS_SUPPORT_CUPS_LOCAL_H
#define TESTS_SUPPORT_CUPS_LOCAL_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TProcesso;

class TCupsLocal {
 public:
  // Starts the scheduler in a folder of its own (removed at the end);
  // Motivo() says why when it did not start.
  TCupsLocal();
  ~TCupsLocal();

  bool Ok() const { return motivo_.empty(); }
  const std::string& Motivo() const { return motivo_; }
  std::string Servidor() const { return socket_; }

  // A raw queue delivering to this fixture; also the default destination
  // when padrao. False with Motivo() when lpadmin refused it.
  bool CriarFila(const std::string& nome, bool padrao = false);
  // The bytes of the next job delivered (in the order they arrive), or
  // "" when none came in time.
  std::string ProximoTrabalho(std::chrono::milliseconds limite = std::chrono::seconds(20));

 private:
  void Ouvir();

  std::string pasta_, socket_, motivo_;
  int portaIpp_ = 0, portaDispositivo_ = 0, ouvinte_ = -1;
  std::unique_ptr<TProcesso> cupsd_;
  std::thread thread_;
  std::atomic<bool> parar_{false};
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::string> trabalhos_;
};

#endif
