/*
 * Unreadable input stays visible as received; in the date mask "nn" stands for minutes, because
 * "mm" is the month.
 */
#include "gui.textos.h"

#include "formatacao.h"
#include "funcoes.h"

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string TextoDe(TJsonObject o, const char* chave) {
  TJsonValor v = o.Ler(chave);
  return v.IsNull() || v.IsObject() || v.IsArray() ? "" : v.AsString();
}

QString DataHoraLocal(const std::string& iso) {
  TDateTime utc;
  if (!TryISO8601ParaData(iso, utc)) return Q(iso);
  return Q(FormatDateTime("dd/mm/yyyy hh:nn", ConverterUTCParaLocal(utc)));
}
