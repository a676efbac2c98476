#include "model.fechamento.impressoes.h"

#include <exception>

#include "dialogos.h"

namespace {

// Runs one step; what it raises is shown (an abort was shown already) and
// the next step runs all the same.
template <typename F>
void Etapa(F&& etapa) {
  try {
    etapa();
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
}

}  // namespace

void ImprimirAposFechamento(TJsonObject& DadosVenda, bool imprimirComprovanteTroca, const TExecutarRemoto& remoto) {
  (void)imprimirComprovanteTroca;
  int64_t modelo = DadosVenda.Ler("modelo_conversao_id").AsInteger();
  if (modelo == 1 || modelo == 2) {
    Etapa([&] {
      ConverterVendaFiscal(DadosVenda.Clonar(), static_cast<int>(DadosVenda.Ler("serie_conversao_id").AsInteger()),
                           static_cast<int>(modelo), DadosVenda, remoto);
    });
  }
}
