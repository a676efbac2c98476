// The company logo of the page reports, from the file TSessao.GetLogoEmpresa
// names; a null image when there is none or it cannot be read.
#ifndef DOCUMENTS_GUI_GUI_LOGO_EMPRESA_H
#define DOCUMENTS_GUI_GUI_LOGO_EMPRESA_H

#include <QImage>

QImage CarregarLogoEmpresa();

#endif
