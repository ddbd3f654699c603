#include "screens/persistent.h"

#include "app/audio_manager.h"
#include "app/game_manager.h"
#include "app/sounds.h"
#include "engine/ui.h"
#include "screens/piezas_ui.h"
#include "services/firebase_manager.h"
#include "texts/game_texts_container.h"
#include "texts/text_codes.h"

namespace vorlix {
namespace {

// A text button of the rating window: the click sound, then the game manager's answer.
vx::Object& Boton(vx::Engine& e, vx::Object& padre, const char* nombre, const char* codigo,
                  vx::Vec3 pos, void (GameManager::*accion)()) {
    vx::Object& o = ui::Boton(e, nombre, &padre, "button", pos, {340, 150}, [accion] {
        if (AudioManager::Instance) AudioManager::Instance->PlayClick(1.0f);
        (GameManager::Instance.get()->*accion)();
    });
    ui::Etiqueta(e, "Texto", &o, codigo, {}, {320, 130}, 56);
    return o;
}

// The rating window: a question and a yes and a no button over a shade that keeps taps
// from what lies beneath. It comes up at the end of a match, together with the end window
// under the board, so it stands above the board: the marked line and the result stay in
// sight, through a light shade.
constexpr vx::Vec2 kRatePanelTam{900, 540};

vx::Object& CrearVentanaRate(vx::Engine& e, vx::Object& padre) {
    vx::Object& v = e.Create("vRate", &padre);
    ui::Sombra(e, "Sombra", &v, 0.35f);
    vx::Object& panel =
        ui::Imagen(e, "Panel", &v, "panel", kRatePanelTam, {0, kRatePanelY, 0}).object();
    ui::Etiqueta(e, "Pregunta", &panel, text_codes::RATE_QUESTION, {0, 85, 0}, {820, 230}, 56);
    Boton(e, panel, "BotSi", text_codes::RATE_YES, {-200, -150, 0}, &GameManager::RateSi);
    vx::Object& no =
        Boton(e, panel, "BotNo", text_codes::RATE_NO, {200, -150, 0}, &GameManager::RateNo);
    // Enter, like Escape, answers no: yes leaves the game for the store.
    no.Add<vx::DefaultFocus>();
    v.Add<vx::BackButton>().button = &no;
    v.SetActive(false);
    return v;
}

}  // namespace

vx::Object& CrearObjetoPersistente(vx::Engine& engine) {
    // One construction: the creation calls run after the whole object is built, in the order
    // the components were added. A copy made while the object exists removes itself then.
    vx::Object* hecho = nullptr;
    engine.Build([&] {
        vx::Object& o = engine.Create("GameManager");
        hecho = &o;
        GameManager& gm = o.Add<GameManager>();
        o.Add<GameTextsContainer>();
        o.Add<AudioManager>().audioClick = Sonidos::Obt("click");
        o.Add<FirebaseManager>();
        gm.vRate = &CrearVentanaRate(engine, o);
    });
    // Inside a screen's build the creation calls have not run yet, and the new copy is still
    // whole; otherwise the first manager is the one that lives.
    return GameManager::Instance ? GameManager::Instance->object() : *hecho;
}

}  // namespace vorlix
