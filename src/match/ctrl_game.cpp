#include "match/ctrl_game.h"

#include <string>

#include "ai/ctrl_ia4raya.h"
#include "app/audio_manager.h"
#include "app/game_manager.h"
#include "app/pref_keys.h"
#include "board/ctrl_caja.h"
#include "board/ctrl_casilla_select.h"
#include "board/ctrl_ficha.h"
#include "board/ctrl_ficha_actual.h"
#include "match/ctrl_turnos_locos.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "texts/text_codes.h"

namespace vorlix {
namespace {
// The middle of the seven columns, where the pointer stands at the start of every turn.
constexpr int kColumnaCentral = 3;

void Mostrar(const vx::Ref<vx::Object>& o, bool visible) {
    o->SetActive(visible);
}

AudioPlayer Sonar(const vx::Clip& clip) {
    return AudioManager::Instance->PlaySound(clip, 1.0f, true);
}
}  // namespace

// ---------------------------------------------------------------- set-up and opening

void Ctrl_Game::Start() {
    as_cancion = Sonar(audio_game);
    if (as_cancion) as_cancion->SetLoop(true);
    vsCpu = GameManager::Instance->numJugadores == 1;
    fichaAct->object().SetActive(false);
    lTurnos->object().Get<vx::CanvasGroup>()->alpha = 0;
    GameManager::Instance->MostrarBanner(true);
    ComprobarTutorial();
    const bool loco = GameManager::Instance->modoLoco;
    Mostrar(goMesaClasico, !loco);
    Mostrar(botRestart, !loco);
    Mostrar(goMesaLoco, loco);
    Mostrar(botTuto, loco);
    StartSequence(EsperarYPrepararTurno1());
}

void Ctrl_Game::ComprobarTutorial() {
    if (GameManager::Instance->modoLoco && vx::Prefs::GetInt(PrefKeys::TutorialVisto, 0) == 0)
        vTutorial->SetActive(true);
}

vx::Sequence Ctrl_Game::EsperarYPrepararTurno1() {
    co_await vx::Wait(0.1f);
    PrepararPrimerTurno();
    ActualizarBotonesSacaFichas(false);
    if (turnoPlayerI == 2 && vsCpu) StartSequence(EsperarMovIA());
}

void Ctrl_Game::PrepararPrimerTurno() {
    // 49 of the 100 values let player 2 begin.
    if (vx::Random::Range(0, 100) > 50) {
        if (vsCpu) iniciado = false;
        turnoPlayerI = 2;
        lTurnos->turnoToca = 2;
    }
    ActualizarIndicadoresTurno();
    lTurnos->Iniciar();
}

// ---------------------------------------------------------------- input

bool Ctrl_Game::TurnoHumano() const {
    return !vsCpu || turnoPlayerI == 1;
}

void Ctrl_Game::Update() {
    const vx::Pointer& p = engine().pointer();
    // Heights in screen pixels measured upward, so that the top marker has the larger value;
    // both bounds belong to the band.
    const vx::Camera& cam = engine().camera();
    const float alto = cam.screenSize.y - p.position.y;
    const float altoMax = cam.screenSize.y - cam.WorldToScreen(posYMaxJugar->position()).y;
    const float altoMin = cam.screenSize.y - cam.WorldToScreen(posYMinJugar->position()).y;
    if (alto > altoMax || alto < altoMin || !iniciado) return;

    if ((p.held || p.released) && TurnoHumano()) {
        const int columna = ctrlCaja->ObtColumnaCLickMasCercana();
        fichaAct->posXObj = ctrlCaja->ObtPosXColumna(columna);
        casillaSelect->SetCasillaPosY(ctrlCaja->BuscarPosLibreColumna(columna));
    }
    if (p.released && TurnoHumano() && fichaAct->ready) {
        AudioManager::Instance->PlaySound(AudioManager::Instance->audioClick, 1.0f, true);
        fichaAct->ColocarInsta();
        // A full column: input stays open and the same player may drop again.
        if (!ctrlCaja->ClickPantalla(tipoSeleccionado)) return;
        iniciado = false;
        fichaAct->object().SetActive(false);
        SonidoFicha(turnoPlayerI);
    }
}

void Ctrl_Game::SonidoFicha(int iJugador) {
    const std::vector<vx::Clip>& lista = iJugador == 1 ? lAudiosFichas1 : lAudiosFichas2;
    Sonar(lista.at(size_t(vx::Random::Range(0, int(lista.size())))));
}

// ---------------------------------------------------------------- landing and decision

void Ctrl_Game::FichaColocada(CtrlFicha* ctrlFicha) {
    // Pieces shifted down by a special effect land again; they were handled already.
    if (ctrlFicha->fichaUsada) return;
    ctrlFicha->fichaUsada = true;
    switch (ctrlFicha->tipo) {
        case TipoFicha::Normal:
            HumoFicha(ctrlFicha);
            ComprobarEstado();
            break;
        case TipoFicha::Bomba:
        case TipoFicha::Martillo:
            // The bomb and hammer effects start here once the special pieces are in.
            break;
        case TipoFicha::Sacar:
            break;
    }
}

void Ctrl_Game::HumoFicha(CtrlFicha* ctrlFicha) {
    vx::Object& polvo = engine().CopyAt(pfPolvoFicha, ctrlFicha->object().position());
    engine().Remove(&polvo, 4.0f);
    Sonar(audio_colocarFicha);
}

void Ctrl_Game::ComprobarEstado() {
    const int r = ctrlCaja->Comprobar4Raya();
    ganador = r;
    if (r < 1) {
        fichaAct->object().SetActive(false);
        StartSequence(CambiarTurno(0));
        return;
    }
    // The match is decided: the turn cycle stops here, with input closed and the pointer
    // hidden.
    iniciado = false;
    fichaAct->object().SetActive(false);
}

// ---------------------------------------------------------------- turn cycle

void Ctrl_Game::EsperarYCambiarTurno() {
    StartSequence(CambiarTurno(0));
}

vx::Sequence Ctrl_Game::CambiarTurno(float /*tEsperar: the waits are fixed*/) {
    fichaAct->object().SetActive(false);
    co_await vx::Wait(1.0f);
    turnoPlayerI = turnoPlayerI == 1 ? 2 : 1;
    ActualizarIndicadoresTurno();
    StartSequence(ActivarTurnoAct());
    if (vsCpu && turnoPlayerI != 1) StartSequence(EsperarMovIA());
    fichaAct->posXObj = ctrlCaja->ObtPosXColumna(kColumnaCentral);
    fichaAct->ColocarInsta();
    casillaSelect->SetCasillaPosY(ctrlCaja->BuscarPosLibreColumna(kColumnaCentral));
    tipoSeleccionado = TipoFicha::Normal;
    if (GameManager::Instance->modoLoco) {
        lTurnos->Avanzar1Pos();
        StartSequence(EsperarPrepararTurno());
        co_return;
    }
    co_await vx::Wait(0.5f);
    iniciado = TurnoHumano();
}

vx::Sequence Ctrl_Game::ActivarTurnoAct() {
    co_await vx::Wait(0.3f);
    fichaAct->object().SetActive(true);
    lTurnos->OcultarPrimero();
}

vx::Sequence Ctrl_Game::EsperarPrepararTurno() {
    co_await vx::Wait(0.5f);
    ActualizarBotonesSacaFichas(false);
    // A bomb or hammer turn selects its piece for whoever moves, the computer included; the
    // scared faces of these turns come with the end-of-match faces.
    switch (lTurnos->GetTurnoAct().tipo) {
        case TipoTurno::bomba:
            ClickBomba();
            break;
        case TipoTurno::martillo:
            ClickMartillo();
            break;
        default:
            break;
    }
    co_await vx::Wait(0.5f);
    iniciado = TurnoHumano();
}

void Ctrl_Game::ActualizarIndicadoresTurno() {
    if (vsCpu) {
        const bool humano = turnoPlayerI == 1;
        // The computer's name is not translated.
        txtTurno->text =
            humano ? GameManager::Instance->GetTraduccion(text_codes::TU_TURNO) : "Zumbo";
        imgTurnoHumano->object().SetActive(humano);
        imgTurnoCPU->object().SetActive(!humano);
    } else {
        txtTurno->text = GameManager::Instance->GetTraduccion(text_codes::JUGADOR) + " " +
                         std::to_string(turnoPlayerI);
        imgTurnoHumano->object().SetActive(true);
        imgTurnoCPU->object().SetActive(false);
    }
    ctrFichaSiguiente->SetJugador(turnoPlayerI);
    ctrFichaSiguiente->SetTipo(TipoFicha::Normal);
}

// ---------------------------------------------------------------- the computer's turn

std::vector<TipoTurno> Ctrl_Game::ObtListaTurnosLocos() const {
    std::vector<TipoTurno> tipos;
    for (size_t i = 0; i < 5; ++i) tipos.push_back(lTurnos->lTurnos.at(i)->tipo);
    return tipos;
}

vx::Sequence Ctrl_Game::EsperarMovIA() {
    co_await vx::Wait(1.0f);
    // The computer opponent is the component beside this controller; it is handed the live
    // board, and its moves are always playable for the turn's kind.
    const Ctrl_IA4Raya::Movimiento mov = object().Get<Ctrl_IA4Raya>()->CalcularMovIa(
        ctrlCaja->mPosicionesEstado, ObtListaTurnosLocos());
    fichaAct->posXObj = ctrlCaja->ObtPosXColumna(mov.iColumna);
    casillaSelect->SetCasillaPosY(ctrlCaja->BuscarPosLibreColumna(mov.iColumna));
    co_await vx::Wait(1.5f);
    fichaAct->ColocarInsta();
    SonidoFicha(2);
    if (mov.tipoMov == TipoFicha::Sacar) {
        iniciado = false;
        // The pull-out effect starts here once the special moves are in.
    } else {
        ctrlCaja->CrearFichaColumna(mov.iColumna, turnoPlayerI, mov.tipoMov);
    }
    fichaAct->object().SetActive(false);
}

// ---------------------------------------------------------------- piece kinds

void Ctrl_Game::ClickTipoFicha(TipoFicha pTipo) {
    tipoSeleccionado = pTipo == tipoSeleccionado ? TipoFicha::Normal : pTipo;
    ctrFichaSiguiente->SetTipo(tipoSeleccionado);
}

void Ctrl_Game::ClickBomba() {
    AudioManager::Instance->PlaySound(AudioManager::Instance->audioClick, 1.0f, true);
    ClickTipoFicha(TipoFicha::Bomba);
}

void Ctrl_Game::ClickMartillo() {
    AudioManager::Instance->PlaySound(AudioManager::Instance->audioClick, 1.0f, true);
    ClickTipoFicha(TipoFicha::Martillo);
}

void Ctrl_Game::ActualizarBotonesSacaFichas(bool obligarQuitar) {
    const bool loco = GameManager::Instance->modoLoco;
    for (size_t i = 0; i < lBotonesSacarFicha.size(); ++i) {
        const bool mostrar = !obligarQuitar && loco &&
                             ctrlCaja->mPosicionesEstado(int(i), 0) == turnoPlayerI &&
                             lTurnos->GetTurnoAct().tipo == TipoTurno::sacar;
        lBotonesSacarFicha[i]->SetActive(mostrar);
    }
}

}  // namespace vorlix
