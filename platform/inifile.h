// An INI file (conf.ini and the like): "[section]" headers, "key=value"
// lines, comments starting with ";" or "#". Sections and keys are matched
// without regard to ASCII letter case; values are text, trimmed on reading.
//
// The file is read when the object is made. Every write rewrites the file at
// once (through a temporary file and a rename), keeping every other line as
// it was: sections, keys, their order, comments and blank lines, the line
// ending and a UTF-8 byte-order mark. A missing file is created by the first
// write. The object is not thread-safe; callers that share a file across
// threads serialise their use of it (see TravaConfIni in funcoes.h).
#ifndef PLATFORM_INIFILE_H
#define PLATFORM_INIFILE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TIniFile {
 public:
  explicit TIniFile(std::string caminho);

  const std::string& Caminho() const { return caminho_; }

  std::string ReadString(std::string_view secao, std::string_view chave, std::string_view padrao = "") const;
  // The value read as a whole number; the default when missing or not a number.
  int64_t ReadInteger(std::string_view secao, std::string_view chave, int64_t padrao) const;
  // "1" as the first character is true, any other non-empty value false,
  // missing or empty the default.
  bool ReadBool(std::string_view secao, std::string_view chave, bool padrao) const;
  bool SectionExists(std::string_view secao) const;
  bool ValueExists(std::string_view secao, std::string_view chave) const;

  // Each write adds the section and the key when missing. Line breaks in a
  // value become blanks, so a value can never add lines (a key or section)
  // of its own. False when the file could not be written.
  bool WriteString(std::string_view secao, std::string_view chave, std::string_view valor);
  bool WriteInteger(std::string_view secao, std::string_view chave, int64_t valor);
  bool WriteBool(std::string_view secao, std::string_view chave, bool valor);  // "1" / "0"
  bool DeleteKey(std::string_view secao, std::string_view chave);

  // The reason of the last failed write ("" after a good one).
  const std::string& Erro() const { return erro_; }

 private:
  struct TLinha {
    std::string texto;   // the line as read, without its line ending
    std::string secao;   // the section header's name, for header lines
    std::string chave;   // the key, for key lines
    std::string valor;   // the trimmed value, for key lines
    enum Tipo { Outra, Secao, Chave } tipo = Outra;
  };

  // Index of the header line of the section (-1), and of its key line (-1).
  int AcharSecao(std::string_view secao) const;
  int AcharChave(int secao, std::string_view chave) const;
  bool Gravar();

  std::string caminho_;
  std::vector<TLinha> linhas_;
  std::string quebra_ = "\n";
  bool bom_ = false;
  std::string erro_;
};

#endif
