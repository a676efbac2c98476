/*
 * Keeps an INI file in memory as a list of lines, each with its raw text and, for headers and
 * keys, the parsed parts. The constructor fills the list once; lookups then go through AcharSecao
 * and AcharChave, which give positions in it. Writes change the list and then call Gravar, which
 * joins the raw texts back into the whole file. The parsed fields and texto of a line must
 * therefore change together, since reads use the fields and saving uses texto.
 */
#include "inifile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "arquivoprivado.h"
#include "formatacao.h"

namespace {

// Characters that would let a name or a value break the line structure.
std::string Limpo(std::string_view s) {
  // Line breaks turn into blanks before the trim, so one at either end disappears and one in the
  // middle stays as a blank. Trimming here keeps the value in memory equal to what reading the
  // saved line would give.
  std::string r(s);
  for (char& c : r)
    if (c == '\r' || c == '\n') c = ' ';
  return Trim(r);
}

}  // namespace

TIniFile::TIniFile(std::string caminho) : caminho_(std::move(caminho)) {
  // Binary mode hands over "\r" and "\n" unchanged, which the detection of the line ending below
  // depends on.
  std::ifstream f(caminho_, std::ios::binary);
  if (!f) return;
  std::stringstream ss;
  ss << f.rdbuf();
  std::string tudo = ss.str();
  // The mark comes off before the split; otherwise a header on the first line would not start with
  // "[" and its section would not be found.
  if (tudo.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    bom_ = true;
    tudo.erase(0, 3);
  }
  // The first line break decides the ending for the whole file; without one, quebra_ stays "\n".
  size_t primeira = tudo.find('\n');
  if (primeira != std::string::npos && primeira > 0 && tudo[primeira - 1] == '\r') quebra_ = "\r\n";

  size_t i = 0;
  while (i < tudo.size()) {
    size_t f2 = tudo.find('\n', i);
    if (f2 == std::string::npos) f2 = tudo.size();
    std::string texto = tudo.substr(i, f2 - i);
    if (!texto.empty() && texto.back() == '\r') texto.pop_back();
    // A final newline adds no extra blank line: for "a=1\n" f2 is 3, i becomes 4 and the loop ends
    // with one line.
    i = f2 + 1;

    TLinha l;
    l.texto = texto;
    std::string t = Trim(texto);
    if (t.empty() || t[0] == ';' || t[0] == '#') {
      // comment or blank
    } else if (t[0] == '[') {
      size_t fecha = t.find(']');
      // A header without "]" stays Outra: it opens no section, but its text is still written back.
      if (fecha != std::string::npos) {
        l.tipo = TLinha::Secao;
        l.secao = Trim(std::string_view(t).substr(1, fecha - 1));
      }
    } else {
      // Only the first "=" splits the line: "a=b=c" gives the key "a" and the value "b=c".
      size_t igual = t.find('=');
      if (igual != std::string::npos) {
        l.tipo = TLinha::Chave;
        l.chave = Trim(std::string_view(t).substr(0, igual));
        l.valor = Trim(std::string_view(t).substr(igual + 1));
      }
    }
    linhas_.push_back(std::move(l));
  }
}

int TIniFile::AcharSecao(std::string_view secao) const {
  std::string s = Trim(secao);
  for (size_t i = 0; i < linhas_.size(); ++i)
    if (linhas_[i].tipo == TLinha::Secao && SameText(linhas_[i].secao, s)) return static_cast<int>(i);
  return -1;
}

// Passes on the -1 of a section that was not found, so callers can nest the two lookups without a
// check between them. The search ends at the next header; of repeated keys the first one counts.
int TIniFile::AcharChave(int secao, std::string_view chave) const {
  if (secao < 0) return -1;
  std::string c = Trim(chave);
  for (size_t i = static_cast<size_t>(secao) + 1; i < linhas_.size(); ++i) {
    if (linhas_[i].tipo == TLinha::Secao) break;
    if (linhas_[i].tipo == TLinha::Chave && SameText(linhas_[i].chave, c)) return static_cast<int>(i);
  }
  return -1;
}

