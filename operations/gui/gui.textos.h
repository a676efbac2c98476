// Small conversions the list and return screens share when they show the
// server's records: a text for a widget, a record's value as text, and a
// server instant as the local "dd/mm/yyyy hh:mm".
#ifndef OPERATIONS_GUI_TEXTOS_H
#define OPERATIONS_GUI_TEXTOS_H

#include <QString>
#include <string>

#include "jsonpack.h"

QString Q(const std::string& s);
// The value as text; "" for null, an object or an array.
std::string TextoDe(TJsonObject o, const char* chave);
// An ISO-8601 instant of the server in local time; the text itself when it
// does not read.
QString DataHoraLocal(const std::string& iso);

#endif
