// Showing a form offscreen as the operator would have it (active, so that
// its shortcuts work) and saving its picture for a look.
#ifndef TESTS_SALE_TELAS_PRODUTOS_H
#define TESTS_SALE_TELAS_PRODUTOS_H

#include <QWidget>

#include "gui_base.h"

inline void Mostrar(QWidget& w) { (void)Mostrar(&w); }

// With PDV_IMAGENS_GUI set to a folder the form is saved there as a PNG.
inline void Imagem(QWidget& w, const char* nome) {
  QString pasta = qEnvironmentVariable("PDV_IMAGENS_GUI");
  if (!pasta.isEmpty()) SalvarImagem(&w, pasta + "/" + nome);
}

#endif
