// A server that accepts connections on a loopback port and never answers:
// every request made to it waits until its own time limit or until it is
// stopped. Connections are held until the object goes.
#ifndef TESTS_SUPPORT_SERVIDOR_MUDO_H
#define TESTS_SUPPORT_SERVIDOR_MUDO_H

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TServidorMudo {
 public:
  TServidorMudo();
  ~TServidorMudo();
  TServidorMudo(const TServidorMudo&) = delete;
  TServidorMudo& operator=(const TServidorMudo&) = delete;

  std::string UrlBase() const;  // "http://127.0.0.1:N"
  int Conexoes() const;         // accepted so far

 private:
  int escuta_ = -1;
  int porta_ = 0;
  std::atomic<bool> parar_{false};
  std::atomic<int> conexoes_{0};
  mutable std::mutex m_;
  std::vector<int> abertas_;
  std::thread fio_;
};

#endif
