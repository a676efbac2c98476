/*
 * Drives the screen cursor through dialogos.h, with anterior_ holding the cursor found at
 * construction.
 */
#include "wcursos.h"

#include "dialogos.h"

TWaitCursor::TWaitCursor() : anterior_(CursorAtual()) {}
TWaitCursor::~TWaitCursor() { DefinirCursorTela(anterior_); }
void TWaitCursor::CursorEspera() { DefinirCursorTela(crHourGlass); }
void TWaitCursor::CursorPadrao() { DefinirCursorTela(crDefault); }
void TWaitCursor::DefinirCursor(int cursor) { DefinirCursorTela(cursor); }
