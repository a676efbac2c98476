// Reading zip archives (libzip). Not named zip.h: that is libzip's own header.
#ifndef PLATFORM_ARQUIVOZIP_H
#define PLATFORM_ARQUIVOZIP_H

#include <string>

// Extracts every entry of the archive into the folder (created when
// missing), replacing files of the same name. Every entry name is checked
// before anything is written: an absolute path, a drive letter or a ".."
// component (with "/" or "\" as separator) refuses the whole archive. False,
// with the reason in erro, when the archive cannot be read, is refused, or an
// entry cannot be written.
bool ExtrairZip(const std::string& arquivo, const std::string& pasta, std::string* erro = nullptr);

#endif
