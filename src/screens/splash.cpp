/*
 * Builds the splash as a tree of images and plays it from one running clock. ConstruirSplash
 * creates the background, the row of pieces and the logo, and hands the animation references to
 * the moving parts. On each Update the animation adds the frame's time to t_ and computes
 * positions, scales and sprites straight from it, so a long frame skips ahead without drifting.
 * Two latches let the sound and the change of screen fire a single time. A static initialiser
 * registers the builder under the screen's name.
 */
#include "screens/splash.h"

#include <algorithm>
#include <string>

#include "app/screen_names.h"
#include "app/sounds.h"
#include "engine/ui.h"
#include "screens/persistent.h"
#include "screens/piezas_ui.h"
#include "shell/splash_anim_functions.h"
#include "texts/text_codes.h"

namespace vorlix {
namespace {

// A piece waiting at 1100 and 170 high has its lower edge at 1015, clear of the canvas top at 960.
constexpr float kFichasY = -250;
constexpr float kFichasDesde = 1100;  // above the top edge
constexpr float kFichaSplashTam = 170;

// 0 .. 1, easing out with a small overshoot.
float SalidaConRebote(float u) {
    // Sets the overshoot: with 1.7 the curve starts at 0, peaks near 1.10 at u = 0.58 and settles
    // at exactly 1.
    const float c = 1.7f;
    const float v = u - 1;
    return 1 + (c + 1) * v * v * v + c * v * v;
}

}  // namespace

void AnimacionSplash::Update() {
    t_ += engine().deltaTime();
    if (logo) {
        const float u = std::clamp(t_ / 0.4f, 0.0f, 1.0f);
        logo->scale = 0.5f + 0.5f * SalidaConRebote(u);
        if (auto* g = logo->Get<vx::CanvasGroup>()) g->alpha = u;
    }
    if (fichas) {
        int i = 0;
        for (const auto& f : fichas->children()) {
            const float inicio = tPrimeraFicha + intervalo * float(i);
            const float u = std::clamp((t_ - inicio) / caida, 0.0f, 1.0f);
            // Hidden until its own start: piece 3 begins at 0.25 + 3 * 0.25 = 1.0 s and lands at
            // 1.2 s.
            f->SetActive(t_ >= inicio);
            // Falling: speed grows as it comes down.
            f->localPosition.y = kFichasDesde + (kFichasY - kFichasDesde) * u * u;
            // The row smiles once it is lit.
            if (vx::Object* cara = f->Find("Cara"))
                cara->Get<vx::Image>()->sprite = t_ >= tMarcas ? "cara_contenta" : "cara_normal";
            if (vx::Object* marca = f->Find("Marca")) {
                marca->SetActive(t_ >= tMarcas);
                marca->localRotation.z = -90.0f * std::max(0.0f, t_ - tMarcas);
                marca->scale = std::clamp((t_ - tMarcas) / 0.2f, 0.0f, 1.0f);
            }
            ++i;
        }
    }
    // t_ stays past tSonido from here on, so without the latch the jingle would start again every
    // frame.
    if (!sonado_ && t_ >= tSonido) {
        sonado_ = true;
        if (funciones) funciones->PlaySound();
    }
    if (!salido_ && t_ >= tSalida) {
        salido_ = true;
        if (funciones) funciones->GoToScene();
    }
}

void ConstruirSplash(vx::Engine& e) {
    CrearObjetoPersistente(e);
    ui::Imagen(e, "Fondo", nullptr, "fondo", {1600, 2600}).object().Add<vx::FillScreen>().mode =
        vx::FillScreen::Mode::Cover;

    vx::Object& splash = e.Create("Splash");
    SplashAnimFunctions& funciones = splash.Add<SplashAnimFunctions>();
    funciones.sound = Sonidos::Obt("splash");
    funciones.sceneToGo = kPantallaMenu;
    AnimacionSplash& anim = splash.Add<AnimacionSplash>();
    anim.funciones = &funciones;

    // The pieces first: they fall behind the logo.
    vx::Object& fichas = e.Create("Fichas", &splash);
    for (int i = 0; i < 4; ++i) {
        // x runs -270, -90, 90, 270: centred on 0, with 10 units between neighbours.
        vx::Image& f = ui::Imagen(e, "Ficha" + std::to_string(i), &fichas, "ficha_roja",
                                  {kFichaSplashTam, kFichaSplashTam},
                                  {-270 + 180 * float(i), kFichasDesde, 0});
        ui::Imagen(e, "Cara", &f.object(), "cara_normal",
                   {kFichaSplashTam * 0.72f, kFichaSplashTam * 0.72f});
        vx::Image& marca = ui::Imagen(e, "Marca", &f.object(), "marca_ganador",
                                      {kFichaSplashTam * 1.3f, kFichaSplashTam * 1.3f});
        marca.object().SetActive(false);
        f.object().SetActive(false);
    }
    anim.fichas = &fichas;

    vx::Image& logo = ui::Imagen(e, "Logo", &splash, "logo_vorlix", {900, 312}, {0, 280, 0});
    // Opacity 0 and scale 0.5 are what Update computes at t_ = 0, so the logo does not jump on the
    // first frame.
    logo.object().Add<vx::CanvasGroup>().alpha = 0;
    logo.object().scale = 0.5f;
    anim.logo = &logo.object();
    ui::Ajustado(ui::Etiqueta(e, "Lema", &splash, text_codes::SPLASH_TAGLINE, {0, 70, 0}, {900, 90},
                              60, ui::kTextoClaro));
}

namespace {
[[maybe_unused]] const bool kSplashRegistrado =
    (vx::Engine::RegisterScreen(kPantallaSplash, ConstruirSplash), true);
}  // namespace

}  // namespace vorlix
