#pragma once
// The match controller: one per match screen, owning the state of the match played there.
//
// When it first becomes active it prepares the screen for the chosen rule set and opponent
// and decides who moves first; every frame it turns the human's touches into drops, and the
// board's keys likewise (TeclaTablero); it runs the computer's turns; it receives the report
// of every piece that lands, asks the board whether the match is decided, and advances the
// turn cycle through fixed waits.
//
// Timeline of a turn change, from the landing that left the match undecided:
//   0.0 s  pointer hidden
//   1.0 s  the other player moves; texts and preview follow; pointer put over column 3
//   1.3 s  pointer shown, on a special turn with the turn's card beside the preview
//   1.5 s  input open (classic rules); on the computer's turn it chooses at 2.0 s and
//          drops at 3.5 s
//
// Timeline of the end, from the landing that decided the match:
//   0.0 s  music stopped, board greyed, faces set, result shown, level changed, result event
//   0.25 s the winning pieces light up one after another, 0.25 s apart
//   1.0 s  victory or defeat sound
//   2.0 s  crying loop after a loss to the computer, rating prompt (until answered), end window
#include <functional>
#include <optional>
#include <vector>

#include "board/types.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/sequence.h"
#include "engine/ui.h"
#include "rules/reglas.h"

namespace vorlix {

class Ctrl_Caja;
class CtrlFicha;
class Ctrl_FichaActual;
class Ctrl_CasillaSelect;
class Ctrl_TurnosLocos;

class Ctrl_Game : public vx::Component {
  public:
    // The waits of the timelines above and of the special pieces' below, in seconds; each
    // counts from the end of the wait before it.
    // The first turn, from the screen's start.
    static constexpr float kEsperaPrimerTurno = 0.1f;
    // Turn change: pointer hidden -> other player (1.0 s) -> pointer shown (1.3 s); classic
    // input opens at 1.5 s; a special turn selects its piece at 1.5 s and opens input at 2.0 s.
    static constexpr float kEsperaCambioTurno = 1.0f;
    static constexpr float kEsperaMostrarPuntero = 0.3f;
    static constexpr float kEsperaEntradaClasica = 0.5f;
    static constexpr float kEsperaPrepararEspecial = 0.5f;
    static constexpr float kEsperaEntradaEspecial = 0.5f;
    // The computer's turn, from the turn change: it chooses at 2.0 s and drops at 3.5 s.
    static constexpr float kEsperaEleccionIA = 1.0f;
    static constexpr float kEsperaSoltarIA = 1.5f;
    // The end: the result sound at 1.0 s, the end window at 2.0 s.
    static constexpr float kEsperaSonidoFin = 1.0f;
    static constexpr float kEsperaVentanaFin = 1.0f;
    // Bomb: explosion at 0.5 s, check at 1.2 s.
    static constexpr float kEsperaExplosion = 0.5f;
    static constexpr float kEsperaTrasExplosion = 0.7f;
    // Hammer: a smash 0.3 s after each landing, the check 0.25 s after its own break.
    static constexpr float kEsperaGolpeMartillo = 0.3f;
    static constexpr float kEsperaTrasMartillo = 0.25f;
    // Pull-out: the piece slides out at 0.1 s, breaks and the check at 1.1 s.
    static constexpr float kEsperaSacar = 0.1f;
    static constexpr float kEsperaRomperSacada = 1.0f;
    // How long an effect (dust, explosion, break) lives before it is removed.
    static constexpr float kVidaEfecto = 4.0f;
    // Speed of a piece shifted down a column or pulled out, in board units per second.
    static constexpr float kVelocidadDesplazamiento = 800;
    // Results of the line check besides "play goes on" and the draw (Ctrl_Caja): the winner.
    static constexpr int kGanaJugador1 = 1;
    static constexpr int kGanaJugador2 = 2;

    vx::Ref<Ctrl_Caja> ctrlCaja;
    vx::Ref<vx::Label> txtTurno;
    // Player to move: 1 or 2.
    int turnoPlayerI = 1;
    // Input is open: the player to move is a human who may act now.
    bool iniciado = true;
    vx::Ref<vx::Object> vFin;
    vx::Ref<vx::Label> txtGanador;
    // Next-piece preview: every new piece starts at its world position.
    vx::Ref<CtrlFicha> ctrFichaSiguiente;

  private:
    TipoFicha tipoSeleccionado = TipoFicha::Normal;

  public:
    vx::Ref<Ctrl_FichaActual> fichaAct;

  private:
    bool vsCpu = false;

