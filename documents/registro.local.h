// One row of the local database as a JSON object, for the printouts that
// complete their record from the local tables.
#ifndef DOCUMENTS_REGISTRO_LOCAL_H
#define DOCUMENTS_REGISTRO_LOCAL_H

#include <string>

#include "jsonpack.h"

// The first row of the select, its parameter ":id" bound as text (a column
// of numbers compares it as the number it holds); {} when there is none.
// Raises ESQL when the statement fails.
TJsonObject LerRegistroLocal(const std::string& sql, const std::string& id);

#endif
