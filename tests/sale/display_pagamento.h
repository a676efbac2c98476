// Whether the payment frame's display shows its whole text: the label lies
// inside its window and the text, in the font it is drawn with, fits the
// room the label has.
#ifndef TESTS_SALE_DISPLAY_PAGAMENTO_H
#define TESTS_SALE_DISPLAY_PAGAMENTO_H

#include <gtest/gtest.h>

#include <QFontMetrics>

#include "frame.pagamento.h"

inline ::testing::AssertionResult DisplayInteiro(QWidget* raiz) {
  auto* d = raiz->findChild<TDisplayPagamento*>(QStringLiteral("pnlDisplay"));
  if (!d) return ::testing::AssertionFailure() << "sem o display";
  QWidget* janela = d->window();
  const QRect area(d->mapTo(janela, QPoint(0, 0)), d->size());
  const int texto = QFontMetrics(d->FonteVisivel()).horizontalAdvance(d->text());
  if (!janela->rect().contains(area))
    return ::testing::AssertionFailure() << "display fora da janela " << janela->width() << " x " << janela->height();
  if (texto > d->contentsRect().width())
    return ::testing::AssertionFailure() << d->text().toStdString() << ": " << texto << " px em "
                                         << d->contentsRect().width();
  return ::testing::AssertionSuccess();
}

#endif
