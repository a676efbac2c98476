// The session routines that documents/ does for core (sessao.ganchos.h)
// and that need no screen. Called once at start, before the first printout.
#ifndef DOCUMENTS_REGISTRO_DOCUMENTOS_H
#define DOCUMENTS_REGISTRO_DOCUMENTOS_H

void RegistrarRotinasDocumentos();

#endif
