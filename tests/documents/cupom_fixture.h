// A store for the receipt tests: the session's tables with the company's
// address, the masks of two decimals, maria logged in at terminal 7, the
// clock fixed at 05/03/2024 14:07 in São Paulo; and the way to print a
// receipt on a file port and read the bytes back.
#ifndef TESTS_DOCUMENTS_CUPOM_FIXTURE_H
#define TESTS_DOCUMENTS_CUPOM_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "../core/test_sessao_tabelas.h"
#include "escpos_decodificador.h"
#include "formatacao.h"
#include "relogio.h"
#include "talmera_pdv.sessao.h"
#include "dialogos_roteiro.h"
#include "jsonpack.h"

// The company object of the receipts' records.
inline TJsonObject EmpresaCupom();

class TCupomTeste : public ::testing::Test {
 protected:
  TCupomTeste();
  ~TCupomTeste() override;

  void DefinirColunas(int cols);
  // Prints through TSessao.ImprimirTexto on a file port (ESC/POS model) and
  // decodes what reached it. Reprint questions are answered No.
  std::vector<std::string> Imprimir(const std::string& texto, const std::string& titulo, int cols,
                                    bool cortar = true);

  TBancoTeste banco_;
  TDialogosRoteiro dialogos_;
};

// The transcript lines without their markers.
inline std::string SemMarcas(const std::string& linha);
inline int Contar(const std::vector<std::string>& transcricao, const std::string& marca);
// The first transcript line holding the text, "" when none.
inline std::string LinhaCom(const std::vector<std::string>& transcricao, const std::string& texto);

// What every printed receipt must keep at cols columns: the code page after
// each reset, no tag left as text, no command the decoder does not know (a
// drawer pulse included), and no line wider than its font allows (cols in
// the normal font, 4/3 of it in font B, half of it expanded).
// Lines holding one of the free texts (names, the terminal's nickname) may
// run longer.
inline void VerificarTranscricao(const std::vector<std::string>& t, int cols,
                                 const std::vector<std::string>& livres = {});

// The styles in force where the text first appears in the transcript.
struct TEstilo {
  std::string alinhamento = "esquerda";
  bool negrito = false, expandido = false, alto = false, fonteB = false, invertido = false;
  bool achado = false;
};
inline TEstilo EstiloDe(const std::vector<std::string>& t, const std::string& texto);

// ---------------------------------------------------------------------

inline TJsonObject EmpresaCupom() {
  return TJsonObject::Parse(
      R"({"fantasia":"Loja Exemplo","nomeresumido":"LOJA 1","empresa":"LOJA EXEMPLO LTDA",)"
      R"("endereco":"Rua das Flores","numero":"100","bairro":"Centro","telefone":"(41) 3333-4444",)"
      R"("cidade":"Curitiba","uf":"PR"})");
}

inline TCupomTeste::TCupomTeste() {
  setenv("TZ", "America/Sao_Paulo", 1);
  tzset();
  Relogio::Fixar(LocalParaInstante(EncodeDateTime({2024, 3, 5, 14, 7, 0})));
  CriarLojaSessao(banco_);
  banco_.Executar("update parametros_venda set casadecimal_quantidade = 2");
  banco_.Pasta().Escrever("conf.ini", "[geral]\nrodape_fornecedor=www.talmera.com.br\n");
}

inline TCupomTeste::~TCupomTeste() { Relogio::Liberar(); }

inline void TCupomTeste::DefinirColunas(int cols) { Sessao->ConfigImpressora.Put("colunas", cols); }

