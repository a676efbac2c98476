// Reading zip archives (libzip). Not named zip.h: that is libzip's own header.
#ifndef PLATFORM_ARQUIVOZIP_H
#define PLATFORM_ARQUIVOZIP_H

#include <cstdint>
#include <functional>
#include <string>

// The entry's path inside the destination folder as extraction writes it:
// "\" read as "/", empty and "." components dropped ("a/b", never "./a//b").
// False when it would leave the folder: an absolute path, a drive letter or
// a ".." component. An entry that names only folders gives "".
bool NormalizarEntradaZip(const std::string& nome, std::string& relativo);

struct TFiltroZip {
  // Given each file entry's normalised path (see NormalizarEntradaZip);
  // true refuses the whole archive.
  std::function<bool(const std::string& relativo)> recusar;
  // Most bytes the entries may unpack to, all together.
  uint64_t limiteBytes = UINT64_MAX;
};

// Extracts every entry of the archive into the folder (created when
// missing), replacing files of the same name. Every entry is checked before
// anything is written: one that would leave the folder, or that the filter
// refuses, refuses the whole archive. Each file is written to a new
// temporary file beside it and then renamed into place, so a symbolic link
// planted where a file goes is replaced, never followed; a folder on the way
// that is a symbolic link refuses the entry. Unpacking past the filter's size
// cap stops and fails. False, with the reason in erro, when the archive
// cannot be read, is refused, or an entry cannot be written.
bool ExtrairZip(const std::string& arquivo, const std::string& pasta, std::string* erro = nullptr,
                const TFiltroZip& filtro = {});

#endif
