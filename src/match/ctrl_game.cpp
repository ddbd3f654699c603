#include "match/ctrl_game.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ai/ctrl_ia4raya.h"
#include "app/audio_manager.h"
#include "app/game_manager.h"
#include "app/pref_keys.h"
#include "app/screen_names.h"
#include "board/ctrl_caja.h"
#include "board/ctrl_casilla_select.h"
#include "board/ctrl_ficha.h"
#include "board/ctrl_ficha_actual.h"
#include "core/log.h"
#include "core/prefs.h"
#include "core/random.h"
#include "core/trace.h"
#include "match/ctrl_turnos_locos.h"
#include "rules/reglas.h"
#include "services/firebase_manager.h"
#include "texts/text_codes.h"

namespace vorlix {
namespace {
// The middle of the seven columns, where the pointer stands at the start of every turn.
constexpr int kColumnaCentral = 3;

void Mostrar(const vx::Ref<vx::Object>& o, bool visible) {
    o->SetActive(visible);
}

// Shows or hides one of the objects the timeline trace follows by name.
void Mostrar(const vx::Ref<vx::Object>& o, bool visible, const char* nombre) {
    if (visible && vx::Trace::On() && !o->activeSelf()) vx::Trace::Emit(vx::ev::Show{nombre});
    o->SetActive(visible);
}

// Every sound of the match is screen-bound at full volume; `campo` names the field that holds
// the clip, for the timeline.
AudioPlayer Sonar(const vx::Clip& clip, const char* campo) {
    return AudioManager::Instance->PlaySound(clip, 1.0f, true, campo);
}

AudioPlayer SonarClick() {
    return AudioManager::Instance->PlayClick(1.0f);
}

const char* NombreTurno(TipoTurno t) {
    static const char* const kNombres[] = {"normal", "bomba", "martillo", "sacar", "torcido"};
    return kNombres[int(t)];
}

const char* NombreFicha(TipoFicha t) {
    return NombreTurno(TipoTurno(int(t)));
}
}  // namespace

// ---------------------------------------------------------------- set-up and opening

void Ctrl_Game::Awake() {
    std::string faltan;
    auto exigir = [&faltan](bool hay, const char* campo) {
        if (!hay) faltan += std::string(faltan.empty() ? "" : ", ") + campo;
    };
    exigir(bool(ctrlCaja), "ctrlCaja");
    exigir(bool(txtTurno), "txtTurno");
    exigir(bool(vFin), "vFin");
    exigir(bool(txtGanador), "txtGanador");
    exigir(bool(ctrFichaSiguiente), "ctrFichaSiguiente");
    exigir(bool(fichaAct), "fichaAct");
    exigir(bool(posYMaxJugar), "posYMaxJugar");
    exigir(bool(posYMinJugar), "posYMinJugar");
    exigir(bool(lTurnos), "lTurnos");
    exigir(bool(vTutorial), "vTutorial");
    exigir(bool(casillaSelect), "casillaSelect");
    exigir(bool(goLose1), "goLose1");
    exigir(bool(goWin1), "goWin1");
    exigir(bool(goWin2), "goWin2");
    exigir(bool(goDraw), "goDraw");
    exigir(bool(goCorona), "goCorona");
    exigir(bool(goParticulasWin), "goParticulasWin");
    exigir(bool(goMesaClasico), "goMesaClasico");
    exigir(bool(goMesaLoco), "goMesaLoco");
    exigir(bool(imgTurnoHumano), "imgTurnoHumano");
    exigir(bool(imgTurnoCPU), "imgTurnoCPU");
    exigir(bool(botRestart), "botRestart");
    exigir(bool(botTuto), "botTuto");
    exigir(bool(pfPolvoFicha), "pfPolvoFicha");
    exigir(bool(pfExplosion), "pfExplosion");
    exigir(bool(pfRomperFicha), "pfRomperFicha");
    exigir(ctrlCaja && int(lBotonesSacarFicha.size()) == ctrlCaja->numPosicionesX,
           "lBotonesSacarFicha (one per column)");
    exigir(!lAudiosFichas1.empty(), "lAudiosFichas1");
    exigir(!lAudiosFichas2.empty(), "lAudiosFichas2");
    exigir(object().Get<Ctrl_IA4Raya>() != nullptr, "Ctrl_IA4Raya");
    exigir(object().Get<vx::Animator>() != nullptr, "vx::Animator");
    for (const auto& b : lBotonesSacarFicha) exigir(bool(b), "lBotonesSacarFicha");
    if (faltan.empty()) return;
    // A screen built without these cannot play a match: say which, and keep the match still
    // rather than failing somewhere in the middle of it.
    vx::Log::Error("the match screen '" + engine().activeScreen() + "' lacks " + faltan);
    object().SetActive(false);
}

void Ctrl_Game::Start() {
    as_cancion = Sonar(audio_game, "audio_game");
    if (as_cancion) as_cancion->SetLoop(true);
    vsCpu = GameManager::Instance->numJugadores == 1;
    fichaAct->object().SetActive(false);
    lTurnos->object().Get<vx::CanvasGroup>()->alpha = 0;
    GameManager::Instance->MostrarBanner(true);
    ComprobarTutorial();
    const bool loco = GameManager::Instance->modoLoco;
    Mostrar(goMesaClasico, !loco);
    // An online match starts again only when both ask, from the end window.
    Mostrar(botRestart, !loco && !remota_);
    Mostrar(goMesaLoco, loco);
    Mostrar(botTuto, loco);
    StartSequence(EsperarYPrepararTurno1());
    engine().OnKey(this, [this](const vx::KeyPress& tecla) { return TeclaTablero(tecla); });
    // Escape leaves for the menu, as the end window's home button does, unless a window is open.
    engine().OnBack(this, [this] {
        if (!vx::Reachable(object()) || !vx::Engine::HasScreen(kPantallaMenu)) return false;
        ClickHome();
        return true;
    });
}

void Ctrl_Game::ComprobarTutorial() {
    if (GameManager::Instance->modoLoco && vx::Prefs::GetInt(PrefKeys::TutorialVisto, 0) == 0)
        Mostrar(vTutorial, true, "vTutorial");
}

vx::Sequence Ctrl_Game::EsperarYPrepararTurno1() {
    co_await vx::Wait(kEsperaPrimerTurno);
    PrepararPrimerTurno();
    ActualizarBotonesSacaFichas(false);
    if (turnoPlayerI == 2 && vsCpu) StartSequence(EsperarMovIA());
}

void Ctrl_Game::SetRemota(Remota remota) {
    remota_ = std::move(remota);
    SetIniciado(false);  // until the first turn opens
}

void Ctrl_Game::AbrirTurno() {
    esperaRelevada_ = remota_.has_value();
    SetIniciado(TurnoHumano());
}

void Ctrl_Game::PrepararPrimerTurno() {
    // 49 of the 100 values let player 2 begin; the server draws them for an online match.
    if (remota_ ? remota_->primero == 2 : vx::Random::Range(0, 100) > 50) {
        if (vsCpu) SetIniciado(false);
        turnoPlayerI = 2;
        lTurnos->turnoToca = 2;
    }
    ActualizarIndicadoresTurno();
    lTurnos->Iniciar();
    TrazarTurno();
    esperaRelevada_ = remota_.has_value();
    if (remota_) SetIniciado(TurnoHumano());
}

void Ctrl_Game::TrazarTurno() const {
    if (vx::Trace::On())
        vx::Trace::Emit(vx::ev::Turn{turnoPlayerI, NombreTurno(lTurnos->GetTurnoAct().tipo)});
}

void Ctrl_Game::SetIniciado(bool abierto) {
    if (abierto != iniciado && vx::Trace::On()) vx::Trace::Emit(vx::ev::Input{abierto});
    iniciado = abierto;
}

// ---------------------------------------------------------------- input

bool Ctrl_Game::TurnoHumano() const {
    if (remota_) return turnoPlayerI == remota_->jugadorLocal;
    return !vsCpu || turnoPlayerI == 1;
}

bool Ctrl_Game::EnBandaDeToque(vx::Vec2 pantalla) const {
    // Heights in screen pixels measured upward, so that the top marker has the larger value.
    const vx::Camera& cam = engine().camera();
    const float alto = cam.screenSize.y - pantalla.y;
    const float altoMax = cam.screenSize.y - cam.WorldToScreen(posYMaxJugar->position()).y;
    const float altoMin = cam.screenSize.y - cam.WorldToScreen(posYMinJugar->position()).y;
    return alto <= altoMax && alto >= altoMin;
}

void Ctrl_Game::Update() {
    const vx::Pointer& p = engine().pointer();
    if (!EnBandaDeToque(p.position)) return;
    if (p.held || p.released) JugarColumna(ctrlCaja->ObtColumnaCLickMasCercana(), p.released);
}

vx::Motion Ctrl_Game::NextUpdate() const {
    // Only a pointer held or let go over the board aims or drops.
    const vx::Pointer& p = engine().pointer();
    return (p.held || p.released) && EnBandaDeToque(p.position) ? vx::Motion::Moving
                                                                : vx::Motion::Still;
}

void Ctrl_Game::JugarColumna(int columna, bool soltar) {
    if (!iniciado || !TurnoHumano()) return;
    // A tap on the open tutorial is the tutorial's, not a drop on the board beneath it.
    if (vTutorial->activeInHierarchy()) return;
    if (columna < 0) return;  // a board without columns: nothing to aim at
    fichaAct->posXObj = ctrlCaja->ObtPosXColumna(columna);
    casillaSelect->SetCasillaPosY(ctrlCaja->BuscarPosLibreColumna(columna));
    if (!soltar || !fichaAct->ready) return;
    SonarClick();
    fichaAct->ColocarInsta();
    if (remota_) {
        // The piece drops when the server relays it; a full column is refused here already.
        if (ctrlCaja->BuscarPosLibreColumna(columna) < 0) return;
        SetIniciado(false);
        ActualizarBotonesSacaFichas(true);
        if (remota_->enviar) remota_->enviar(tipoSeleccionado, columna);
        return;
    }
    // A full column: input stays open and the same player may drop again.
    if (!ctrlCaja->CrearFichaColumna(columna, turnoPlayerI, tipoSeleccionado)) return;
    TrazarDrop(columna, tipoSeleccionado);
    SetIniciado(false);
    // The turn's action is taken: pull-out buttons would only invite a press that does nothing.
    ActualizarBotonesSacaFichas(true);
    fichaAct->object().SetActive(false);
    SonidoFicha(turnoPlayerI);
}

int Ctrl_Game::ColumnaPuntero() const {
    int mejor = 0;
    float mejorDist = -1;
    for (int c = 0; c < ctrlCaja->numPosicionesX; ++c) {
        const float d = std::abs(ctrlCaja->ObtPosXColumna(c) - fichaAct->posXObj);
        if (mejorDist < 0 || d < mejorDist) {
            mejor = c;
            mejorDist = d;
        }
    }
    return mejor;
}

bool Ctrl_Game::TeclaTablero(const vx::KeyPress& tecla) {
    // The board's keys while the match is undecided and no window covers it.
    if (ganador >= kGanaJugador1 || !vx::Reachable(object())) return false;
    const int n = ctrlCaja->numPosicionesX;
    const int digito = vx::DigitOf(tecla.key);
    int columna = -1;
    if (digito >= 1 && digito <= n)
        columna = digito - 1;
    else if (tecla.key == vx::Key::Left)
        columna = std::max(0, ColumnaPuntero() - 1);
    else if (tecla.key == vx::Key::Right)
        columna = std::min(n - 1, ColumnaPuntero() + 1);
    if (columna >= 0) {
        // The keys come back to the board from any button that had them.
        engine().SetFocus(nullptr);
        JugarColumna(columna, false);
        return true;
    }
    const bool soltar =
        tecla.key == vx::Key::Enter || tecla.key == vx::Key::Space || tecla.key == vx::Key::Down;
    // With a button focused, these keys are the button's.
    if (!soltar || vx::CurrentFocus(engine())) return false;
    JugarColumna(ColumnaPuntero(), true);
    return true;
}

void Ctrl_Game::JugarRelevada(TipoFicha tipo, int columna) {
    if (!EsperaRelevada()) return;
    esperaRelevada_ = false;
    SetIniciado(false);
    fichaAct->posXObj = ctrlCaja->ObtPosXColumna(columna);
    fichaAct->ColocarInsta();
    SonidoFicha(turnoPlayerI);
    if (tipo == TipoFicha::Sacar) {
        TrazarSacar(columna);
        StartSequence(EfectoSacarFicha(columna));
    } else {
        ctrlCaja->CrearFichaColumna(columna, turnoPlayerI, tipo);
        TrazarDrop(columna, tipo);
        ActualizarBotonesSacaFichas(true);
    }
    fichaAct->object().SetActive(false);
}

void Ctrl_Game::ReabrirTurno() {
    if (!EsperaRelevada() || !TurnoHumano() || iniciado) return;
    SetIniciado(true);
    ActualizarBotonesSacaFichas(false);
}

void Ctrl_Game::TrazarDrop(int columna, TipoFicha tipo) const {
    if (vx::Trace::On()) vx::Trace::Emit(vx::ev::Drop{turnoPlayerI, columna, NombreFicha(tipo)});
}

void Ctrl_Game::SonidoFicha(int iJugador) {
    const std::vector<vx::Clip>& lista = iJugador == 1 ? lAudiosFichas1 : lAudiosFichas2;
    Sonar(lista.at(size_t(vx::Random::Range(0, int(lista.size())))),
          iJugador == 1 ? "lAudiosFichas1" : "lAudiosFichas2");
}

// ---------------------------------------------------------------- landing and decision

void Ctrl_Game::FichaColocada(CtrlFicha* ctrlFicha) {
    // Pieces shifted down by a special effect land again; they were handled already.
    if (ctrlFicha->fichaUsada) return;
    ctrlFicha->fichaUsada = true;
    if (vx::Trace::On())
        vx::Trace::Emit(
            vx::ev::Land{ctrlFicha->posX, ctrlFicha->posY, NombreFicha(ctrlFicha->tipo)});
    switch (ctrlFicha->tipo) {
        case TipoFicha::Normal:
            HumoFicha(ctrlFicha);
            ComprobarEstado();
            break;
        case TipoFicha::Bomba:
            StartSequence(EfectoBomba(ctrlFicha));
            break;
        case TipoFicha::Martillo:
            StartSequence(EfectoMartillo(ctrlFicha));
            break;
        case TipoFicha::Sacar:
            break;
    }
}

void Ctrl_Game::HumoFicha(CtrlFicha* ctrlFicha) {
    vx::Object& polvo = engine().CopyAt(pfPolvoFicha, ctrlFicha->object().position());
    engine().Remove(&polvo, kVidaEfecto);
    Sonar(audio_colocarFicha, "audio_colocarFicha");
}

void Ctrl_Game::ComprobarEstado() {
    const int r = ctrlCaja->Comprobar4Raya();
    ganador = r;
    if (vx::Trace::On()) vx::Trace::Emit(vx::ev::Check{r});
    if (r < kGanaJugador1) {
        fichaAct->object().SetActive(false);
        StartSequence(CambiarTurno(0));
        return;
    }
    // The match is decided.
    if (vx::Trace::On()) vx::Trace::Emit(vx::ev::End{r});
    if (as_cancion) as_cancion->Stop();
    GameManager::Instance->DebugPrint("-SIIIII hay 4 linea");
    DesactivarCasillas();
    ctrlCaja->Marcar4Raya();
    ActualizarCarasFin(r);
    SetIniciado(false);
    fichaAct->object().SetActive(false);
    MostrarResultado(r);
    StartSequence(Terminar());
    if (vsCpu && (r == kGanaJugador1 || r == kGanaJugador2))
        object().Get<Ctrl_IA4Raya>()->CambiarNivel(r == kGanaJugador1 ? 1 : -1);
}

// ---------------------------------------------------------------- end of the match

void Ctrl_Game::ParaCadaFicha(const std::function<void(CtrlFicha&)>& hacer) {
    // Rows from the bottom up, and within a row from left to right.
    for (int y = 0; y < ctrlCaja->numPosicionesY; ++y)
        for (int x = 0; x < ctrlCaja->numPosicionesX; ++x)
            if (CtrlFicha* f = ctrlCaja->mFichas(x, y).get()) hacer(*f);
}

void Ctrl_Game::DesactivarCasillas() {
    ParaCadaFicha([](CtrlFicha& f) { f.Desactivar(true); });
}

void Ctrl_Game::ActualizarCarasFin(int resultado) {
    if (resultado != kGanaJugador1 && resultado != kGanaJugador2) return;
    ParaCadaFicha([resultado](CtrlFicha& f) {
        if (f.iJugador == resultado)
            f.SetCaraFeliz();
        else
            f.SetCaraTriste();
    });
}

void Ctrl_Game::ActualizarCarasAsustadas(bool asustar) {
    if (asustar) Sonar(audio_susto, "audio_susto");
    ParaCadaFicha([asustar](CtrlFicha& f) {
        if (asustar)
            f.SetCaraAsustado();
        else
            f.SetCaraNormal();
    });
}

void Ctrl_Game::MostrarResultado(int r) {
    if (remota_) {
        // Each device speaks to its own player.
        const int local = remota_->jugadorLocal;
        const bool gana = r == local, pierde = r == 3 - local;
        txtGanador->text = GameManager::Instance->GetTraduccion(gana     ? text_codes::HAS_GANADO
                                                                : pierde ? text_codes::HAS_PERDIDO
                                                                         : text_codes::TTT_DRAW);
        Mostrar(goCorona, gana, "goCorona");
        Mostrar(goParticulasWin, gana);
        Mostrar(goWin1, gana && local == 1, "goWin1");
        Mostrar(goWin2, gana && local == 2, "goWin2");
        Mostrar(goLose1, pierde, "goLose1");
        Mostrar(goDraw, !gana && !pierde, "goDraw");
        return;
    }
    const char* codigo = text_codes::TTT_DRAW;
    if (r == kGanaJugador1) codigo = vsCpu ? text_codes::HAS_GANADO : text_codes::GANA_PLAYER1;
    if (r == kGanaJugador2) codigo = vsCpu ? text_codes::HAS_PERDIDO : text_codes::GANA_PLAYER2;
    txtGanador->text = GameManager::Instance->GetTraduccion(codigo);
    if (r == Ctrl_Caja::kEmpate) {
        Mostrar(goCorona, false);
        Mostrar(goParticulasWin, false);
        Mostrar(goDraw, true, "goDraw");
        return;
    }
    // A win for the side that plays here: the human against the computer, or either player.
    const bool celebrar = r == kGanaJugador1 || !vsCpu;
    Mostrar(goCorona, celebrar, "goCorona");
    Mostrar(goParticulasWin, celebrar);
    Mostrar(goWin1, r == kGanaJugador1, "goWin1");
    Mostrar(goWin2, r == kGanaJugador2 && !vsCpu, "goWin2");
    Mostrar(goLose1, r == kGanaJugador2 && vsCpu, "goLose1");
    Mostrar(goDraw, false);
}

vx::Sequence Ctrl_Game::Terminar() {
    const int r = ganador;
    if (auto* anim = object().Get<vx::Animator>()) anim->SetTrigger("quitar");
    GameManager::Instance->MostrarBanner(false);
    ActualizarBotonesSacaFichas(true);
    if (vsCpu) {
        const char* valor = r == kGanaJugador1 ? "ganar" : r == kGanaJugador2 ? "perder" : "empate";
        FirebaseManager::Instance->FirebaseEvent("vorlix", "resultado_vs_cpu", valor);
    }
    co_await vx::Wait(kEsperaSonidoFin);
    if (remota_) {
        if (r == remota_->jugadorLocal)
            Sonar(audio_win, "audio_win");
        else if (r == 3 - remota_->jugadorLocal)
            Sonar(audio_lose, "audio_lose");
    } else if (r == kGanaJugador1 || !vsCpu)
        Sonar(audio_win, "audio_win");
    else if (r == kGanaJugador2)
        Sonar(audio_lose, "audio_lose");
    co_await vx::Wait(kEsperaVentanaFin);
    if (r == kGanaJugador2 && vsCpu) {
        if (AudioPlayer llanto = Sonar(audio_llorar, "audio_llorar")) llanto->SetLoop(true);
    }
    if (vx::Prefs::GetInt(PrefKeys::RateMostrado, 0) == 0) GameManager::Instance->MostrarRate();
    Mostrar(vFin, true, "vFin");
}

void Ctrl_Game::ClickReplay() {
    SonarClick();
    if (remota_) {
        // The friend is asked; the server deals the new match when both asked.
        if (remota_->pedirOtra) remota_->pedirOtra();
        return;
    }
    GameManager::Instance->MostrarIntersticial();
    engine().LoadScreen(engine().activeScreen());
}

void Ctrl_Game::ClickRestart() {
    SonarClick();
    if (remota_) return;
    GameManager::Instance->MostrarIntersticial();
    engine().LoadScreen(kPantallaJuego);
}

void Ctrl_Game::ClickHome() {
    SonarClick();
    if (remota_ && remota_->salir) remota_->salir();
    GameManager::Instance->MostrarIntersticial();
    GameManager::Instance->MostrarBanner(false);
    engine().LoadScreen(kPantallaMenu);
}

void Ctrl_Game::ClickMostrarTutorial() {
    SonarClick();
    Mostrar(vTutorial, true, "vTutorial");
}

// ---------------------------------------------------------------- turn cycle

void Ctrl_Game::EsperarYCambiarTurno() {
    StartSequence(CambiarTurno(0));
}

vx::Sequence Ctrl_Game::CambiarTurno(float /*tEsperar: the waits are fixed*/) {
    fichaAct->object().SetActive(false);
    co_await vx::Wait(kEsperaCambioTurno);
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
        TrazarTurno();
        StartSequence(EsperarPrepararTurno());
        co_return;
    }
    TrazarTurno();
    co_await vx::Wait(kEsperaEntradaClasica);
    AbrirTurno();
}

