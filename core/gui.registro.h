// The screens that the logic opens by class name through
// dialogos().AbrirModal(...). Called once at start-up.
#ifndef CORE_GUI_REGISTRO_H
#define CORE_GUI_REGISTRO_H

void RegistrarFormularios();

#endif