inline std::vector<std::string> TCupomTeste::Imprimir(const std::string& texto, const std::string& titulo, int cols,
                                               bool cortar) {
  std::string arquivo = banco_.Pasta().Arquivo("impressora.prn");
  std::remove(arquivo.c_str());
  TJsonObject c = Sessao->ConfigImpressora;
  c.Put("porta", arquivo);
  c.Put("modelo", "1");
  c.Put("colunas", cols);
  c.Put("cortarpapel", cortar);
  dialogos_.Responder({false});
  Sessao->ImprimirTexto(texto, titulo, false, false, false);
  std::ifstream f(arquivo, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return DecodificarEscPos(s.str());
}

inline std::string SemMarcas(const std::string& linha) {
  std::string r;
  bool marca = false;
  for (char ch : linha) {
    if (ch == '[') marca = true;
    else if (ch == ']' && marca) marca = false;
    else if (!marca) r += ch;
  }
  return r;
}

inline int Contar(const std::vector<std::string>& transcricao, const std::string& marca) {
  int n = 0;
  for (const std::string& l : transcricao)
    for (size_t p = l.find(marca); p != std::string::npos; p = l.find(marca, p + 1)) ++n;
  return n;
}

inline std::string LinhaCom(const std::vector<std::string>& transcricao, const std::string& texto) {
  for (const std::string& l : transcricao)
    if (l.find(texto) != std::string::npos) return l;
  return "";
}

inline TEstilo EstiloDe(const std::vector<std::string>& t, const std::string& texto) {
  TEstilo e;
  for (const std::string& l : t) {
    size_t onde = l.find(texto);
    for (size_t k = 0; k < l.size() && k != onde; ++k) {
      if (l[k] != '[') continue;
      size_t fim = l.find(']', k);
      std::string m = l.substr(k + 1, fim - k - 1);
      if (m == "zera") e = TEstilo();
      if (m == "esquerda" || m == "centro" || m == "direita") e.alinhamento = m;
      bool liga = m.empty() || m[0] != '/';
      std::string nome = liga ? m : m.substr(1);
      if (nome == "negrito") e.negrito = liga;
      if (nome == "expandido") e.expandido = liga;
      if (nome == "alto") e.alto = liga;
      if (nome == "fonte b") e.fonteB = liga;
      if (nome == "invertido") e.invertido = liga;
      k = fim;
    }
    if (onde != std::string::npos) {
      e.achado = true;
      return e;
    }
  }
  return e;
}

inline void VerificarTranscricao(const std::vector<std::string>& t, int cols, const std::vector<std::string>& livres) {
  bool expandido = false, fonteB = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const std::string& l = t[i];
    bool livre = false;
    for (const std::string& x : livres) livre = livre || l.find(x) != std::string::npos;
    EXPECT_EQ(l.find('<'), std::string::npos) << "tag left as text: " << l;
    EXPECT_EQ(l.find("[?"), std::string::npos) << "unknown command: " << l;
    EXPECT_EQ(l.find("[incompleto]"), std::string::npos) << l;
    for (size_t p = l.find("[zera]"); p != std::string::npos; p = l.find("[zera]", p + 1)) {
      std::string depois = l.substr(p + 6);
      if (depois.empty() && i + 1 < t.size()) depois = t[i + 1];
      EXPECT_EQ(depois.rfind("[pagina 850]", 0), 0u) << "no code page after the reset: " << l;
    }
    // Each character takes its share of the line in the font in force.
    double ocupado = 0;
    for (size_t k = 0; k < l.size(); ++k) {
      if (l[k] == '[') {
        size_t fim = l.find(']', k);
        std::string m = l.substr(k, fim - k + 1);
        if (m == "[expandido]") expandido = true;
        if (m == "[/expandido]") expandido = false;
        if (m == "[fonte b]") fonteB = true;
        if (m == "[/fonte b]") fonteB = false;
        if (m == "[zera]") expandido = fonteB = false;
        k = fim;
        continue;
      }
      if ((static_cast<unsigned char>(l[k]) & 0xC0) == 0x80) continue;  // inside a UTF-8 character
      double largura = fonteB ? cols * 4 / 3 : cols;
      ocupado += (expandido ? 2.0 : 1.0) / largura;
    }
    if (!livre) {
      EXPECT_LE(ocupado, 1.0 + 1e-9) << "wider than the line at " << cols << " columns: " << l;
    }
  }
}

#endif
