// The screens that the logic opens by class name through
// dialogos().AbrirModal(...). Each room registers its own screens from its
// gui/ folder (RegistrarFormulariosCore here, RegistrarFormulariosVenda,
// RegistrarFormulariosDocumentos, RegistrarFormulariosOperacoes); the
// program and the form tests call all four once at start-up.
#ifndef CORE_GUI_REGISTRO_H
#define CORE_GUI_REGISTRO_H

void RegistrarFormulariosCore();

#endif