vx::Sequence Ctrl_Game::ActivarTurnoAct() {
    co_await vx::Wait(kEsperaMostrarPuntero);
    fichaAct->object().SetActive(true);
    // The current card leaves the row and its sign appears beside the preview.
    ActualizarCartaTurno();
    lTurnos->OcultarPrimero();
}

void Ctrl_Game::ActualizarCartaTurno() {
    if (!goCartaTurno) return;
    const Ctrl_TurnoLoco& carta = lTurnos->GetTurnoAct();
    // The art the queue's card shows for its kind; a torcido turn plays as a normal one.
    const std::string* icono = nullptr;
    switch (carta.tipo) {
        case TipoTurno::bomba:
            icono = &carta.sBomba;
            break;
        case TipoTurno::martillo:
            icono = &carta.sMartillo;
            break;
        case TipoTurno::sacar:
            icono = &carta.sSacar;
            break;
        default:
            break;
    }
    const bool mostrar = icono && GameManager::Instance->modoLoco;
    if (mostrar && imgCartaTurno) imgCartaTurno->sprite = *icono;
    goCartaTurno->SetActive(mostrar);
}

vx::Sequence Ctrl_Game::EsperarPrepararTurno() {
    co_await vx::Wait(kEsperaPrepararEspecial);
    ActualizarBotonesSacaFichas(false);
    // A bomb or hammer turn selects its piece for whoever moves, the computer included, and
    // scares the faces.
    switch (lTurnos->GetTurnoAct().tipo) {
        case TipoTurno::bomba:
            ClickBomba();
            ActualizarCarasAsustadas(true);
            break;
        case TipoTurno::martillo:
            ClickMartillo();
            ActualizarCarasAsustadas(true);
            break;
        default:
            break;
    }
    co_await vx::Wait(kEsperaEntradaEspecial);
    AbrirTurno();
}

