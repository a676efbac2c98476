// Where a product's photos are and in which order they are shown: the
// image root in the program's folder, the product's own folder (only for an
// id made of digits, so a typed or downloaded id never leads elsewhere),
// its files in file-name order, and which of the previous and next buttons
// a position allows.
#ifndef SALE_MODEL_PRODUTO_IMAGENS_H
#define SALE_MODEL_PRODUTO_IMAGENS_H

#include <string>
#include <vector>

inline constexpr const char* kImagemPadrao = "default.jpg";

// The program's folder + "imagem/".
std::string PastaImagens();
// PastaImagens() + the id + "/"; empty when the id is not all digits.
std::string PastaProdutoImagens(const std::string& produtoId);
// The names of the regular files of the folder, in file-name order; none
// when the folder is missing or cannot be read.
std::vector<std::string> ListarFotosProduto(const std::string& pasta);

struct TBotoesFoto {
  bool Anterior = false;
  bool Proxima = false;
};
TBotoesFoto EstadoBotoesFoto(int indice, int total);

#endif
