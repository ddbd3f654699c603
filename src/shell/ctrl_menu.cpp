#include "shell/ctrl_menu.h"

#include <algorithm>
#include <cmath>

#include "app/audio_manager.h"
#include "app/game_manager.h"
#include "app/pref_keys.h"
#include "app/screen_names.h"
#include "core/prefs.h"
#include "core/trace.h"
#include "services/firebase_manager.h"
#include "shell/juego_online.h"
#include "shell/pulsado.h"

namespace vorlix {
namespace {
void Evento(const char* parametro, const char* valor) {
    FirebaseManager::Instance->FirebaseEvent("vorlix", parametro, valor);
}
}  // namespace

void Ctrl_Menu::SonarClick() {
    AudioManager::Instance->PlayClick(1.0f);
}

void Ctrl_Menu::Disparar(const char* trigger) {
    if (auto* animator = object().Get<vx::Animator>()) animator->SetTrigger(trigger);
}

void Ctrl_Menu::Start() {
    AudioPlayer musica = AudioManager::Instance->PlaySound(audio_menu, 1.0f, true, "audio_menu");
    if (musica) musica->SetLoop(true);
    if (fondo && fondo->step > 0) StartSequence(EsperarPasoFondo());
}

vx::Sequence Ctrl_Menu::EsperarPasoFondo() {
    while (fondo) {
        // One repetition of the texture in world units, and one step in texture units.
        const vx::Object& o = fondo->object();
        const float unidades = o.size.x * o.WorldScale() / std::max(1e-6f, fondo->uvRect.w);
        const float paso = fondo->step / std::max(1e-6f, unidades);
        const float x = fondo->uvRect.x;
        // A hundredth of a step past it, so that the drift summed frame by frame is surely
        // over the step in the frame the wait ends.
        const float siguiente = (std::floor(x / paso + 0.01f) + 1.01f) * paso;
        co_await vx::Wait((siguiente - x) / velFondo);
    }
}

void Ctrl_Menu::Update() {
    // Started to join a friend's room (a shared link): there at once, once the consent
    // window, when it is shown, has been answered.
    if (!JuegoOnline::ObtSalaInicial().empty() && vx::Prefs::GetInt(PrefKeys::GdprShown, 0) != 0) {
        GameManager::Instance->numJugadores = 2;
        engine().LoadScreen(kPantallaOnline);
        return;
    }
    if (!fondo) return;
    vx::RawImage::Rect r = fondo->uvRect;
    const float paso = velFondo * engine().deltaTime();
    r.x += paso;
    r.y += paso;
    fondo->uvRect = r;
}

void Ctrl_Menu::ClickSettings() {
    Pulsado("settings");
    SonarClick();
    if (!vSettings) return;
    if (vx::Trace::On() && !vSettings->activeSelf()) vx::Trace::Emit(vx::ev::Show{"vSettings"});
    vSettings->SetActive(true);
}

void Ctrl_Menu::ClickModoLoco() {
    Pulsado("crazy");
    SonarClick();
    GameManager::Instance->modoLoco = true;
    Disparar("selec_rival");
    Evento("jugar_modo", "loco");
}

void Ctrl_Menu::ClickModoClasico() {
    Pulsado("classic");
    SonarClick();
    GameManager::Instance->modoLoco = false;
    Disparar("selec_rival");
    Evento("jugar_modo", "clasico");
}

void Ctrl_Menu::ClickVolverModo() {
    Pulsado("back");
    SonarClick();
    Disparar("volver");
}

void Ctrl_Menu::ClickVsCpu() {
    Pulsado("vs_cpu");
    SonarClick();
    GameManager::Instance->numJugadores = 1;
    engine().LoadScreen(kPantallaJuego);
    Evento("jugar_vs", "vscpu");
}

void Ctrl_Menu::Click2Players() {
    Pulsado("two_players");
    SonarClick();
    GameManager::Instance->numJugadores = 2;
    engine().LoadScreen(kPantallaJuego);
    Evento("jugar_vs", "players2");
}

void Ctrl_Menu::ClickOnline() {
    Pulsado("online");
    SonarClick();
    GameManager::Instance->numJugadores = 2;
    engine().LoadScreen(kPantallaOnline);
    Evento("jugar_vs", "online");
}

void Ctrl_Menu::ClickRate() {
    Pulsado("rate");
    GameManager::Instance->RateSi();
}

}  // namespace vorlix
