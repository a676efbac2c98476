// One stand-in back end with its tax authority for a whole test suite: the
// server starts before the suite's first test and stops after its last;
// lote numbers the batches the suite sends.
#ifndef TESTS_SUPPORT_SEFAZ_SUITE_H
#define TESTS_SUPPORT_SEFAZ_SUITE_H

#include <gtest/gtest.h>

#include <memory>

#include "devserver.h"

template <class Base = ::testing::Test, bool kControle = true>
class TSuiteComSefaz : public Base {
 protected:
  static inline std::unique_ptr<devserver::TServidor> servidor;
  static inline devserver::TSefaz* sefaz = nullptr;
  static inline int lote = 0;

  static void SetUpTestSuite() {
    devserver::TOpcoes o;
    o.controle = kControle;
    o.sefaz = true;
    servidor = std::make_unique<devserver::TServidor>(o);
    servidor->Iniciar();
    sefaz = servidor->Sefaz();
  }
  static void TearDownTestSuite() {
    servidor.reset();
    sefaz = nullptr;
  }
};

#endif
