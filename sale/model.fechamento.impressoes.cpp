#include "model.fechamento.impressoes.h"

#include <exception>
#include <string>

#include "dialogos.h"
#include "formatacao.h"
#include "funcoes.h"
#include "report.escpos.h"
#include "report.escpos.promissoria.h"
#include "report.escpos.venda.h"
#include "sessao.ganchos.h"
#include "talmera_pdv.sessao.h"

namespace {

// Runs one step; what it raises is shown (an abort was shown already) and
// the next step runs all the same: a dead printer never keeps the fiscal
// document from being issued nor the wizard from closing.
template <typename F>
void Etapa(F&& etapa) {
  try {
    etapa();
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
}

enum class TPergunta { Nunca, Uma, AteNao };

void Imprimir(const std::string& texto, const std::string& titulo, TPergunta pergunta) {
  Sessao->ImprimirTexto(texto, titulo, true, pergunta == TPergunta::Nunca, pergunta == TPergunta::AteNao);
}

void DavCupom(TJsonObject venda) {
  std::string texto;
  MontarCupomDav(venda, texto);
  Imprimir(texto, "venda", TPergunta::Uma);
}

// Direct printing with the cupom model prints the ESC/POS DAV at once;
// otherwise the operator picks the model (0 is the ESC/POS DAV, any other
// answer goes to the page layouts, which print nothing for -1).
void ImprimirDavFechamento(TJsonObject venda) {
  if (Sessao->GetImpressaoDireta()) {
    if (Sessao->GetModeloImpressao() == "cupom") {
      DavCupom(venda);
      return;
    }
    Sessao->ImprimirDav(venda, Sessao->EscolherModeloImpressao());
    return;
  }
  TJsonObject escolha = Sessao->EscolherModeloImpressao();
  if (escolha.Ler("modelo").AsInteger() == 0) DavCupom(venda);
  else Sessao->ImprimirDav(venda, escolha);
}

void ChamarRelatorio(const std::function<bool(const TJsonObject&)>& gancho, const char* nome, TJsonObject dados) {
  if (!gancho) {
    GravarLog(std::string("Rotina sem registro: ") + nome);
    return;
  }
  gancho(dados);
}

void ImprimirPromissorias(TJsonObject venda) {
  bool promissoria = Sessao->GetPrintPromissoria(), carne = Sessao->GetPrintCarne();
  if (!promissoria && !carne) return;
  TJsonObject dados = MontarDadosPromissoria(venda);
  if (promissoria) {
    if (Sessao->GetModeloPromissoria() == "cupom") {
      std::string texto;
      MontarPromissoria(venda, texto);
      Imprimir(texto, "Promissoria", TPergunta::Uma);
    } else {
      ChamarRelatorio(GanchosSessao().VisualizarPromissorias, "VisualizarPromissorias", dados);
    }
  }
  if (carne) ChamarRelatorio(GanchosSessao().VisualizarCarne, "VisualizarCarne", dados);
}

bool TemDesdobramento(TJsonObject venda) {
  TJsonValor d = venda.Ler("desdobramento");
  return d.IsArray() && d.AsArray().Count() > 0;
}

}  // namespace

void ImprimirAposFechamento(TJsonObject& DadosVenda, bool imprimirComprovanteTroca, const TExecutarRemoto& remoto) {
  Etapa([&] {
    std::string aviso;
    MontarAviso(aviso);
    Imprimir(aviso, "aviso", TPergunta::Nunca);
  });
  int64_t modelo = DadosVenda.Ler("modelo_conversao_id").AsInteger();
  if (modelo == 1 || modelo == 2) {
    Etapa([&] {
      ConverterVendaFiscal(DadosVenda.Clonar(), static_cast<int>(DadosVenda.Ler("serie_conversao_id").AsInteger()),
                           static_cast<int>(modelo), DadosVenda, remoto);
    });
  } else {
    Etapa([&] { ImprimirDavFechamento(DadosVenda); });
  }
  if (imprimirComprovanteTroca) {
    Etapa([&] {
      std::string texto;
      MontarComprovanteTroca(DadosVenda, texto);
      Imprimir(texto, "Comprovante Troca", TPergunta::AteNao);
    });
  }
  if (!Trim(TextoDe(DadosVenda, "contra_vale_off")).empty()) {
    Etapa([&] {
      std::string texto;
      MontarContraVale(DadosVenda, texto);
      Imprimir(texto, "Contra - Vale", TPergunta::Uma);
    });
  }
  if (TemDesdobramento(DadosVenda)) Etapa([&] { ImprimirPromissorias(DadosVenda); });
}
