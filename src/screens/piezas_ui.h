#pragma once
// Small builders shared by the splash, menu, settings and consent screens: an image, a plain
// or bound label, an image button. Positions are local to the parent, in world units of the
// 1080 x 1920 reference canvas.
#include <functional>
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"

namespace vorlix::ui {

vx::Image& Imagen(vx::Engine& e, const std::string& nombre, vx::Object* padre,
                  const std::string& sprite, vx::Vec2 tam, vx::Vec3 pos = {});

// A plain label.
vx::Label& Texto(vx::Engine& e, const std::string& nombre, vx::Object* padre,
                 const std::string& texto, vx::Vec3 pos, vx::Vec2 tam, float letra,
                 vx::Color color = vx::Color::White());

// A label bound to a text code: it shows the code's text in the current language.
vx::Label& Etiqueta(vx::Engine& e, const std::string& nombre, vx::Object* padre, const char* codigo,
                    vx::Vec3 pos, vx::Vec2 tam, float letra, vx::Color color = vx::Color::White());

// An image that is a button; `accion` runs on a click.
vx::Object& Boton(vx::Engine& e, const std::string& nombre, vx::Object* padre,
                  const std::string& sprite, vx::Vec3 pos, vx::Vec2 tam,
                  std::function<void()> accion);

// Keeps a one-line label inside its width: when its text is longer than the width holds at
// `letra`, the size shrinks to fit (down to 60 % of it; below that the text wraps). Texts
// change with the language, so it looks again whenever the text changes. The width a
// character takes is an average of the game's font (DejaVu Sans), Latin and Cyrillic alike.
class TextoAjustado : public vx::Component {
  public:
    float letra = 48;
    static constexpr float kAnchoLetra = 0.58f;  // average advance, in font sizes

    void Update() override;

  private:
    std::string visto_;
    bool primero_ = true;
};

// Makes a label shrink to fit its width (see TextoAjustado).
vx::Label& Ajustado(vx::Label& label);

// A click handler that calls `accion` on `c` while the component lives.
template <class C>
std::function<void()> Llamar(C& c, void (C::*accion)()) {
    vx::Ref<C> ref = &c;
    return [ref, accion] {
        if (ref) (ref.get()->*accion)();
    };
}
template <class C>
std::function<void()> Llamar(C& c, void (C::*accion)(int), int valor) {
    vx::Ref<C> ref = &c;
    return [ref, accion, valor] {
        if (ref) (ref.get()->*accion)(valor);
    };
}

// Colours of the shell's art.
inline constexpr vx::Color kTextoClaro{0.78f, 0.84f, 1.0f, 1.0f};
inline constexpr vx::Color kTextoOscuro{0.10f, 0.13f, 0.35f, 1.0f};

}  // namespace vorlix::ui
