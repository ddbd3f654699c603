/*
 * Drives one piece: its fall, its arrival report and which of its images show. While moviendo is
 * set, Update moves it toward posYObj and, on reaching it, calls FichaColocada. SetJugador and
 * SetTipo pick the body sprite and the face or icon, and the Mostrar helpers skip references that
 * are not set.
 */
#include "board/ctrl_ficha.h"

#include "app/audio_manager.h"
#include "core/trace.h"
#include "match/ctrl_game.h"

namespace vorlix {
namespace {
void Mostrar(const vx::Ref<vx::Image>& img, bool visible) {
    if (img) img->object().SetActive(visible);
}
void Mostrar(const vx::Ref<vx::Object>& obj, bool visible) {
    if (obj) obj->SetActive(visible);
}
}  // namespace

void CtrlFicha::Update() {
    if (!moviendo) return;
    vx::Object& o = object();
    const vx::Vec3 objetivo{o.localPosition.x, posYObj, o.localPosition.z};
    o.localPosition = vx::MoveTowards(o.localPosition, objetivo, engine().deltaTime() * velMov);
    // The exact comparison relies on MoveTowards stopping on the target instead of passing it.
    if (vx::Distance(o.localPosition, objetivo) == 0.0f) {
        // Cleared before the report, so a new move begun inside FichaColocada is not cancelled
        // here.
        moviendo = false;
        if (ctrlGame) ctrlGame->FichaColocada(this);
    }
}

void CtrlFicha::SetJugador(int iJug) {
    iJugador = iJug;
    if (imgFicha) imgFicha->sprite = iJug == 1 ? sFichaP1 : sFichaP2;
}

void CtrlFicha::SetJugador(int iJug, Tipo pTipo) {
    SetJugador(iJug);
    SetTipo(pTipo);
}

void CtrlFicha::SetTipo(Tipo pTipo) {
    tipo = pTipo;
    if (pTipo == Tipo::Normal) {
        Mostrar(sBomba, false);
        Mostrar(sMartillo, false);
        Mostrar(sSacar, false);
        Mostrar(cara, true);
        return;
    }
    Mostrar(cara, false);
    // Exactly one kind icon: selecting one special kind hides the other's.
    Mostrar(sMartillo, pTipo == Tipo::Martillo);
    Mostrar(sBomba, pTipo == Tipo::Bomba);
}

vx::Sequence CtrlFicha::EsperarYMarcarGanador(float segs) {
    // Growing segs staggers the marks: 0, 1 and 2 wait 0, 0.25 and 0.5 s.
    co_await vx::Wait(segs * 0.25f);
    if (ctrlGame) {
        AudioManager::Instance->PlaySound(ctrlGame->audio_marcar4, 1.0f, true, "audio_marcar4");
    }
    Desactivar(false);
    Mostrar(marcaGanador, true);
}

void CtrlFicha::MostrarCara(const vx::Ref<vx::Object>& visible) {
    // If visible is none it matches no face that is set, so all of them are hidden.
    for (const auto* c : {&caraNormal, &caraTriste, &caraContenta, &caraAsustada})
        Mostrar(*c, *c == visible);
}

void CtrlFicha::SetCaraNormal() {
    MostrarCara(caraNormal);
}
void CtrlFicha::SetCaraFeliz() {
    MostrarCara(caraContenta);
}
void CtrlFicha::SetCaraTriste() {
    MostrarCara(caraTriste);
}
void CtrlFicha::SetCaraAsustado() {
    MostrarCara(caraAsustada);
}

void CtrlFicha::Desactivar(bool desactivar) {
    if (imgFicha) imgFicha->color = desactivar ? colorDesactivado : vx::Color::White();
}

}  // namespace vorlix
