// Digests of a text and bytes written as hex, two digits a byte.
#ifndef PLATFORM_RESUMO_H
#define PLATFORM_RESUMO_H

#include <string>
#include <string_view>

enum class TResumo { MD5, SHA1, SHA256 };

// The bytes in hex, lower case unless asked for upper case.
std::string Hexadecimal(std::string_view bytes, bool maiusculas = false);
// The digest of the data in hex; empty when the digest could not be taken.
std::string ResumoHex(TResumo tipo, std::string_view dados, bool maiusculas = false);

#endif