std::string TIniFile::ReadString(std::string_view secao, std::string_view chave, std::string_view padrao) const {
  int k = AcharChave(AcharSecao(secao), chave);
  return k < 0 ? std::string(padrao) : linhas_[static_cast<size_t>(k)].valor;
}

int64_t TIniFile::ReadInteger(std::string_view secao, std::string_view chave, int64_t padrao) const {
  return StrToIntDef(ReadString(secao, chave), padrao);
}

bool TIniFile::ReadBool(std::string_view secao, std::string_view chave, bool padrao) const {
  std::string v = ReadString(secao, chave);
  return v.empty() ? padrao : v[0] == '1';
}

bool TIniFile::SectionExists(std::string_view secao) const { return AcharSecao(secao) >= 0; }

bool TIniFile::ValueExists(std::string_view secao, std::string_view chave) const {
  return AcharChave(AcharSecao(secao), chave) >= 0;
}

bool TIniFile::WriteString(std::string_view secao, std::string_view chave, std::string_view valor) {
  std::string s = Limpo(secao), c = Limpo(chave), v = Limpo(valor);
  int is = AcharSecao(s);
  if (is < 0) {
    // A new section goes at the end, after a blank line.
    if (!linhas_.empty() && !Trim(linhas_.back().texto).empty()) linhas_.push_back({});
    TLinha h;
    h.tipo = TLinha::Secao;
    h.secao = s;
    h.texto = "[" + s + "]";
    linhas_.push_back(std::move(h));
    is = static_cast<int>(linhas_.size()) - 1;
  }
  int ik = AcharChave(is, c);
  if (ik >= 0) {
    TLinha& l = linhas_[static_cast<size_t>(ik)];
    l.valor = v;
    // The line is rebuilt with the key as the file spells it, not as the caller does; blanks
    // around the "=" are not kept.
    l.texto = l.chave + "=" + v;
  } else {
    // After the section's last key (or its header), before trailing blanks
    // and comments that belong to what follows.
    size_t pos = static_cast<size_t>(is) + 1;
    // With the header at 0, keys at 1 and 2, a blank at 3 and the next header at 4, pos ends at 3
    // and the new key goes in before the blank.
    for (size_t i = pos; i < linhas_.size() && linhas_[i].tipo != TLinha::Secao; ++i)
      if (linhas_[i].tipo == TLinha::Chave) pos = i + 1;
    TLinha l;
    l.tipo = TLinha::Chave;
    l.chave = c;
    l.valor = v;
    l.texto = c + "=" + v;
    linhas_.insert(linhas_.begin() + static_cast<std::ptrdiff_t>(pos), std::move(l));
  }
  // The list is already changed at this point. A false result does not undo that, and the next
  // successful write saves the change too.
  return Gravar();
}

bool TIniFile::WriteInteger(std::string_view secao, std::string_view chave, int64_t valor) {
  return WriteString(secao, chave, std::to_string(valor));
}

bool TIniFile::WriteBool(std::string_view secao, std::string_view chave, bool valor) {
  return WriteString(secao, chave, valor ? "1" : "0");
}

bool TIniFile::DeleteKey(std::string_view secao, std::string_view chave) {
  int ik = AcharChave(AcharSecao(secao), chave);
  // A key that does not exist counts as deleted, and the file is not rewritten.
  if (ik < 0) return true;
  linhas_.erase(linhas_.begin() + ik);
  return Gravar();
}

bool TIniFile::Gravar() {
  namespace fs = std::filesystem;
  erro_.clear();
  std::string conteudo = bom_ ? "\xEF\xBB\xBF" : "";
  for (const auto& l : linhas_) conteudo += l.texto + quebra_;
  // Owner-only (it holds the installation's keys), through a new temporary
  // file: a link planted beside it is never followed.
  if (!GravarArquivoAtomico(caminho_, conteudo, 0600, &erro_)) return false;
  return true;
}
