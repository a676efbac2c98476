// Tag translation of the receipt printer, read back through the file port
// and the ESC/POS decoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "escpos_decodificador.h"
#include "pasta_temporaria.h"
#include "posprinter.h"

namespace {

using Linhas = std::vector<std::string>;
using namespace std::string_literals;

// ESC @ resets the printer and ESC t 2 selects code page 850. This is what activation sends with
// the fixture's settings.
const std::string kInicio850 = "\x1b@\x1bt\x02";

// Every line gets its CRLF, the last one included, so text appended to the result starts on a new
// line.
std::string Juntar(const Linhas& linhas) {
  std::string s;
  for (const auto& l : linhas) s += l + "\r\n";
  return s;
}

class ImpressoraEmArquivo : public ::testing::Test {
 protected:
  TPastaTemporaria pasta;
  TPosPrinter imp;

  void SetUp() override {
    // The port is a plain file, so what would go to the printer can be read back after Desativar.
    // Tests that run several jobs empty this file between them, so that each comparison sees a
    // single job.
    imp.Porta = pasta.Arquivo("saida.prn");
    imp.Modelo = 1;
    imp.PaginaDeCodigo = 2;
    imp.ColunasFonteNormal = 48;
  }

  // The bytes of one job: activate, print, deactivate.
  std::string Bytes(const std::string& texto) {
    imp.Ativar();
    imp.Imprimir(texto);
    imp.Desativar();
    return pasta.Ler("saida.prn");
  }
  // The same job without the reset and code page of activation.
  std::string BytesDoTexto(const std::string& texto) {
    // Works only with the fixture's model, page 850 and no line spacing, since any other setting
    // changes the opening bytes that are checked and removed here.
    std::string b = Bytes(texto);
    const std::string inicio = kInicio850;
    EXPECT_EQ(b.substr(0, inicio.size()), inicio);
    return b.substr(inicio.size());
  }
  Linhas Transcricao(const std::string& texto) { return DecodificarEscPos(Bytes(texto)); }
};

// Mixes upper and lower case tags, lines holding nothing but tags, alignment that lasts and
// alignment limited to a block. The tests with translation, with ignored tags and with model 0
// share it, so a change here alters the expected text of all of them.
const Linhas kRecibo = {
    "</zera>",
    "</ce><e><n>LOJA EXEMPLO</N></e>",
    "<c></ce>EXEMPLO COMÉRCIO LTDA</c>",
    "</fn></ce>(11) 3333-4444",
    "</ce><n>*** DAV ***</N>",
    "<in><e></ce>    SEM VALOR FISCAL    </e></in>",
    "</fn><ae>CLIENTE:(7)Maria José</ae>",
    "</linha_simples>",
    "<ad>Total Venda:   R$ 12,50</ad>",
    "</FN></ce>Impresso em 05/03/2024 14:07",
    "</pular_linhas>",
    "</corte_total>",
};

TEST_F(ImpressoraEmArquivo, ReciboComCentroNegritoExpandidoLinhasECorte) {
  imp.EspacoEntreLinhas = 5;
  imp.LinhasEntreCupons = 2;
  const std::string tracos(48, '-');
  // Commands come out only when the state changes: the ce tag repeated on the third line sends
  // nothing, as the text is already centered. Two skipped lines plus the break that ends the tag's
  // own line make the three empty lines before the cut.
  EXPECT_EQ(Transcricao(Juntar(kRecibo)),
            (Linhas{
                "[zera][pagina 850][espaco 5][zera][pagina 850][espaco 5]",
                "[centro][expandido][negrito]LOJA EXEMPLO[/negrito][/expandido]",
                "[fonte b]EXEMPLO COMÉRCIO LTDA[/fonte b]",
                "(11) 3333-4444",
                "[negrito]*** DAV ***[/negrito]",
                "[invertido][expandido]    SEM VALOR FISCAL    [/expandido][/invertido]",
                "[esquerda]CLIENTE:(7)Maria José",
                // the block's alignment lasted one line
                "[centro]" + tracos,
                "[direita]Total Venda:   R$ 12,50",
                "[centro]Impresso em 05/03/2024 14:07",
                "",
                "",
                "",
                "[corte total]",
            }));
}

TEST_F(ImpressoraEmArquivo, Modelo0ImprimeTextoSemTags) {
  imp.Modelo = 0;
  imp.PaginaDeCodigo = 5;  // UTF-8 passes through, so the expected text reads as written
  imp.LinhasEntreCupons = 1;
  // Model 0 still draws the rule, skips lines and prints the barcode's content as text. The logo
  // and the QR width leave nothing behind, not even the digit 4.
  const std::string texto = Juntar(kRecibo) + "<code128>000000000345</code128>\r\n</logo><qrcode_largura>4</qrcode_largura>";
  const std::string esperado =
      "\r\n"
      "LOJA EXEMPLO\r\n"
      "EXEMPLO COMÉRCIO LTDA\r\n"
      "(11) 3333-4444\r\n"
      "*** DAV ***\r\n"
      "    SEM VALOR FISCAL    \r\n"
      "CLIENTE:(7)Maria José\r\n" +
      std::string(48, '-') +
      "\r\n"
      "Total Venda:   R$ 12,50\r\n"
      "Impresso em 05/03/2024 14:07\r\n"
      "\r\n\r\n"
      "\r\n"
      "000000000345\r\n";
  EXPECT_EQ(Bytes(texto), esperado);
}

TEST_F(ImpressoraEmArquivo, Modelo0ConverteAPaginaSemMandarComando) {
  imp.Modelo = 0;
  // No reset and no page command go out, yet the text is still converted to page 850, where "ç" is
  // 87 and "ã" is C6.
  EXPECT_EQ(Bytes("<n>Ação</n>"), "A\x87\xC6o");
}

TEST_F(ImpressoraEmArquivo, IgnorarTagsImprimeSoOTexto) {
  imp.IgnorarTags = true;
  // Unlike model 0, the printer is still reset and given its page, but the rule and the skipped
  // lines disappear. Lines that held only tags remain as empty ones because their line breaks are
  // text.
  EXPECT_EQ(Transcricao(Juntar(kRecibo) + "<code128>000000000345</code128>"),
            (Linhas{
                "[zera][pagina 850]",
                "LOJA EXEMPLO",
                "EXEMPLO COMÉRCIO LTDA",
                "(11) 3333-4444",
                "*** DAV ***",
                "    SEM VALOR FISCAL    ",
                "CLIENTE:(7)Maria José",
                "",
                "Total Venda:   R$ 12,50",
                "Impresso em 05/03/2024 14:07",
                "",
                "",
                "000000000345",
            }));
}

TEST_F(ImpressoraEmArquivo, TraduzirTagsDesligadoImprimeAsTagsComoTexto) {
  imp.TraduzirTags = false;
  // The tags reach the paper as written, and the CRLF becomes a single line feed, as it does for
  // the ESC/POS models in general.
  EXPECT_EQ(BytesDoTexto("<n>A</n>\r\n"), "<n>A</n>\n");
}

TEST_F(ImpressoraEmArquivo, CortaPapelDesligadoDeixaOsCortesDeFora) {
  const std::string texto = "A\r\n</corte_total>B\r\n</corte>";
  EXPECT_EQ(Transcricao(texto), (Linhas{"[zera][pagina 850]A", "[corte total]B", "[corte parcial]"}));
  // Emptied so that the second transcript does not start with the first job's output.
  pasta.Escrever("saida.prn", "");
  imp.CortaPapel = false;
  EXPECT_EQ(Transcricao(texto), (Linhas{"[zera][pagina 850]A", "B"}));
}

TEST_F(ImpressoraEmArquivo, CortesSaoAFuncaoBDoGSV) {
  // The bytes 41 and 42 choose the full and the partial cut, each with a feed of zero. The s
  // suffix is needed because a plain literal would end at its first zero byte.
  EXPECT_EQ(BytesDoTexto("</corte_total></corte>"), "\x1dV\x41\x00\x1dV\x42\x00"s);
}

struct TCasoPagina {
  int pagina;
  std::string comando;  // sent after ESC @
  std::string texto;    // "Ação Açúcar" in the page
};

TEST_F(ImpressoraEmArquivo, AcentosNaPaginaDeCodigo) {
  // The literals are split before "car" because a hexadecimal escape takes in every hex digit that
  // follows, and both c and a are such digits. Page 5 selects UTF-8 with a command holding a zero
  // byte, hence its explicit length.
  const TCasoPagina casos[] = {
      {2, "\x1bt\x02", "A\x87\xC6o A\x87\xA3" "car"},
      {4, "\x1bt\x03", "A\x87\x84o A\x87\xA3" "car"},
      {6, "\x1bt\x10", "A\xE7\xE3o A\xE7\xFA" "car"},
      {1, "\x1bt\x00"s, "A\x87?o A\x87\xA3" "car"},  // 437 has no "ã"
      {3, "\x1bt\x12", "A\x87?o A\x87\xA3" "car"},  // nor 852
      {5, std::string("\x1c(C\x02\x00\x30\x02", 7), "Ação Açúcar"},
      {0, "", "Ação Açúcar"},
      {9, "", "Ação Açúcar"},  // out of range: none
  };
  for (const auto& c : casos) {
    SCOPED_TRACE("pagina " + std::to_string(c.pagina));
    pasta.Escrever("saida.prn", "");
    imp.PaginaDeCodigo = c.pagina;
    // The reset is sent for every page. Pages 0 and 9 add no command after it, and their text goes
    // out as the UTF-8 it came in.
    EXPECT_EQ(Bytes("Ação Açúcar"), "\x1b@" + c.comando + c.texto);
  }
}

TEST_F(ImpressoraEmArquivo, MaiusculasESimbolosEm850) {
  // "?" for what the page lacks, also for a broken UTF-8 byte.
  EXPECT_EQ(BytesDoTexto("ÇÃO É º ª € \xff!"), "\x80\xC7O \x90 \xA7 \xA6 ? ?!");
}

TEST_F(ImpressoraEmArquivo, DecodificadorLeAPaginaDeVolta) {
  imp.PaginaDeCodigo = 4;
  // The decoder has to follow the page chosen by the job to get the accents back. The zera tag
  // sends the reset and the page again, which is why both appear twice.
  EXPECT_EQ(Transcricao("</zera>Ação Açúcar ÇÃÕÉ"), (Linhas{"[zera][pagina 860][zera][pagina 860]Ação Açúcar ÇÃÕÉ"}));
}

struct TCasoBarras {
  TConfigBarras config;
  std::string comandos;
};

TEST_F(ImpressoraEmArquivo, Code128LevaOsBytesExatos) {
  // The fields are the readable text below the bars, the width and the height. Zero for width or
  // height sends no command for it, while the readable text is always set, on or off. A width of 9
  // is held to 6 and a height of 300 to 255.
  const TCasoBarras casos[] = {
      {{true, 0, 0}, std::string("\x1dH\x02", 3)},
      {{false, 2, 80}, std::string("\x1dw\x02\x1dh\x50\x1dH\x00", 9)},
      {{true, 9, 300}, std::string("\x1dw\x06\x1dh\xff\x1dH\x02", 9)},  // kept within the printer's ranges
  };
  for (const auto& c : casos) {
    pasta.Escrever("saida.prn", "");
    imp.ConfigBarras = c.config;
    // The length byte counts the two characters that select code set B along with the data: 2 + 12
    // = 14, or 0E.
    EXPECT_EQ(BytesDoTexto("<code128>000000000345</code128>"), c.comandos + "\x1dkI\x0e{B000000000345");
  }
}

TEST_F(ImpressoraEmArquivo, Code128NoMeioDaLinhaComecaOutraEEscapaChave) {
  // The barcode closes the line it interrupts, and the blanks around its content are dropped. The
  // line break after it does not add an empty line before "fim".
  EXPECT_EQ(Transcricao("Doc: <CODE128> A{1 </Code128>\r\nfim"),
            (Linhas{"[zera][pagina 850]Doc: ", "[barras hri abaixo][code128 B A{1]", "fim"}));
  pasta.Escrever("saida.prn", "");
  // A brace introduces a control sequence in Code 128 data, so a literal one is sent twice. The
  // length counts both: 2 for the code set plus 2 makes 4.
  EXPECT_EQ(BytesDoTexto("<code128>{</code128>"), "\x1dH\x02\x1dkI\x04{B{{"s);
}

TEST_F(ImpressoraEmArquivo, QrCodeLevaOsBytesExatos) {
  const std::string dados = "https://x.br/q?p=1";  // 18 bytes
  // Model, module size, error level, data and print, in this order, since the print command uses
  // what was stored before it. The data command's length covers three bytes of its own besides the
  // text: 18 + 3 = 21, or 15 in hexadecimal.
  const std::string esperado = std::string("\x1d(k\x04\x00\x31\x41\x32\x00", 9) +
                               std::string("\x1d(k\x03\x00\x31\x43\x04", 8) +
                               std::string("\x1d(k\x03\x00\x31\x45\x30", 8) +
                               std::string("\x1d(k\x15\x00\x31\x50\x30", 8) + dados +
                               std::string("\x1d(k\x03\x00\x31\x51\x30", 8);
  EXPECT_EQ(BytesDoTexto("<qrcode>" + dados + "</qrcode>"), esperado);
}

struct TCasoQr {
  TConfigQRCode config;
  std::string tags;
  std::string esperado;
};

TEST_F(ImpressoraEmArquivo, ParametrosDoQrCodeDentroDasFaixas) {
  // The configuration holds model, module size and error level (0 to 3 for L, M, Q, H). Values
  // outside the range move to its nearest end, whether they come from the configuration or from a
  // tag: a width of 17 becomes 16 and a model of -3 becomes 1. A tag that is not a number, such as
  // "x", leaves the configured level in place.
  const TCasoQr casos[] = {
      {{2, 4, 0}, "", "[qrcode modelo 2][qrcode modulo 4][qrcode erro L][qrcode abc]"},
      {{0, 0, -1}, "", "[qrcode modelo 1][qrcode modulo 1][qrcode erro L][qrcode abc]"},
      {{5, 20, 7}, "", "[qrcode modelo 2][qrcode modulo 16][qrcode erro H][qrcode abc]"},
      {{1, 3, 1}, "<qrcode_tipo>2</qrcode_tipo><qrcode_error>2</qrcode_error><qrcode_largura>6</qrcode_largura>",
       "[qrcode modelo 2][qrcode modulo 6][qrcode erro Q][qrcode abc]"},
      {{2, 4, 0}, "<QRCODE_TIPO>9</QRCODE_TIPO><qrcode_error>4</qrcode_error><qrcode_largura>0</qrcode_largura>",
       "[qrcode modelo 2][qrcode modulo 1][qrcode erro H][qrcode abc]"},
      {{2, 4, 1}, "<qrcode_tipo>-3</qrcode_tipo><qrcode_error>x</qrcode_error><qrcode_largura>17</qrcode_largura>",
       "[qrcode modelo 1][qrcode modulo 16][qrcode erro M][qrcode abc]"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tags);
    pasta.Escrever("saida.prn", "");
    imp.ConfigQRCode = c.config;
    EXPECT_EQ(Transcricao(c.tags + "<qrcode>abc</qrcode>"), (Linhas{"[zera][pagina 850]" + c.esperado}));
  }
}

TEST_F(ImpressoraEmArquivo, ZeraVoltaOsParametrosDoQrCodeAosDaConfiguracao) {
  // The width of 9 set by the tag is forgotten at zera, and the code comes out with the configured
  // 4.
  EXPECT_EQ(Transcricao("<qrcode_largura>9</qrcode_largura></zera><qrcode>a</qrcode>"),
            (Linhas{"[zera][pagina 850][zera][pagina 850][qrcode modelo 2][qrcode modulo 4][qrcode erro L][qrcode a]"}));
}

TEST_F(ImpressoraEmArquivo, LinhasNaLarguraAtual) {
  // A rule fills the width of the font in use: 48 columns normally, 64 in font B, and half of
  // either when expanded, 24 and 32.
  EXPECT_EQ(Transcricao("</linha_simples>\r\n</linha_dupla>\r\n<c></linha_simples></c>\r\n"
                        "<e></linha_simples></e>\r\n</fb><e></linha_dupla>"),
            (Linhas{
                "[zera][pagina 850]" + std::string(48, '-'),
                std::string(48, '='),
                "[fonte b]" + std::string(64, '-') + "[/fonte b]",
                "[expandido]" + std::string(24, '-') + "[/expandido]",
                "[fonte b][expandido]" + std::string(32, '='),
            }));
  EXPECT_EQ(imp.ColunasFonteCondensada(), 64);
  imp.ColunasFonteNormal = 42;
  // The condensed font fits four columns where the normal one fits three: 48 * 4 / 3 = 64 and 42 *
  // 4 / 3 = 56.
  EXPECT_EQ(imp.ColunasFonteCondensada(), 56);
}

TEST_F(ImpressoraEmArquivo, LinhaNoMeioDoTextoComecaOutraLinha) {
  EXPECT_EQ(Transcricao("abc</linha_simples>"), (Linhas{"[zera][pagina 850]abc", std::string(48, '-')}));
}

TEST_F(ImpressoraEmArquivo, FonteBSoSaiComFn) {
  // Closing the c block inside font B does not go back to the normal font, because fb had already
  // chosen B for the text around it. No command is sent until fn.
  EXPECT_EQ(Transcricao("</fb>a<c>b</c>c</fn>d"), (Linhas{"[zera][pagina 850][fonte b]abc[/fonte b]d"}));
}

TEST_F(ImpressoraEmArquivo, BlocosDeAlinhamento) {
  // A block gives back the alignment that was there before it, here the center set by ce. The ad
  // tag in its closing form is not a block, so it holds for "g" and for the line after it.
  EXPECT_EQ(Transcricao("</ce>a\r\n<ad>b</ad>\r\nc\r\n<ae>d\r\ne</ae>\r\nf\r\n</ad>g\r\nh"),
            (Linhas{
                "[zera][pagina 850][centro]a",
                "[direita]b",
                "[centro]c",
                "[esquerda]d",
                "e",  // a block spans its lines up to its closing tag
                "[centro]f",
                "[direita]g",
                "h",
            }));
}

TEST_F(ImpressoraEmArquivo, TagsSemDiferencaDeCaixaEDesconhecidasComoTexto) {
  // Opening and closing tags match in any case. A tag that is not known, a lone "<" and a tag cut
  // off by the end of the text are all printed as they are.
  EXPECT_EQ(Transcricao("<N>a</n><E>b</E><A>c</a><IN>d</In>\r\n<b>x</b> 1 < 2 <n"),
            (Linhas{"[zera][pagina 850][negrito]a[/negrito][expandido]b[/expandido][alto]c[/alto][invertido]d[/invertido]",
                    "<b>x</b> 1 < 2 <n"}));
}

TEST_F(ImpressoraEmArquivo, BytesDeControleNoTextoNaoViramComandos) {
  // ESC p opens the cash drawer; a product name must not carry it.
  EXPECT_EQ(BytesDoTexto(std::string("Caf\xC3\xA9\x1bp\x00\x19\xfa!\x07", 11)), std::string("Caf\x82p?!", 7));
}

TEST_F(ImpressoraEmArquivo, EspacoEntreLinhas) {
  // Zero leaves the printer's own spacing and sends no command; 300 is held to 255, the most one
  // byte can carry.
  const std::pair<int, std::string> casos[] = {
      {0, "\x1b@\x1bt\x02"},
      {5, "\x1b@\x1bt\x02\x1b\x33\x05"},
      {300, "\x1b@\x1bt\x02\x1b\x33\xff"},
  };
  for (const auto& [espaco, inicio] : casos) {
    pasta.Escrever("saida.prn", "");
    imp.EspacoEntreLinhas = espaco;
    // The opening bytes come twice, once from activation and once from zera, so a reset in the
    // middle of a job does not lose the page or the spacing.
    EXPECT_EQ(Bytes("</zera>"), inicio + inicio);
  }
}

TEST_F(ImpressoraEmArquivo, LinhasBufferNaoMudaOQueChega) {
  // The line breaks inside the QR code are data, so sending the job in pieces of a few lines must
  // not split or change them.
  const std::string texto = Juntar(kRecibo) + "<qrcode>\n\n\n</qrcode>a\r\nb";
  const std::string inteiro = Bytes(texto);
  for (int buffer : {1, 2, 5, 100}) {
    pasta.Escrever("saida.prn", "");
    imp.LinhasBuffer = buffer;
    EXPECT_EQ(Bytes(texto), inteiro) << buffer;
  }
}

TEST_F(ImpressoraEmArquivo, LogoArmazenadoPelaTagEPeloMetodo) {
  imp.ConfigLogo = {3, 3, 1, 4};
  imp.Ativar();
  imp.ImprimirLogo();
  imp.Imprimir("</logo>");
  imp.Desativar();
  // The key digits 3 and 3 go out as the characters "3", byte 33, which the decoder shows as 51.
  // The configured vertical scale of 4 is lowered to 2.
  const std::string logo("\x1d(L\x06\x00\x30\x45\x33\x33\x01\x02", 11);  // key "33"; the scale goes up to 2
  EXPECT_EQ(pasta.Ler("saida.prn"), kInicio850 + logo + logo);
  EXPECT_EQ(DecodificarEscPos(pasta.Ler("saida.prn")),
            (Linhas{"[zera][pagina 850][logo kc1=51 kc2=51 x=1 y=2][logo kc1=51 kc2=51 x=1 y=2]"}));
}

TEST_F(ImpressoraEmArquivo, Modelo0NaoImprimeLogo) {
  imp.Modelo = 0;
  imp.Ativar();
  // With model 0 the method neither throws nor writes, just like the tag, so a caller needs no
  // check of the model before asking for the logo.
  imp.ImprimirLogo();
  imp.Imprimir("</logo>a");
  imp.Desativar();
  EXPECT_EQ(pasta.Ler("saida.prn"), "a");
}

TEST_F(ImpressoraEmArquivo, ReimpressaoContinuaDoEstadoDaImpressora) {
  imp.Ativar();
  imp.Imprimir("<n>a\r\n");
  // Bold opened in the first call is still on in the second, and nothing is sent again between
  // them. The state lasts from one Imprimir to the next, not just for one text.
  imp.Imprimir("b</n>\r\n");
  imp.Desativar();
  EXPECT_EQ(DecodificarEscPos(pasta.Ler("saida.prn")), (Linhas{"[zera][pagina 850][negrito]a", "b[/negrito]"}));
}

TEST_F(ImpressoraEmArquivo, ErrosDeUso) {
  try {
    imp.Imprimir("a");
    FAIL();
  } catch (const EPosPrinter& e) {
    EXPECT_STREQ(e.what(), "A impressora não está ativa");
  }
  EXPECT_THROW(imp.ImprimirLogo(), EPosPrinter);
  EXPECT_THROW(imp.GravarLogo("talmera.bmp"), EPosPrinter);
  // The values just outside the accepted range of 0 to 13. The model is checked at activation, not
  // when it is assigned.
  for (int modelo : {-1, 14}) {
    imp.Modelo = modelo;
    try {
      imp.Ativar();
      FAIL();
    } catch (const EPosPrinter& e) {
      EXPECT_EQ(std::string(e.what()), "Modelo de impressora inválido: " + std::to_string(modelo));
    }
    // A refused activation must leave the printer inactive, so that a later Imprimir is refused
    // too.
    EXPECT_FALSE(imp.Ativo());
  }
}

TEST_F(ImpressoraEmArquivo, TodosOsModelosEscPosUsamOsComandosEpson) {
  const std::string texto = "</zera></ce><n>A</n>\r\n<code128>1</code128></corte>";
  imp.Modelo = 1;
  // Model 1 is the reference for the others. The text includes a reset, alignment, bold, a barcode
  // and a cut, so a model with its own variant of one of these commands would differ here.
  const std::string epson = Bytes(texto);
  for (int modelo = 2; modelo <= 13; ++modelo) {
    pasta.Escrever("saida.prn", "");
    imp.Modelo = modelo;
    EXPECT_EQ(Bytes(texto), epson) << modelo;
  }
}

}  // namespace
