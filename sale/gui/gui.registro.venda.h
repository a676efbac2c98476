// The sale's screens that other rooms open by name. Called once at start-up.
#ifndef SALE_GUI_GUI_REGISTRO_VENDA_H
#define SALE_GUI_GUI_REGISTRO_VENDA_H

void RegistrarFormulariosVenda();

#endif
