/*
 * Small behaviours around a match: the pointer's entrance, a tap kept from the opening, dust and
 * winning particles, a fade of header and footer, and the debug settings. Most advance by the
 * engine's delta time in Update, and two also tell the engine through NextUpdate whether they
 * still need frames. Kept taps go straight to the game's JugarColumna, while scripted debug moves
 * are sent as pointer presses.
 */
#include "screens/comportamientos_juego.h"

#include <algorithm>
#include <sstream>

#include "app/audio_manager.h"
#include "app/game_manager.h"
#include "board/ctrl_caja.h"
#include "board/ctrl_ficha_actual.h"
#include "core/settings.h"
#include "engine/ui.h"
#include "match/ctrl_game.h"

namespace vorlix {

void AparicionPuntero::Update() {
    const long long frame = engine().frame();
    if (frame != ultimoFrame_ + 1) {
        // Hidden until now: the pointer has just been shown.
        t_ = 0;
        if (puntero) puntero->Ready();
    }
    ultimoFrame_ = frame;
    t_ = std::min(1.0f, t_ + engine().deltaTime() / duracion);
    // Eases out: halfway through, t_ = 0.5 gives u = 0.75 and a scale of 0.9375.
    const float u = 1 - (1 - t_) * (1 - t_);
    object().scale = 0.75f + 0.25f * u;
}

vx::Motion AparicionPuntero::NextUpdate() const {
    // Updated in the frame before, it only scales its own object; called in every frame
    // (skipped ones too), it never takes a skip for the pointer being shown again.
    return ultimoFrame_ == engine().frame() ? vx::Motion::Alone : vx::Motion::Moving;
}

void ToqueTemprano::Update() {
    if (!game) return;
    const Ctrl_FichaActual& puntero = *game->fichaAct;
    if (columna_ >= 0 && puntero.ready) {
        const int columna = columna_;
        // Cleared before the move is played, so one kept tap plays once.
        columna_ = -1;
        game->JugarColumna(columna, true);
        return;
    }
    // `ready` is never lowered: only the opening's taps are kept.
    const vx::Pointer& p = engine().pointer();
    // A later tap during the opening replaces the column kept before.
    if (p.released && !puntero.ready && game->iniciado && game->EnBandaDeToque(p.position))
        columna_ = game->ctrlCaja->ObtColumnaCLickMasCercana();
}

// A kept column asks for frames until the pointer is ready, since Update is what plays it.
vx::Motion ToqueTemprano::NextUpdate() const {
    return columna_ < 0 && !engine().pointer().released ? vx::Motion::Still : vx::Motion::Moving;
}

void AnimPolvo::Update() {
    t_ = std::min(1.0f, t_ + engine().deltaTime() / duracion);
    object().scale = 0.7f + 0.6f * t_;
    if (auto* img = object().Get<vx::Image>()) img->color.a = 1 - t_;
    if (t_ >= 1) object().SetActive(false);
}

void ParticulasWin::Update() {
    const float dt = engine().deltaTime();
    int i = 0;
    for (const auto& c : object().children()) {
        vx::Object& p = *c;
        // The child's index varies the motion: four fall speeds, from 0.7 to 1.0 of velocidad, and
        // alternating spin.
        p.localPosition.y -= velocidad * (0.7f + 0.1f * float(i % 4)) * dt;
        p.localRotation.z += (i % 2 ? 140.0f : -110.0f) * dt;
        // Adding the height instead of setting it keeps the overshoot, so -905 becomes 95 and the
        // spacing holds.
        if (p.localPosition.y < -900) p.localPosition.y += 1000;
        ++i;
    }
}

vx::Sequence QuitarCabeceraYPie(vx::Ref<vx::Object> cabecera, vx::Ref<vx::Object> pie, float segs) {
    float t = 0;
    // With segs at 0 or below the loop is skipped, which also avoids the division, and both
    // objects are hidden at once. The references are tested again after each wait.
    while (t < segs) {
        t += co_await vx::NextFrame();
        const float alpha = std::max(0.0f, 1 - t / segs);
        for (const auto* o : {&cabecera, &pie})
            if (*o)
                if (auto* g = (*o)->Get<vx::CanvasGroup>()) g->alpha = alpha;
    }
    if (cabecera) cabecera->SetActive(false);
    if (pie) pie->SetActive(false);
}

void OpcionesDebug::Awake() {
    // The run's state lives on the game manager, which lasts the whole run.
    if (!GameManager::Instance || GameManager::Instance->opcionesDebugAplicadas) return;
    GameManager::Instance->opcionesDebugAplicadas = true;
    // Any value other than "1" means two players.
    if (vx::Settings::Has("debug_players"))
        GameManager::Instance->numJugadores = vx::Settings::Get("debug_players") == "1" ? 1 : 2;
    if (vx::Settings::Has("debug_crazy"))
        GameManager::Instance->modoLoco = vx::Settings::Get("debug_crazy") == "1";
    if (vx::Settings::Has("debug_sound") && AudioManager::Instance)
        AudioManager::Instance->SetVolumeForRun(vx::Settings::Get("debug_sound") != "0");
}

std::vector<int> JugadasDebug::Leer(const std::string& texto) {
    std::vector<int> columnas;
    std::stringstream ss(texto);
    std::string parte;
    // Parts that are not a single digit from 0 to 6 are dropped: "3,x,12,4" gives 3 and 4.
    while (std::getline(ss, parte, ','))
        if (parte.size() == 1 && parte[0] >= '0' && parte[0] <= '6')
            columnas.push_back(parte[0] - '0');
    return columnas;
}

void JugadasDebug::Update() {
    if (espera_ > 0) {
        --espera_;
        return;
    }
    if (siguiente_ >= columnas.size() || !game->iniciado || !game->fichaAct->ready ||
        !game->fichaAct->object().activeInHierarchy())
        return;
    // siguiente_ moves on as the tap is sent, whether or not the drop is accepted. The target is
    // the column's x at the pointer's own height, turned into screen coordinates because the press
    // enters as a visitor's would.
    const vx::Vec3 objetivo{game->ctrlCaja->ObtPosXColumna(columnas[siguiente_++]),
                            game->fichaAct->object().position().y, 0};
    const vx::Vec2 pantalla = engine().camera().WorldToScreen(objetivo);
    engine().PointerDown(pantalla);
    engine().PointerUp(pantalla);
    // Let the tap arrive; a refused drop (a full column) goes on with the next move.
    espera_ = 2;
}

}  // namespace vorlix
