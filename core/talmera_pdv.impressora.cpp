/*
 * Prints texts on the receipt printer, offers reprints, and stores the logo in the printer. Each
 * job creates its own TPosPrinter, fills it from the JSON configuration and returns without a
 * message when the port is blank. Only then is the port opened, for one copy or one logo write at
 * a time, and dialogs wait until it is closed.
 */
#include "talmera_pdv.impressora.h"

#include <exception>
#include <filesystem>

#include "dialogos.h"
#include "formatacao.h"
#include "funcoes.h"
#include "posprinter.h"

namespace {

constexpr const char* kArquivoLogo = "talmera.bmp";
constexpr const char* kFalhaLogo = "O logotipo não foi gravado na impressora.\n";

int Inteiro(TJsonObject& c, const char* chave) { return static_cast<int>(c.I(chave)); }

}  // namespace

// Only assigns settings and opens nothing, so callers can still test Porta afterwards; it has to
// run before Ativar.
void ConfigurarImpressora(TPosPrinter& imp, TJsonObject c) {
  imp.Porta = c.S("porta");
  imp.Modelo = Inteiro(c, "modelo");
  imp.ArqLOG = c.S("arqlog");
  imp.LinhasBuffer = Inteiro(c, "linhasbuffer");
  imp.LinhasEntreCupons = Inteiro(c, "linhaspular");
  imp.EspacoEntreLinhas = Inteiro(c, "espacoentrelinhas");
  imp.ColunasFonteNormal = Inteiro(c, "colunas");
  imp.ControlePorta = c.B("controleporta");
  imp.CortaPapel = c.B("cortarpapel");
  // The one setting fixed here instead of being read from the configuration.
  imp.TraduzirTags = true;
  imp.IgnorarTags = c.B("ignorartags");
  imp.PaginaDeCodigo = Inteiro(c, "paginadecodigo");
  imp.ConfigBarras.MostrarCodigo = c.B("hri");
  imp.ConfigBarras.LarguraLinha = Inteiro(c, "largura");
  imp.ConfigBarras.Altura = Inteiro(c, "altura");
  imp.ConfigQRCode.Tipo = Inteiro(c, "tipo");
  imp.ConfigQRCode.LarguraModulo = Inteiro(c, "larguramodulo");
  imp.ConfigQRCode.ErrorLevel = Inteiro(c, "errorlevel");
  imp.ConfigLogo.KeyCode1 = Inteiro(c, "kc1");
  imp.ConfigLogo.KeyCode2 = Inteiro(c, "kc2");
  imp.ConfigLogo.FatorX = Inteiro(c, "fatorx");
  imp.ConfigLogo.FatorY = Inteiro(c, "fatory");
}

// The working folder wins over the program's folder. When neither holds the file the bare name is
// returned, so the result is never empty but may name a missing file. With the error_code
// overload, a path that cannot be examined counts as not found instead of throwing.
std::string ArquivoLogoImpressora() {
  std::error_code ec;
  if (std::filesystem::is_regular_file(kArquivoLogo, ec)) return kArquivoLogo;
  const std::string programa = PastaExecutavel() + kArquivoLogo;
  if (std::filesystem::is_regular_file(programa, ec)) return programa;
  return kArquivoLogo;
}

// repetirPergunta overrides semPergunta: the question returns after each reprint until it is
// declined, so two acceptances make three copies. Otherwise it is asked once, or not at all with
// semPergunta. Reprints never carry the logo.
void ImprimirTextoImpressora(TJsonObject config, const std::string& texto, const std::string& titulo,
                             bool imprimirLogo, bool semPergunta, bool repetirPergunta) {
  if (Trim(texto).empty()) return;
  TPosPrinter imp;
  ConfigurarImpressora(imp, config);
  if (Trim(imp.Porta).empty()) return;

  // The port is closed after each copy, so that a spooled printer has the
  // copy in hand before the operator is asked, and no printer stays held
  // while the question waits.
  auto imprimir = [&](bool comLogo) {
    imp.Ativar();
    if (comLogo) {
      try {
        imp.ImprimirLogo();
      } catch (const std::exception&) {
        // A missing logo never stops the receipt.
      }
    }
    imp.Imprimir(texto);
    imp.Desativar();
  };
  auto reimprimir = [&] { return dialogos().Perguntar("Reemprimir " + titulo + "?", TTipoMensagem::Informacao); };

  imprimir(imprimirLogo);
  if (repetirPergunta) {
    while (reimprimir()) imprimir(false);
  } else if (!semPergunta && reimprimir()) {
    imprimir(false);
  }
}

void GravarLogoNaImpressora(TJsonObject config) {
  std::string falha;
  {
    // When GravarLogo throws, Desativar is skipped; the end of this block then destroys imp before
    // the message opens, which is why falha is declared outside it.
    TPosPrinter imp;
    ConfigurarImpressora(imp, config);
    if (Trim(imp.Porta).empty()) return;
    try {
      imp.Ativar();
      imp.GravarLogo(ArquivoLogoImpressora());
      imp.Desativar();
    } catch (const std::exception& e) {
      falha = e.what();
    }
  }
  // Shown once the port is closed again.
  if (!falha.empty()) dialogos().Aviso(kFalhaLogo + falha);
}
