/*
 * Small building blocks from which the screens assemble their images, texts, buttons and shades.
 * The creation helpers build on one another: Boton adds a click action to an Imagen, and Etiqueta
 * adds a text code to a Texto. Two components react later, one refitting a label when its text
 * changes, the other switching the canvas when the window's shape does.
 */
#include "screens/piezas_ui.h"

#include <algorithm>

#include "texts/set_text.h"

namespace vorlix::ui {

// Estimates how many letters of the full size fit the object's width and scales by that share. If
// 10 fit, 12 letters turn size 70 into about 58, while 20 stop at the 0.6 floor, 42. Only a new
// text triggers a refit; a later change of width or letra does not.
void TextoAjustado::Update() {
    auto* label = object().Get<vx::Label>();
    if (!label || (!primero_ && label->text == visto_)) return;
    primero_ = false;
    visto_ = label->text;
    size_t letras = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped, so "Español" counts as 7 letters
    // although it takes 8 bytes.
    for (unsigned char c : visto_) letras += (c & 0xC0) != 0x80;  // code points of UTF-8
    const float caben = object().size.x / (kAnchoLetra * letra);
    const float escala = float(letras) > caben ? caben / float(letras) : 1.0f;
    // Scaling starts from letra, not from the current font size, so repeated refits do not add up.
    label->fontSize = letra * std::max(0.6f, escala);
}

// Keep this condition in step with the early return in Update: it reports movement exactly when
// Update would have work to do.
vx::Motion TextoAjustado::NextUpdate() const {
    const auto* label = object().Get<vx::Label>();
    return label && (primero_ || label->text != visto_) ? vx::Motion::Moving : vx::Motion::Still;
}

void Orientacion::Comprobar() {
    vx::Camera& camara = engine().camera();
    const bool apaisada = Apaisada(camara.screenSize);
    if (aplicada_ == int(apaisada)) return;
    aplicada_ = int(apaisada);
    // The canvas changes before the callback runs, so aplicar already sees the new reference size.
    camara.referenceSize = apaisada ? kLienzoApaisado : kLienzoVertical;
    if (aplicar) aplicar(apaisada);
}

// Takes the label's present font size as the full size, so set that first.
vx::Label& Ajustado(vx::Label& label) {
    label.object().Add<TextoAjustado>().letra = label.fontSize;
    return label;
}

vx::Image& Imagen(vx::Engine& e, const std::string& nombre, vx::Object* padre,
                  const std::string& sprite, vx::Vec2 tam, vx::Vec3 pos) {
    vx::Object& o = e.Create(nombre, padre);
    o.size = tam;
    o.localPosition = pos;
    vx::Image& img = o.Add<vx::Image>();
    img.sprite = sprite;
    return img;
}

vx::Label& Texto(vx::Engine& e, const std::string& nombre, vx::Object* padre,
                 const std::string& texto, vx::Vec3 pos, vx::Vec2 tam, float letra,
                 vx::Color color) {
    vx::Object& o = e.Create(nombre, padre);
    o.localPosition = pos;
    o.size = tam;
    vx::Label& l = o.Add<vx::Label>();
    l.text = texto;
    l.fontSize = letra;
    l.color = color;
    return l;
}

vx::Label& Etiqueta(vx::Engine& e, const std::string& nombre, vx::Object* padre, const char* codigo,
                    vx::Vec3 pos, vx::Vec2 tam, float letra, vx::Color color) {
    vx::Label& l = Texto(e, nombre, padre, "", pos, tam, letra, color);
    l.object().Add<SetText>().textCode = codigo;
    return l;
}

vx::Object& Boton(vx::Engine& e, const std::string& nombre, vx::Object* padre,
                  const std::string& sprite, vx::Vec3 pos, vx::Vec2 tam,
                  std::function<void()> accion) {
    vx::Object& o = Imagen(e, nombre, padre, sprite, tam, pos).object();
    o.Add<vx::Button>().onClick = std::move(accion);
    return o;
}

vx::Image& Icono(vx::Engine& e, vx::Object& boton, const std::string& sprite, vx::Vec2 tam) {
    return Imagen(e, "Icono", &boton, sprite, tam);
}

vx::Object& BotonIcono(vx::Engine& e, const std::string& nombre, vx::Object* padre,
                       const std::string& icono, vx::Vec3 pos, float tam,
                       std::function<void()> accion) {
    vx::Object& o = Boton(e, nombre, padre, "button", pos, {tam, tam}, std::move(accion));
    Icono(e, o, icono, {tam * 0.6f, tam * 0.6f});
    return o;
}

// With zero opacity no Image is added, yet the Button without an action can still catch taps.
// Callers that fetch the Image need an opacity above zero.
vx::Object& Sombra(vx::Engine& e, const std::string& nombre, vx::Object* padre, float opacidad,
                   bool tomaToques) {
    vx::Object& o = e.Create(nombre, padre);
    o.size = {kLadoSombra, kLadoSombra};
    if (opacidad > 0) {
        vx::Image& tinte = o.Add<vx::Image>();
        tinte.sprite = "shade";
        tinte.color = {0, 0, 0, opacidad};
    }
    if (tomaToques) o.Add<vx::Button>();
    return o;
}

// Replaces the earlier action; the object must already have a Button.
void AlPulsar(vx::Object& boton, std::function<void()> accion) {
    boton.Get<vx::Button>()->onClick = std::move(accion);
}

}  // namespace vorlix::ui