  public:
    // Markers of the top and bottom of the touch band.
    vx::Ref<vx::Object> posYMaxJugar;
    vx::Ref<vx::Object> posYMinJugar;
    vx::Ref<vx::Image> botBomba;
    vx::Ref<vx::Image> botMartillo;
    // Pull-out buttons, index = column.
    std::vector<vx::Ref<vx::Object>> lBotonesSacarFicha;
    vx::Ref<Ctrl_TurnosLocos> lTurnos;
    vx::Template pfExplosion;
    vx::Clip audio_explosion;
    vx::Template pfRomperFicha;
    vx::Clip audio_romper;
    vx::Template pfPolvoFicha;
    vx::Clip audio_colocarFicha;
    vx::Template pfMarcador4Raya;
    std::vector<vx::Ref<vx::Object>> lPartGanar;
    vx::Ref<vx::Object> vTutorial;
    vx::Ref<Ctrl_CasillaSelect> casillaSelect;
    vx::Ref<vx::Object> goLose1;
    vx::Ref<vx::Object> goWin1;
    vx::Ref<vx::Object> goWin2;
    vx::Ref<vx::Object> goDraw;
    vx::Ref<vx::Object> goCorona;
    vx::Ref<vx::Object> goParticulasWin;
    vx::Clip audio_win;
    vx::Clip audio_lose;
    vx::Clip audio_susto;
    vx::Clip audio_marcar4;
    vx::Clip audio_llorar;
    // Drop sounds; neither list may be empty.
    std::vector<vx::Clip> lAudiosFichas1;
    std::vector<vx::Clip> lAudiosFichas2;

  private:
    int ganador = -1;

  public:
    vx::Ref<vx::Object> goMesaClasico;
    vx::Ref<vx::Object> goMesaLoco;
    vx::Clip audio_game;
    vx::Ref<vx::Image> imgTurnoHumano;
    vx::Ref<vx::Image> imgTurnoCPU;
    // The playing match music.
    vx::Ref<vx::AudioSource> as_cancion;
    vx::Ref<vx::Object> botRestart;
    vx::Ref<vx::Object> botTuto;

    // Signs of a special turn; a screen may leave any of them out.
    // The turn's card beside the preview on a bomb, hammer or pull-out turn (the object shown
    // and the image that takes the kind's icon). It rides on the pointer and hides with it.
    vx::Ref<vx::Object> goCartaTurno;
    vx::Ref<vx::Image> imgCartaTurno;
    // The line that tells a human what a pull-out turn allows; shown with the buttons.
    vx::Ref<vx::Object> goAvisoSacar;
    // Drawn in front of the board's frame, the table and the footer, with the board's own
    // position and scale: a pulled-out piece moves there and slides out in front of them.
    vx::Ref<vx::Object> goFrenteCaja;

    // Checks that the screen supplied everything the match uses (a clear error otherwise).
    void Awake() override;
    // Set-up of the match, before the first frame.
    void Start() override;
    // The human's touches, every frame.
    void Update() override;
    vx::Motion NextUpdate() const override;
    // A screen point (pixels) lies in the touch band, between posYMinJugar and posYMaxJugar
    // (both bounds belong to it).
    bool EnBandaDeToque(vx::Vec2 pantalla) const;
    // A human's move, from a touch or a key: the pointer goes over `columna`, and with
    // `soltar` the piece drops there. Only while input is open, on a human's turn and with the
    // tutorial closed; a drop also waits for the pointer to be ready, and a full column refuses
    // it (input stays open).
    void JugarColumna(int columna, bool soltar);
    // The keys of the board, in a match not yet decided and under no window:
    //   1 to 7               the pointer over that column
    //   Left, Right          the pointer one column over (it stops at the sides)
    //   Enter, Space, Down   drop where the pointer is, unless a button has the focus
    // Column keys take the keys back from a focused button. Escape leaves for the menu.
    bool TeclaTablero(const vx::KeyPress& tecla);

    // A piece reached its target.
    void FichaColocada(CtrlFicha* ctrlFicha);
    void HumoFicha(CtrlFicha* ctrlFicha);
    // After every completed action: passes the turn or ends the match.
    void ComprobarEstado();
    void EsperarYCambiarTurno();
    vx::Sequence ActivarTurnoAct();
    void ActualizarIndicadoresTurno();
    void ClickTipoFicha(TipoFicha pTipo);
    void ClickBomba();
    void ClickMartillo();
    // Shows the pull-out buttons under the mover's bottom pieces on a pull-out turn, and the
    // line that explains them when the mover is a human. Forced, hides them all.
    void ActualizarBotonesSacaFichas(bool obligarQuitar);
    // Shows the current turn's card beside the preview on a special turn, hides it otherwise.
    void ActualizarCartaTurno();

