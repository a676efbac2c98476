/*
 * Runs the poppler tools as child processes and turns what they print into values a test can
 * compare. Text, page count, page size and image count all come through SaidaPrograma, whose empty
 * string for a failed run becomes -1 pages, a 0 x 0 size or no images. Listing a folder and
 * counting occurrences need no tool.
 */
#include "pdf_leitura.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

std::string SaidaPrograma(const std::vector<std::string>& argumentos) {
  int cano[2];
  if (argumentos.empty() || pipe(cano) != 0) return "";
  pid_t pid = fork();
  if (pid < 0) {
    close(cano[0]);
    close(cano[1]);
    return "";
  }
  if (pid == 0) {
    dup2(cano[1], 1);
    close(cano[0]);
    close(cano[1]);
    std::vector<char*> argv;
    for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails. _exit skips the exit handlers and buffers copied from the
    // parent, and the non-zero code makes the caller get "".
    _exit(127);
  }
  // While the parent holds the write end, read never sees the end of the output. Reading comes
  // before waitpid so that a child with more output than the pipe holds can finish.
  close(cano[1]);
  std::string saida;
  char buffer[4096];
  ssize_t n;
  while ((n = read(cano[0], buffer, sizeof buffer)) > 0) saida.append(buffer, static_cast<size_t>(n));
  close(cano[0]);
  int estado = 0;
  waitpid(pid, &estado, 0);
  return WIFEXITED(estado) && WEXITSTATUS(estado) == 0 ? saida : "";
}

bool FerramentasPdfInstaladas() {
  return std::system("{ command -v pdftotext && command -v pdfinfo && command -v pdfimages; } >/dev/null 2>&1") == 0;
}

std::string TextoPdf(const std::string& arquivo) { return SaidaPrograma({"pdftotext", "-layout", arquivo, "-"}); }
std::string TextoPdfCru(const std::string& arquivo) { return SaidaPrograma({"pdftotext", "-raw", arquivo, "-"}); }

static std::string LinhaInfo(const std::string& arquivo, const std::string& rotulo) {
  std::istringstream info(SaidaPrograma({"pdfinfo", arquivo}));
  for (std::string linha; std::getline(info, linha);)
    if (linha.rfind(rotulo, 0) == 0) return linha.substr(rotulo.size());
  return "";
}

int PaginasPdf(const std::string& arquivo) {
  std::string v = LinhaInfo(arquivo, "Pages:");
  return v.empty() ? -1 : std::stoi(v);
}

TTamanhoMm TamanhoPaginaPdf(const std::string& arquivo) {
  // "Page size:      595.276 x 394.016 pts"
  TTamanhoMm t;
  std::string v = LinhaInfo(arquivo, "Page size:");
  double l = 0, a = 0;
  if (std::sscanf(v.c_str(), " %lf x %lf", &l, &a) == 2) {
    // A point is 1/72 inch, so 595.276 pts gives 210 mm and 394.016 pts gives 139 mm.
    t.largura = l * 25.4 / 72.0;
    t.altura = a * 25.4 / 72.0;
  }
  return t;
}

int ImagensPdf(const std::string& arquivo) {
  // Two heading lines, then one line per image.
  std::istringstream lista(SaidaPrograma({"pdfimages", "-list", arquivo}));
  int linhas = 0;
  for (std::string linha; std::getline(lista, linha);)
    if (!linha.empty()) ++linhas;
  // Four lines mean two images; a failed run has no lines, and its -2 becomes 0.
  return std::max(0, linhas - 2);
}

std::vector<std::string> PdfsDaPasta(const std::string& pasta) {
  std::vector<std::string> arquivos;
  std::error_code ec;
  // With ec, a folder that cannot be opened gives an empty list instead of an exception.
  for (const auto& e : std::filesystem::directory_iterator(pasta, ec))
    if (e.path().extension() == ".pdf") arquivos.push_back(e.path().string());
  std::sort(arquivos.begin(), arquivos.end());
  return arquivos;
}

int Ocorrencias(const std::string& texto, const std::string& procurado) {
  int n = 0;
  for (size_t p = texto.find(procurado); p != std::string::npos; p = texto.find(procurado, p + procurado.size())) ++n;
  return n;
}
