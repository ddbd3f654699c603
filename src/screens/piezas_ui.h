#pragma once
// The screen kit every screen builds with: an image, a plain or bound label, an image button,
// a button with an icon, the full-screen shade, and click handlers that hold their component
// only while it lives. Positions are local to the parent, in world units of the 1080 x 1920
// reference canvas.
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

// An icon centred on a button (a child named "Icono"), drawn over the button's own image.
vx::Image& Icono(vx::Engine& e, vx::Object& boton, const std::string& sprite, vx::Vec2 tam);

// A round-cornered button ("button") of side `tam` with an icon of 60 % of it.
vx::Object& BotonIcono(vx::Engine& e, const std::string& nombre, vx::Object* padre,
                       const std::string& icono, vx::Vec3 pos, float tam,
                       std::function<void()> accion = {});

// Covers the whole canvas, whatever the window's shape. With an opacity above 0 it darkens
// what lies beneath ("shade", black at that opacity); with `tomaToques` it takes the taps
// meant for the buttons beneath it.
inline constexpr float kLadoSombra = 6000;
vx::Object& Sombra(vx::Engine& e, const std::string& nombre, vx::Object* padre, float opacidad,
                   bool tomaToques = true);

// Keeps a one-line label inside its width: when its text is longer than the width holds at
// `letra`, the size shrinks to fit (down to 60 % of it; below that the text wraps). Texts
// change with the language, so it looks again whenever the text changes. The width a
// character takes is an average of the game's font (DejaVu Sans), Latin and Cyrillic alike.
class TextoAjustado : public vx::Component {
  public:
    float letra = 48;
    static constexpr float kAnchoLetra = 0.58f;  // average advance, in font sizes

    void Awake() override { Update(); }  // fitted before it shows (its text may be there)
    void Update() override;
    vx::Motion NextUpdate() const override;

  private:
    std::string visto_;
    bool primero_ = true;
};

// Lays a screen out for the window's shape. A window at least 1.3 times as wide as it is high
// is landscape: the reference canvas turns to 1920 x 1080, so that the screen's parts stand
// side by side at the size the height allows instead of a portrait column scaled down to it.
// (Nearer to square, the portrait column shows the board larger.) `aplicar` moves the
// screen's parts; it runs when the tree is built and again on the first frame after a rotation
// or a resize turns the window over. Put it on a root made before the screen's other parts, so
// that their Update sees the new layout in that same frame.
class Orientacion : public vx::Component {
  public:
    static constexpr vx::Vec2 kLienzoVertical{1080, 1920};
    static constexpr vx::Vec2 kLienzoApaisado{1920, 1080};
    // Landscape for a screen of this size (pixels).
    static constexpr float kAspectoApaisado = 1.3f;
    static bool Apaisada(vx::Vec2 pantalla) { return pantalla.x >= kAspectoApaisado * pantalla.y; }

    std::function<void(bool apaisada)> aplicar;

    void Awake() override { Comprobar(); }
    void Update() override { Comprobar(); }
    vx::Motion NextUpdate() const override {
        return aplicada_ == int(Apaisada(engine().camera().screenSize)) ? vx::Motion::Still
                                                                        : vx::Motion::Moving;
    }
    // The layout now applied: -1 none yet, 0 portrait, 1 landscape.
    int aplicada() const { return aplicada_; }

  private:
    void Comprobar();
    int aplicada_ = -1;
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
// A click handler that calls `accion(c)` while the component lives.
template <class C, class F>
std::function<void()> Con(C& c, F accion) {
    vx::Ref<C> ref = &c;
    return [ref, accion] {
        if (ref) accion(*ref.get());
    };
}

// Sets what a click on `boton` (an object with a vx::Button) does.
void AlPulsar(vx::Object& boton, std::function<void()> accion);

// Colours of the shell's art.
inline constexpr vx::Color kTextoClaro{0.78f, 0.84f, 1.0f, 1.0f};
inline constexpr vx::Color kTextoOscuro{0.10f, 0.13f, 0.35f, 1.0f};

}  // namespace vorlix::ui
