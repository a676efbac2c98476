// Helpers of the store-credit form tests: the payment window opened as the
// program opens it, paid by keys.
#ifndef TESTS_OPERATIONS_TELAS_CREDIARIO_H
#define TESTS_OPERATIONS_TELAS_CREDIARIO_H

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>

#include <functional>

#include "controller.crediario.h"
#include "dialogos_roteiro.h"
#include "gui_base.h"
#include "uf_liquidacao.h"

// Cash of that amount typed in the payment frame, then F6.
inline std::function<void(Tf_liquidacao*)> PagarEmDinheiro(const QString& valor) {
  return [valor](Tf_liquidacao* t) {
    auto* formas = Achar<QListWidget>(t, "ListBox1");
    EXPECT_TRUE(formas->hasFocus());
    Tecla(formas, Qt::Key_Return);
    auto* edit = qobject_cast<QLineEdit*>(t->focusWidget());
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    Digitar(edit, valor);
    Tecla(edit, Qt::Key_Return);
    TeclarNoFoco(Qt::Key_F6);
  };
}

// The payment window, when a screen opens it by name: the real form on the
// settlement on show, saved as "liquidacao", paid by pagar (Esc when
// empty); janelas counts the openings.
inline void AbrirLiquidacaoReal(TDialogosRoteiro& dialogos, std::function<void(Tf_liquidacao*)>* pagar,
                                int* janelas) {
  dialogos.AoAbrir("Tf_liquidacao", [pagar, janelas](const TJsonObject&) {
    TLiquidacao* l = LiquidacaoEmExibicao();
    ASSERT_NE(l, nullptr);
    ++*janelas;
    Tf_liquidacao tela(*l);
    AoAbrirModal<QWidget>([pagar](QWidget* m) {
      GuardarImagem(m, "liquidacao");
      if (*pagar)
        (*pagar)(static_cast<Tf_liquidacao*>(m));
      else
        Tecla(m, Qt::Key_Escape);
      // A payment that went wrong leaves the window open: close it, so the
      // test fails instead of waiting on it for ever.
      if (::testing::Test::HasFailure() && m->isVisible()) m->close();
    });
    tela.exec();
  });
}

#endif
