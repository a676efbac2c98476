/*
 * Keeps a grid's sort as text: the index name is parsed into field and direction pairs, changed by
 * a title click and written back as the new name. OrdenarPorCampo drives this on a local list and
 * touches the dataset only after the field limit has been checked. Reading and writing share one
 * quoting rule, so a field name with a blank or a comma survives the round trip. ImagensTitulo
 * turns the same list into title images.
 */
#include "grid.ordenacao.h"

#include "formatacao.h"

namespace {

// The cast matters: where char is signed, the bytes of a UTF-8 accent are negative and would pass
// for blanks.
bool PrecisaAspas(std::string_view item) {
  for (char c : item)
    if (c == ',' || c == '"' || static_cast<unsigned char>(c) <= ' ') return true;
  return item.empty();
}

std::string ComAspas(std::string_view item) {
  std::string r = "\"";
  for (char c : item) {
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}

bool Separador(char c) { return c == ',' || static_cast<unsigned char>(c) <= ' '; }

// The items of a delimited text: "," separates, and so do blanks outside
// quotes; a quoted item keeps its blanks and commas and doubles its quotes.
std::vector<std::string> Itens(std::string_view texto) {
  std::vector<std::string> itens;
  size_t i = 0, n = texto.size();
  while (i < n) {
    while (i < n && static_cast<unsigned char>(texto[i]) <= ' ') ++i;
    if (i >= n) break;
    std::string item;
    if (texto[i] == '"') {
      ++i;
      while (i < n) {
        if (texto[i] == '"') {
          // A doubled quote is one quote of the item; a single one closes it. Without a closing
          // quote the item runs to the end of the text.
          if (i + 1 < n && texto[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += texto[i++];
      }
      while (i < n && !Separador(texto[i])) item += texto[i++];
    } else {
      while (i < n && !Separador(texto[i])) item += texto[i++];
    }
    itens.push_back(std::move(item));
    while (i < n && static_cast<unsigned char>(texto[i]) <= ' ') ++i;
    // One comma is taken per item, so "a,,b" gives a, an empty item and b, while a comma at the
    // very end adds nothing.
    if (i < n && texto[i] == ',') ++i;
  }
  return itens;
}

TParOrdenacao* Achar(TListaOrdenacao& lista, std::string_view campo) {
  for (auto& p : lista)
    if (SameText(p.Campo, campo)) return &p;
  return nullptr;
}

}  // namespace

TListaOrdenacao LerListaOrdenacao(std::string_view nomeIndice) {
  TListaOrdenacao lista;
  for (const auto& item : Itens(nomeIndice)) {
    size_t igual = item.find('=');
    TParOrdenacao p;
    p.Campo = item.substr(0, igual);
    std::string direcao = igual == std::string::npos ? "" : item.substr(igual + 1);
    // A missing or different letter, lower case included, gives a blank direction: the field shows
    // no title image and its next click makes it 'A'.
    p.Direcao = direcao == "D" ? 'D' : (direcao == "A" ? 'A' : ' ');
    lista.push_back(std::move(p));
  }
  return lista;
}

std::string TextoListaOrdenacao(const TListaOrdenacao& lista) {
  std::string texto;
  for (const auto& p : lista) {
    std::string item = p.Campo + "=" + std::string(1, p.Direcao);
    if (!texto.empty()) texto += ',';
    texto += PrecisaAspas(item) ? ComAspas(item) : item;
  }
  return texto;
}

// For descricao=A,valor=D this gives campos "descricao;valor" and descendentes "valor".
void MontarCamposIndice(const TListaOrdenacao& lista, std::string& campos, std::string& descendentes) {
  campos.clear();
  descendentes.clear();
  for (const auto& p : lista) {
    if (!campos.empty()) campos += ';';
    campos += p.Campo;
    if (p.Direcao == 'D') {
      if (!descendentes.empty()) descendentes += ';';
      descendentes += p.Campo;
    }
  }
}

bool IndiceExiste(const std::vector<TDefinicaoIndice>& definicoes, std::string_view nome) {
  for (const auto& d : definicoes)
    if (SameText(d.Nome, nome)) return true;
  return false;
}

bool OrdenarPorCampo(TOrdenacaoDataset& dataset, const std::string& campo, bool shift) {
  TListaOrdenacao lista = LerListaOrdenacao(dataset.IndexName);
  // Points into lista, so it must not be used after the push_back or assign below, which may move
  // or replace the pairs.
  TParOrdenacao* atual = Achar(lista, campo);
  char direcao = (atual && atual->Direcao == 'A') ? 'D' : 'A';
  if (shift) {
    if (atual)
      atual->Direcao = direcao;
    else
      lista.push_back({campo, direcao});
    if (static_cast<int>(lista.size()) > kMaximoCamposOrdenacao) return false;
  } else {
    // The direction was read from the old list: with descricao=A,valor=A, a plain click on valor
    // leaves valor=D alone.
    lista.assign(1, {campo, direcao});
  }
  std::string nome = TextoListaOrdenacao(lista);
  // The name is the key of a definition, so the same fields in another priority order or direction
  // get a definition of their own.
  if (!IndiceExiste(dataset.IndexDefs, nome)) {
    TDefinicaoIndice d;
    d.Nome = nome;
    MontarCamposIndice(lista, d.Campos, d.CamposDescendentes);
    dataset.IndexDefs.push_back(std::move(d));
  }
  dataset.IndexName = nome;
  return true;
}

std::vector<int> ImagensTitulo(const TListaOrdenacao& lista, const std::vector<std::string>& camposColunas,
                               int imagemAsc, int imagemDesc) {
  std::vector<int> imagens;
  imagens.reserve(camposColunas.size());
  for (const auto& campo : camposColunas) {
    int imagem = -1;
    // The loop runs on after a match, so if a field were listed twice the last pair would decide
    // the image.
    for (const auto& p : lista)
      if (SameText(p.Campo, campo)) imagem = p.Direcao == 'A' ? imagemAsc : (p.Direcao == 'D' ? imagemDesc : -1);
    imagens.push_back(imagem);
  }
  return imagens;
}
