#include "gui.registro.h"

#include "dialogos.qt.h"

// Each screen that logic opens by name adds one line here.
void RegistrarFormularios() {}
