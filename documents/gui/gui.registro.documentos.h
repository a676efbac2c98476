// The screens of documents/ that other rooms open by name, and the session
// hooks that need a screen (the page reports). Called once at start.
#ifndef DOCUMENTS_GUI_GUI_REGISTRO_DOCUMENTOS_H
#define DOCUMENTS_GUI_GUI_REGISTRO_DOCUMENTOS_H

void RegistrarFormulariosDocumentos();

#endif
