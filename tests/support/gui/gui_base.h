// Helpers for the offscreen form tests: find widgets and actions by object
// name, type into inputs, press keys, and wait while the event loop runs.
#ifndef TESTS_SUPPORT_GUI_GUI_BASE_H
#define TESTS_SUPPORT_GUI_GUI_BASE_H

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QWidget>
#include <chrono>
#include <functional>
#include <string>

// The child of that name, failing the test when missing.
template <class T = QWidget>
T* Achar(QObject* raiz, const char* nome) {
  T* w = raiz->findChild<T*>(QString::fromLatin1(nome));
  EXPECT_NE(w, nullptr) << "sem o componente " << nome;
  return w;
}

// Runs the event loop until cond holds (true) or the time runs out (false).
bool ProcessarAte(const std::function<bool()>& cond, std::chrono::milliseconds limite = std::chrono::seconds(10));
// Runs the event loop for about that long.
void Processar(std::chrono::milliseconds tempo = std::chrono::milliseconds(50));

// Types the text into the focused-or-named input, character by character.
void Digitar(QWidget* w, const QString& texto);
void Tecla(QWidget* w, int tecla, Qt::KeyboardModifiers mod = Qt::NoModifier);
void Disparar(QObject* raiz, const char* nomeAcao);

// Shows the window and runs the event loop until it is the active one;
// false when it never became active.
bool Mostrar(QWidget* w);

// The modal window on top, waited for while the event loop runs and made
// the active one; nullptr when none came up in time.
QWidget* EsperarModal(std::chrono::milliseconds limite = std::chrono::seconds(10));

// Runs acao once on the next modal window that serve accepts, as soon as it
// is up and visible; a modal already up when this is called does not count.
// Polled every 20 ms from the event loop, for up to limite (so that a window
// that never comes cannot reach a later test).
void AoAbrirJanelaModal(std::function<bool(QWidget*)> serve, std::function<void(QWidget*)> acao,
                        std::chrono::milliseconds limite = std::chrono::seconds(30));
template <class T = QWidget>
void AoAbrirModal(std::function<void(T*)> acao, std::chrono::milliseconds limite = std::chrono::seconds(30)) {
  AoAbrirJanelaModal([](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
                     [acao = std::move(acao)](QWidget* w) { acao(static_cast<T*>(w)); }, limite);
}

// Renders the widget into a PNG (for looking at a form in a test run).
bool SalvarImagem(QWidget* w, const QString& arquivo);
// With PDV_IMAGENS_GUI set to a folder, renders the widget there as <nome>.png.
void GuardarImagem(QWidget* w, const char* nome);
// Every room's screens opened by name and the session hooks of documents/,
// as the program registers them at start.
void RegistrarTelas();
// A key where the focus is (else at the active window), through the shortcut map.
void TeclarNoFoco(int tecla);

#endif