    // The special pieces and the pull-out. Timelines from the landing (bomb, hammer) or the
    // press (pull-out):
    //   bomb      0.5 s explosion, the piece below and the two side neighbours go, the side
    //             columns drop one row; 1.2 s check
    //   hammer    each landing: 0.3 s smash of the piece below and one row of fall; at the
    //             bottom, 0.3 s self-break and 0.25 s later the check
    //   pull-out  0.0 s the pull-out buttons hide; 0.1 s the bottom piece slides out in
    //             front of the board and the column drops; 1.1 s the piece breaks and the
    //             check
    vx::Sequence EfectoBomba(CtrlFicha* ctrlFicha);
    vx::Sequence EfectoMartillo(CtrlFicha* ctrlFicha);
    // The pull-out button of a column (does nothing during the computer's turn or while input
    // is closed).
    void ClickSacarFicha(int iColumna);
    vx::Sequence EfectoSacarFicha(int iColumna);
    // Moves every piece of the column above alturaMin down one row, in both matrices.
    void MandarBajarFichasColumna1Altura(int iColumna, int alturaMin);
    // The break effect, its sound, and the piece destroyed.
    void RomperFicha(CtrlFicha* ctrlFicha);

    // The buttons of the end window and of the tables: replay this screen, restart the match,
    // go back to the menu, open the tutorial.
    void ClickReplay();
    void ClickRestart();
    void ClickHome();
    void ClickMostrarTutorial();

    // A match against a friend on another device. The server deals: who begins and the
    // crazy queue's cards come from it, not from the game's random source. The actions of
    // this device's player are sent (`enviar`) and not played at once: every action, this
    // device's too, is played when the server relays it (JugarRelevada), so both devices
    // animate what the server decided. Replay and home go to `pedirOtra` and `salir`.
    struct Remota {
        int jugadorLocal = 1;
        int primero = 1;
        std::function<void(TipoFicha tipo, int columna)> enviar;
        std::function<void()> pedirOtra;
        std::function<void()> salir;
    };
    // Before the match starts (the queue's cards are given to Ctrl_TurnosLocos::sorteo).
    void SetRemota(Remota remota);
    bool EsRemota() const { return remota_.has_value(); }
    // The turn of the player to move is open for a relayed action: the turn change is over
    // and nothing was played in this turn yet.
    bool EsperaRelevada() const { return esperaRelevada_ && ganador < kGanaJugador1; }
    // An action the server relayed, for the player to move.
    void JugarRelevada(TipoFicha tipo, int columna);
    // This device's action was refused by the server: its turn's input opens again.
    void ReabrirTurno();

    // Read-only views of the private state.
    int ObtGanador() const { return ganador; }
    TipoFicha ObtTipoSeleccionado() const { return tipoSeleccionado; }
    bool ObtVsCpu() const { return vsCpu; }

  private:
    vx::Sequence CambiarTurno(float tEsperar);
    vx::Sequence EsperarPrepararTurno();
    vx::Sequence EsperarYPrepararTurno1();
    void PrepararPrimerTurno();
    void ComprobarTutorial();
    bool TurnoHumano() const;
    // The column the pointer stands over, or is gliding to.
    int ColumnaPuntero() const;
    std::vector<TipoTurno> ObtListaTurnosLocos() const;
    vx::Sequence EsperarMovIA();
    void SonidoFicha(int iJugador);
    // Sets `iniciado`, the one place input opens and closes.
    void SetIniciado(bool abierto);

    // The end of the match.
    void DesactivarCasillas();
    void ActualizarCarasFin(int resultado);
    void ActualizarCarasAsustadas(bool asustar);
    void MostrarResultado(int r);
    vx::Sequence Terminar();
    // Every piece of the piece matrix, rows from the bottom up, each row from the left.
    void ParaCadaFicha(const std::function<void(CtrlFicha&)>& hacer);

    // Empties a cell of both matrices through the board and hands back its piece, which the
    // caller destroys.
    vx::Ref<CtrlFicha> VaciarCasilla(int x, int y, const char* como);
    // An error line when the board after an effect is not the board the rules decided.
    void CotejarConReglas(const reglas::Estado& esperado, const char* efecto) const;
    // The board the rules leave after the hammer under way.
    std::optional<reglas::Estado> martilloEsperado_;
    std::optional<Remota> remota_;
    bool esperaRelevada_ = false;
    // Opens the turn: input for a human here, a relayed action in an online match.
    void AbrirTurno();

    // Lines of the timeline trace.
    void TrazarSacar(int columna) const;
    void TrazarTurno() const;
    void TrazarDrop(int columna, TipoFicha tipo) const;
};

}  // namespace vorlix
