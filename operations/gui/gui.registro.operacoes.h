// The till screens that other rooms open by name. Called once at start-up.
#ifndef OPERATIONS_GUI_GUI_REGISTRO_OPERACOES_H
#define OPERATIONS_GUI_GUI_REGISTRO_OPERACOES_H

void RegistrarFormulariosOperacoes();

#endif
