// Files written so that nobody but the program's user can read them, and
// so that a link planted in the folder is never followed.
#ifndef PLATFORM_ARQUIVOPRIVADO_H
#define PLATFORM_ARQUIVOPRIVADO_H

#include <string>
#include <string_view>
#include <sys/types.h>

// Writes the content to a new temporary file beside caminho (mkstemp) with
// the given mode, flushes it to disk and renames it into place: a reader
// sees the old file or the new one, never half of it, and a link at
// caminho is replaced, not followed. False, with the reason, on failure
// (nothing changes then).
bool GravarArquivoAtomico(const std::string& caminho, std::string_view conteudo, mode_t modo = 0600,
                          std::string* erro = nullptr);

// Appends to the file, created owner-only when missing; a link is never
// followed and an existing file is made owner-only. False on failure.
bool AcrescentarArquivoPrivado(const std::string& caminho, std::string_view texto);

// Makes an existing file owner-only (read and write); a missing file or a
// link is left alone.
void TornarPrivado(const std::string& caminho);

#endif
