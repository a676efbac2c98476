// The Qt side of the operator dialogs: message boxes, Yes/No questions, a
// text prompt, the registry of modal screens that the logic opens by class
// name, and the wait cursor hooks.
#ifndef PLATFORM_QT_DIALOGOS_QT_H
#define PLATFORM_QT_DIALOGOS_QT_H

#include <functional>
#include <map>
#include <string>

#include "dialogos.h"

class QWidget;

using TFabricaModal = std::function<void(const TJsonObject&)>;

class TDialogosQt : public Dialogos {
 public:
  void Mensagem(TTipoMensagem tipo, const std::string& texto, const std::string& titulo) override;
  bool Perguntar(const std::string& texto, TTipoMensagem tipo, const std::string& titulo) override;
  std::optional<std::string> PedirTexto(const std::string& titulo, const std::string& rotulo,
                                        const std::string& inicial, bool oculto) override;
  bool AbrirModal(const std::string& nomeClasse, const TJsonObject& argumentos) override;
  bool TelaRegistrada(const std::string& nomeClasse) const override { return Registrado(nomeClasse); }

  // A screen the logic may open by name; it runs modally inside the call.
  static void Registrar(const std::string& nomeClasse, TFabricaModal fabrica);
  // Whether a screen of that name was registered.
  static bool Registrado(const std::string& nomeClasse);
};

// Installs TDialogosQt and the cursor hooks; call once the QApplication exists.
void InstalarDialogosQt();

#endif