void Ctrl_Game::ActualizarIndicadoresTurno() {
    if (remota_) {
        const bool aqui = turnoPlayerI == remota_->jugadorLocal;
        txtTurno->text = GameManager::Instance->GetTraduccion(
            aqui ? text_codes::TU_TURNO : text_codes::ONLINE_FRIENDS_TURN);
        imgTurnoHumano->object().SetActive(true);
        imgTurnoCPU->object().SetActive(false);
    } else if (vsCpu) {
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
    for (size_t i = 0; i < Ctrl_TurnosLocos::kTurnosVistos; ++i)
        tipos.push_back(lTurnos->lTurnos.at(i)->tipo);
    return tipos;
}

vx::Sequence Ctrl_Game::EsperarMovIA() {
    co_await vx::Wait(kEsperaEleccionIA);
    // The computer opponent is the component beside this controller; it is handed the live
    // board, and its moves are always playable for the turn's kind.
    const Ctrl_IA4Raya::Movimiento mov = object().Get<Ctrl_IA4Raya>()->CalcularMovIa(
        ctrlCaja->mPosicionesEstado, ObtListaTurnosLocos());
    fichaAct->posXObj = ctrlCaja->ObtPosXColumna(mov.iColumna);
    casillaSelect->SetCasillaPosY(ctrlCaja->BuscarPosLibreColumna(mov.iColumna));
    co_await vx::Wait(kEsperaSoltarIA);
    fichaAct->ColocarInsta();
    SonidoFicha(2);
    if (mov.tipoMov == TipoFicha::Sacar) {
        SetIniciado(false);
        TrazarSacar(mov.iColumna);
        StartSequence(EfectoSacarFicha(mov.iColumna));
    } else {
        ctrlCaja->CrearFichaColumna(mov.iColumna, turnoPlayerI, mov.tipoMov);
        TrazarDrop(mov.iColumna, mov.tipoMov);
        // As after a human's drop (a pull-out hides them as it starts).
        ActualizarBotonesSacaFichas(true);
    }
    fichaAct->object().SetActive(false);
}

// ---------------------------------------------------------------- piece kinds

void Ctrl_Game::ClickTipoFicha(TipoFicha pTipo) {
    tipoSeleccionado = pTipo == tipoSeleccionado ? TipoFicha::Normal : pTipo;
    ctrFichaSiguiente->SetTipo(tipoSeleccionado);
}

void Ctrl_Game::ClickBomba() {
    SonarClick();
    ClickTipoFicha(TipoFicha::Bomba);
}

void Ctrl_Game::ClickMartillo() {
    SonarClick();
    ClickTipoFicha(TipoFicha::Martillo);
}

// ---------------------------------------------------------------- bomb, hammer and pull-out

vx::Ref<CtrlFicha> Ctrl_Game::VaciarCasilla(int x, int y, const char* como) {
    if (vx::Trace::On()) vx::Trace::Emit(vx::ev::Remove{x, y, como});
    return ctrlCaja->VaciarCasilla(x, y);
}

void Ctrl_Game::CotejarConReglas(const reglas::Estado& esperado, const char* efecto) const {
    if (ctrlCaja->ObtEstado() == esperado) return;
    vx::Log::Error(std::string("the board after the ") + efecto +
                   " differs from what the rules decided");
}

void Ctrl_Game::TrazarSacar(int columna) const {
    if (vx::Trace::On()) vx::Trace::Emit(vx::ev::Pullout{turnoPlayerI, columna});
}

vx::Sequence Ctrl_Game::EfectoBomba(CtrlFicha* ctrlFicha) {
    // The bomb is held through a reference: nothing else removes it, but a screen change
    // would.
    const vx::Ref<CtrlFicha> bomba = ctrlFicha;
    const int x = ctrlFicha->posX;
    const int y = ctrlFicha->posY;
    co_await vx::Wait(kEsperaExplosion);
    if (!bomba) co_return;
    vx::Object& explosion = engine().CopyAt(pfExplosion, bomba->object().position());
    engine().Remove(&explosion, kVidaEfecto);
    Sonar(audio_explosion, "audio_explosion");
    Sonar(audio_susto, "audio_susto");
    // The rules decide what goes and what falls; the board carries it out, step by step.
    const reglas::Resultado plan =
        reglas::Aplicar(ctrlCaja->ObtEstado(), {reglas::Jugada::Bomba, x, bomba->iJugador});
    if (!plan.eventos.empty() && plan.eventos.front() != reglas::Evento{reglas::Suceso::Cae, x, y})
        vx::Log::Error("the bomb landed where the rules would not have put it");
    for (const reglas::Evento& ev : plan.eventos) {
        if (ev.suceso == reglas::Suceso::Destruida) {
            if (const vx::Ref<CtrlFicha> f = VaciarCasilla(ev.x, ev.y, "bomb"))
                engine().Remove(&f->object());
        } else if (ev.suceso == reglas::Suceso::Baja) {
            MandarBajarFichasColumna1Altura(ev.x, ev.y);
        }
    }
    CotejarConReglas(plan.estado, "bomb");
    engine().Remove(&bomba->object());
    co_await vx::Wait(kEsperaTrasExplosion);
    // The faces calm down before the check, so that an ending's happy and sad faces stay.
    ActualizarCarasAsustadas(false);
    ComprobarEstado();
}

vx::Sequence Ctrl_Game::EfectoMartillo(CtrlFicha* ctrlFicha) {
    const vx::Ref<CtrlFicha> martillo = ctrlFicha;
    // What the rules leave of the board once the hammer is through, taken at its first
    // landing.
    if (!martilloEsperado_)
        martilloEsperado_ =
            reglas::Aplicar(ctrlCaja->ObtEstado(),
                            {reglas::Jugada::Martillo, ctrlFicha->posX, ctrlFicha->iJugador})
                .estado;
    co_await vx::Wait(kEsperaGolpeMartillo);
    if (!martillo) co_return;
    CtrlFicha& h = *martillo;
    if (h.posY != 0) {
        const int x = h.posX, y = h.posY - 1;
        if (const vx::Ref<CtrlFicha> debajo = VaciarCasilla(x, y, "smash"))
            RomperFicha(debajo.get());
        // One row down; the landing there runs this effect again.
        h.posYObj -= ctrlCaja->movYFicha;
        h.moviendo = true;
        h.fichaUsada = false;
        h.posY -= 1;
        co_return;
    }
    if (martilloEsperado_) CotejarConReglas(*martilloEsperado_, "hammer");
    martilloEsperado_.reset();
    RomperFicha(&h);
    co_await vx::Wait(kEsperaTrasMartillo);
    ActualizarCarasAsustadas(false);
    ComprobarEstado();
}

void Ctrl_Game::ClickSacarFicha(int iColumna) {
    if (!TurnoHumano() || !iniciado) return;
    if (remota_) {
        SetIniciado(false);
        ActualizarBotonesSacaFichas(true);
        if (remota_->enviar) remota_->enviar(TipoFicha::Sacar, iColumna);
        return;
    }
    // As for a drop: input closes and the pointer hides while the effect runs.
    SetIniciado(false);
    fichaAct->object().SetActive(false);
    TrazarSacar(iColumna);
    StartSequence(EfectoSacarFicha(iColumna));
}

vx::Sequence Ctrl_Game::EfectoSacarFicha(int iColumna) {
    // The buttons have done their part as the pull-out starts, the human's or the computer's.
    ActualizarBotonesSacaFichas(true);
    co_await vx::Wait(kEsperaSacar);
    Ctrl_Caja& caja = *ctrlCaja;
    const reglas::Estado antes = caja.ObtEstado();
    const reglas::Resultado plan =
        reglas::Aplicar(antes, {reglas::Jugada::Sacar, iColumna, antes(iColumna, 0)});
    if (vx::Trace::On()) vx::Trace::Emit(vx::ev::Remove{iColumna, 0, "pullout"});
    const vx::Ref<CtrlFicha> sacada = caja.SacarFichaFondo(iColumna);
    if (sacada) {
        // The layer in front shares the board's position and scale, so the piece keeps its
        // place and its target.
        if (goFrenteCaja) sacada->object().SetParent(goFrenteCaja.get());
        sacada->posYObj += -1.5f * caja.movYFicha;
        sacada->velMov = kVelocidadDesplazamiento;
        sacada->moviendo = true;
    }
    MandarBajarFichasColumna1Altura(iColumna, 0);
    if (plan.valida) CotejarConReglas(plan.estado, "pull-out");
    co_await vx::Wait(kEsperaRomperSacada);
    if (sacada) RomperFicha(sacada.get());
    ComprobarEstado();
}

void Ctrl_Game::MandarBajarFichasColumna1Altura(int iColumna, int alturaMin) {
    ctrlCaja->BajarColumna(iColumna, alturaMin, kVelocidadDesplazamiento);
}

void Ctrl_Game::RomperFicha(CtrlFicha* ctrlFicha) {
    vx::Object& rotura = engine().CopyAt(pfRomperFicha, ctrlFicha->object().position());
    engine().Remove(&rotura, kVidaEfecto);
    Sonar(audio_romper, "audio_romper");
    engine().Remove(&ctrlFicha->object());
}

void Ctrl_Game::ActualizarBotonesSacaFichas(bool obligarQuitar) {
    const bool loco = GameManager::Instance->modoLoco;
    bool alguno = false;
    for (size_t i = 0; i < lBotonesSacarFicha.size(); ++i) {
        const bool mostrar = !obligarQuitar && loco &&
                             ctrlCaja->mPosicionesEstado(int(i), 0) == turnoPlayerI &&
                             lTurnos->GetTurnoAct().tipo == TipoTurno::sacar;
        lBotonesSacarFicha[i]->SetActive(mostrar);
        alguno = alguno || mostrar;
    }
    // During the computer's pull-out turn the buttons stand under its pieces and do nothing:
    // the line speaks to a human only.
    if (goAvisoSacar) goAvisoSacar->SetActive(alguno && TurnoHumano());
}

}  // namespace vorlix
