// The match controller's turn cycle, played through the pointer on the headless engine.
#include <gtest/gtest.h>

#include "app/pref_keys.h"
#include "match/partida.h"
#include "texts/text_codes.h"

namespace vorlix {
namespace {

using prueba::CasillaVisible;
using prueba::Partida;

using prueba::kFrame;

// Timed changes are checked twice, on the frame before the deadline and on the deadline itself, so
// a change that comes one frame early or late fails. The pointer, for example, must be hidden at
// 0.4 s less kFrame and visible at 0.4 s.
TEST(Turno, TwoPlayerMatchFromFirstTouchToFourInARowKeepsTheTimeline) {
    Partida p(2, 50);
    // Opening: player 1 begins, input open from the start, pointer shown at 0.4 s.
    p.AvanzarHasta(p.inicio + 0.4 - kFrame);
    EXPECT_FALSE(p.PunteroVisible());
    p.AvanzarHasta(p.inicio + 0.4);
    EXPECT_TRUE(p.PunteroVisible());
    EXPECT_EQ(p.game->turnoPlayerI, 1);
    EXPECT_TRUE(p.game->iniciado);

    // Player 1 builds column 3, player 2 column 4; the seventh piece is player 1's fourth.
    const int columnas[] = {3, 4, 3, 4, 3, 4, 3};
    // Both the player and the row follow from i: even i is player 1 in column 3, odd i is player 2
    // in column 4, and i / 2 is the row. So i = 5 is player 2's third piece, in row 2, and i = 6
    // is player 1's fourth, in row 3.
    for (int i = 0; i < 7; ++i) {
        const int jugador = i % 2 + 1;
        ASSERT_EQ(p.game->turnoPlayerI, jugador);
        ASSERT_TRUE(p.EsperarTurnoHumano());
        // Aiming: the pointer glides to the column and the highlight shows its free row.
        p.h.Press(p.PantallaColumna(columnas[i]));
        p.h.StepFrames(10);
        // posXObj is where the pointer is heading and position().x where it is. Ten frames are
        // enough for the two to meet, so both are compared exactly.
        EXPECT_EQ(p.puntero->posXObj, p.caja->ObtPosXColumna(columnas[i]));
        EXPECT_EQ(p.puntero->object().position().x, p.caja->ObtPosXColumna(columnas[i]));
        EXPECT_EQ(CasillaVisible(*p.casillas), i / 2);
        p.h.Release(p.PantallaColumna(columnas[i]));
        p.h.Step();
        // The drop: input closed, pointer hidden, the matrix written while the piece falls.
        EXPECT_FALSE(p.game->iniciado);
        EXPECT_FALSE(p.PunteroVisible());
        EXPECT_EQ(p.caja->mPosicionesEstado(columnas[i], i / 2), jugador);
        CtrlFicha* ficha = p.UltimaFicha();
        EXPECT_FALSE(ficha->fichaUsada);
        const double aterriza = p.EsperarAterrizaje(ficha);
        // Row 0 rests at -71 and each row adds one movYFicha: for i = 5 the piece must stop at -71
        // + 2 * movYFicha.
        EXPECT_EQ(ficha->object().localPosition.y, -71.0f + p.caja->movYFicha * float(i / 2));
        // The winning piece brings no change of turn, so the checks below hold for the first six
        // drops only.
        if (i == 6) break;

        // Turn change: switch at 1.0 s, pointer over column 3 at 1.3 s, input open at 1.5 s.
        p.AvanzarHasta(aterriza + 1.0 - kFrame);
        EXPECT_EQ(p.game->turnoPlayerI, jugador);
        p.AvanzarHasta(aterriza + 1.0);
        // 3 - jugador is the other player: 1 gives 2 and 2 gives 1.
        EXPECT_EQ(p.game->turnoPlayerI, 3 - jugador);
        EXPECT_EQ(p.game->txtTurno->text,
                  GameManager::Instance->GetTraduccion(text_codes::JUGADOR) + " " +
                      std::to_string(3 - jugador));
        EXPECT_EQ(p.game->ctrFichaSiguiente->iJugador, 3 - jugador);
        // The pointer is moved back to the middle while still hidden: it already stands over
        // column 3 at 1.0 s and only becomes visible at 1.3 s.
        EXPECT_EQ(p.puntero->object().position().x, p.caja->ObtPosXColumna(3));
        // The expected row is asked of the board because column 3 fills up during the match: it is
        // row 1 after the first piece and row 3 after the sixth.
        EXPECT_EQ(CasillaVisible(*p.casillas), p.caja->BuscarPosLibreColumna(3));
        EXPECT_FALSE(p.PunteroVisible());
        p.AvanzarHasta(aterriza + 1.3 - kFrame);
        EXPECT_FALSE(p.PunteroVisible());
        p.AvanzarHasta(aterriza + 1.3);
        EXPECT_TRUE(p.PunteroVisible());
        EXPECT_FALSE(p.game->iniciado);
        p.AvanzarHasta(aterriza + 1.5 - kFrame);
        EXPECT_FALSE(p.game->iniciado);
        p.AvanzarHasta(aterriza + 1.5);
        EXPECT_TRUE(p.game->iniciado);
        EXPECT_EQ(p.game->ObtTipoSeleccionado(), TipoFicha::Normal);
    }

    // Four in a row for player 1: the turn cycle stops with input closed.
    EXPECT_EQ(p.game->ObtGanador(), 1);
    // Three seconds is twice the 1.5 s a classic change of turn takes, so a cycle still running
    // would have switched player and reopened input by now.
    p.h.StepSeconds(3);
    EXPECT_EQ(p.game->turnoPlayerI, 1);
    EXPECT_FALSE(p.game->iniciado);
    EXPECT_FALSE(p.PunteroVisible());
    // Each handled landing left a dust puff that goes 4 s after it came.
    EXPECT_EQ(p.Roots("PolvoFicha"), 1);
    // The last puff is 3 s old before this step and 4.1 s old after it. Those of earlier landings
    // were already gone, since a whole change of turn lies between two landings.
    p.h.StepSeconds(1.1);
    EXPECT_EQ(p.Roots("PolvoFicha"), 0);
}

TEST(Turno, ReleaseOverAFullColumnDropsNothingAndTheSamePlayerDropsElsewhere) {
    Partida p(2, 50);
    for (int i = 0; i < 6; ++i) p.Jugar(0);  // 1 2 1 2 1 2: no four
    ASSERT_EQ(p.caja->BuscarPosLibreColumna(0), -1);
    ASSERT_TRUE(p.EsperarTurnoHumano());
    ASSERT_EQ(p.game->turnoPlayerI, 1);
    const int fichas = p.NumFichas();
    p.TocarColumna(0);
    EXPECT_EQ(p.NumFichas(), fichas);
    EXPECT_TRUE(p.game->iniciado);
    EXPECT_TRUE(p.PunteroVisible());
    EXPECT_EQ(p.puntero->object().position().x, p.caja->ObtPosXColumna(0));  // it snapped
    EXPECT_EQ(CasillaVisible(*p.casillas), -1);
    // Longer than a change of turn, so this also shows that the refused release started none.
    p.h.StepSeconds(2);
    EXPECT_EQ(p.game->turnoPlayerI, 1);

    p.Jugar(1);
    EXPECT_EQ(p.caja->mPosicionesEstado(1, 0), 1);
    // Jugar returns once the piece has landed, so 1.5 s more brings the next turn to the moment
    // its input opens.
    p.h.StepSeconds(1.5);
    EXPECT_EQ(p.game->turnoPlayerI, 2);
    EXPECT_TRUE(p.game->iniciado);
}

// One tap at a height measured from a marker. desdeMax is the offset from whichever marker usarMin
// picks, not just the top one, and cae says whether the tap must drop a piece.
struct CasoBanda {
    const char* nombre;
    float desdeMax;  // pixels below the top marker (negative: above it)
    bool usarMin;    // measure from the bottom marker instead
    bool cae;
};
// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// failure messages instead of its raw bytes.
void PrintTo(const CasoBanda& c, std::ostream* os) {
    *os << c.nombre;
}

class Banda : public ::testing::TestWithParam<CasoBanda> {};

TEST_P(Banda, BothMarkersBelongToTheTouchBand) {
    const CasoBanda caso = GetParam();
    Partida p(2, 50);
    ASSERT_TRUE(p.EsperarTurnoHumano());
    const vx::Object& marcador = caso.usarMin ? *p.game->posYMinJugar : *p.game->posYMaxJugar;
    // The x stays that of column 5 and only y is replaced, so the height alone decides the result.
    // With desdeMax -1 at the top marker the tap lies one pixel outside the band and nothing
    // falls; with 0 or 1 the piece drops.
    vx::Vec2 punto = p.PantallaColumna(5);
    punto.y = p.h.ScreenOf(marcador.position()).y + caso.desdeMax;
    p.Tocar(punto, punto);
    EXPECT_EQ(p.NumFichas(), caso.cae ? 1 : 0);
    EXPECT_EQ(p.caja->mPosicionesEstado(5, 0), caso.cae ? 1 : 0);
}

// The lambda's result becomes part of the test's name, so each nombre must be unique in the list
// and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Casos, Banda,
                         ::testing::Values(CasoBanda{"OnTheTopMarker", 0, false, true},
                                           CasoBanda{"JustAboveTheTop", -1, false, false},
                                           CasoBanda{"JustInsideTheTop", 1, false, true},
                                           CasoBanda{"OnTheBottomMarker", 0, true, true},
                                           CasoBanda{"JustBelowTheBottom", 1, true, false}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(Turno, AReleaseWhileThePointerIsNotReadyDropsNothingButTheHighlightFollows) {
    Partida p(2, 50);
    ASSERT_TRUE(p.EsperarTurnoHumano());
    // Only the pointer's readiness is taken away. Input stays open, as the check of iniciado after
    // the release confirms, so the refusal can't come from there.
    p.puntero->NotReady();
    p.h.Press(p.PantallaColumna(6));
    p.h.StepFrames(10);
    EXPECT_EQ(CasillaVisible(*p.casillas), 0);
    EXPECT_EQ(p.puntero->object().position().x, p.caja->ObtPosXColumna(6));
    p.h.Release(p.PantallaColumna(6));
    p.h.Step();
    EXPECT_EQ(p.NumFichas(), 0);
    EXPECT_TRUE(p.game->iniciado);
    // Raised again, the next release drops.
    p.puntero->Ready();
    p.TocarColumna(6);
    EXPECT_EQ(p.NumFichas(), 1);
    EXPECT_EQ(p.caja->mPosicionesEstado(6, 0), 1);
}

// Down and up within one frame, as a quick tap on a touch screen arrives: the pointer aims on
// the release alone, so the piece falls from over the tapped column, into it.
TEST(Turno, ATapWithinOneFrameDropsThePieceInTheColumnUnderTheFinger) {
    Partida p(2, 50);
    const int columnas[] = {0, 6, 2, 5};  // every turn begins with the pointer over column 3
    // Four different columns, so every piece lands in row 0 and no line of four can end the match
    // before the loop does.
    for (int i = 0; i < 4; ++i) {
        const int c = columnas[i];
        SCOPED_TRACE(c);
        ASSERT_TRUE(p.EsperarTurnoHumano());
        ASSERT_EQ(p.puntero->object().position().x, p.caja->ObtPosXColumna(3));
        p.h.Tap(p.PantallaColumna(c));
        p.h.Step();
        ASSERT_EQ(p.NumFichas(), i + 1);
        CtrlFicha* f = p.UltimaFicha();
        EXPECT_EQ(p.caja->mPosicionesEstado(c, 0), i % 2 + 1);
        // The two matrices must agree on the cell: mPosicionesEstado holds the player's number and
        // mFichas the very piece that is falling.
        EXPECT_EQ(p.caja->mFichas(c, 0).get(), f);
        EXPECT_EQ(p.puntero->object().position().x, p.caja->ObtPosXColumna(c));
        EXPECT_EQ(CasillaVisible(*p.casillas), 0);
        EXPECT_NEAR(f->object().position().x, p.caja->ObtPosXColumna(c), 1e-3);
        // The landing has to be awaited here, since the next turn, which the next pass waits for,
        // is timed from it. The x is then checked again to show that the piece fell straight.
        p.EsperarAterrizaje(f);
        EXPECT_NEAR(f->object().position().x, p.caja->ObtPosXColumna(c), 1e-3);
    }
}

// A bomb or hammer chosen while a piece falls belongs to that turn only: the next player
// starts with a plain piece, and drops one.
TEST(Turno, TheSelectedKindIsNormalAgainAfterTheChangeOfTurn) {
    using Click = void (Ctrl_Game::*)();
    struct Caso {
        const char* nombre;
        Click click;
        TipoFicha tipo;
    };
    // Each case calls its button's handler through a member pointer, after the drop but before the
    // landing. The choice must outlast the landing and go only with the change of turn 1.0 s
    // later.
    for (const Caso c : {Caso{"bomb", &Ctrl_Game::ClickBomba, TipoFicha::Bomba},
                         Caso{"hammer", &Ctrl_Game::ClickMartillo, TipoFicha::Martillo}}) {
        SCOPED_TRACE(c.nombre);
        Partida p(2, 50);
        ASSERT_TRUE(p.EsperarTurnoHumano());
        p.TocarColumna(1);
        CtrlFicha* cae = p.UltimaFicha();
        (p.game->*c.click)();
        ASSERT_EQ(p.game->ObtTipoSeleccionado(), c.tipo);
        const double aterriza = p.EsperarAterrizaje(cae);
        EXPECT_EQ(p.game->ObtTipoSeleccionado(), c.tipo);
        p.AvanzarHasta(aterriza + 1.0);
        ASSERT_EQ(p.game->turnoPlayerI, 2);
        EXPECT_EQ(p.game->ObtTipoSeleccionado(), TipoFicha::Normal);
        EXPECT_EQ(p.game->ctrFichaSiguiente->tipo, TipoFicha::Normal);
        p.Jugar(2);
        EXPECT_EQ(p.UltimaFicha()->tipo, TipoFicha::Normal);
        EXPECT_EQ(p.caja->mPosicionesEstado(2, 0), 2);  // only normal pieces are recorded
    }
}

// One stored value and whether the tutorial must open. Since -1 stands for nothing stored, the
// case for a negative stored value uses -5.
struct CasoTutorial {
    const char* nombre;
    bool loco;
    int visto;  // "tutorial_visto" in the store; -1 for not stored
    bool abierto;
};
void PrintTo(const CasoTutorial& c, std::ostream* os) {
    *os << c.nombre;
}

class Tutorial : public ::testing::TestWithParam<CasoTutorial> {};

TEST_P(Tutorial, OpensAtTheStartOfACrazyMatchUntilItHasBeenSeen) {
    const CasoTutorial c = GetParam();
    const prueba::Preferencias visto = {{"tutorial_visto", c.visto}};
    // For -1 the match gets an empty set of preferences, so the key is really absent rather than
    // stored as -1.
    Partida p(2, 50, c.loco, c.visto == -1 ? prueba::Preferencias{} : visto);
    EXPECT_EQ(p.game->vTutorial->activeSelf(), c.abierto);
    // A second look after 1 s shows that the tutorial neither opens late nor closes by itself.
    p.h.StepSeconds(1);
    EXPECT_EQ(p.game->vTutorial->activeSelf(), c.abierto);
}

INSTANTIATE_TEST_SUITE_P(Casos, Tutorial,
                         ::testing::Values(CasoTutorial{"CrazyNeverSeen", true, -1, true},
                                           CasoTutorial{"CrazyStoredZero", true, 0, true},
                                           CasoTutorial{"CrazySeen", true, 1, false},
                                           // Only 0 asks for it: any other stored value is
                                           // taken as seen.
                                           CasoTutorial{"CrazyStoredTwo", true, 2, false},
                                           CasoTutorial{"CrazyStoredNegative", true, -5, false},
                                           CasoTutorial{"ClassicNeverSeen", false, -1, false},
                                           CasoTutorial{"ClassicStoredZero", false, 0, false}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(Turno, BeforeThePointerFirstShowsAReleaseDropsNothing) {
    Partida p(2, 50);
    // Two frames in, input is already open but the pointer is still to come at 0.4 s. The two
    // asserts fix that state, so open input alone is shown not to be enough for a drop.
    p.h.StepFrames(2);
    ASSERT_TRUE(p.game->iniciado);
    ASSERT_FALSE(p.PunteroVisible());
    p.TocarColumna(2);
    EXPECT_EQ(p.NumFichas(), 0);
}

// What one opening draw must lead to. In the cases below a draw of 50 gives the first turn to
// player 1 and 51 to player 2, who is the computer when jugadores is 1.
struct CasoSorteo {
    int sorteo;
    int jugadores;
    int empieza;
    bool iniciado;
    const char* texto;  // text code, or the literal when not a code
    bool humano;        // which indicator is shown
};
void PrintTo(const CasoSorteo& c, std::ostream* os) {
    *os << "draw " << c.sorteo << ", " << c.jugadores << " player(s)";
}

class Sorteo : public ::testing::TestWithParam<CasoSorteo> {};

TEST_P(Sorteo, OpeningDrawChoosesTheFirstPlayer) {
    const CasoSorteo c = GetParam();
    Partida p(c.jugadores, c.sorteo);
    // Until the draw takes effect at 0.1 s the match stands at player 1 with input open, whatever
    // the draw. Only a computer that begins closes input at that point.
    p.AvanzarHasta(p.inicio + 0.1 - kFrame);
    EXPECT_EQ(p.game->turnoPlayerI, 1);
    EXPECT_TRUE(p.game->iniciado);
    p.AvanzarHasta(p.inicio + 0.1);
    EXPECT_EQ(p.game->turnoPlayerI, c.empieza);
    EXPECT_EQ(p.game->iniciado, c.iniciado);
    EXPECT_EQ(p.game->lTurnos->GetTurnoAct().iJugTurno, c.empieza);
    EXPECT_EQ(p.game->ctrFichaSiguiente->iJugador, c.empieza);
    std::string esperado = c.texto;
    // A text code is swapped for its translation, with the player's number added for JUGADOR; a
    // literal such as "Zumbo" is compared as it is.
    if (esperado == text_codes::JUGADOR)
        esperado = GameManager::Instance->GetTraduccion(text_codes::JUGADOR) + " " +
                   std::to_string(c.empieza);
    else if (esperado == text_codes::TU_TURNO)
        esperado = GameManager::Instance->GetTraduccion(text_codes::TU_TURNO);
    EXPECT_EQ(p.game->txtTurno->text, esperado);
    EXPECT_EQ(p.game->imgTurnoHumano->object().activeSelf(), c.humano);
    EXPECT_EQ(p.game->imgTurnoCPU->object().activeSelf(), !c.humano);
    EXPECT_EQ(p.game->ObtVsCpu(), c.jugadores == 1);
}

INSTANTIATE_TEST_SUITE_P(Casos, Sorteo,
                         ::testing::Values(CasoSorteo{50, 2, 1, true, text_codes::JUGADOR, true},
                                           CasoSorteo{51, 2, 2, true, text_codes::JUGADOR, true},
                                           CasoSorteo{50, 1, 1, true, text_codes::TU_TURNO, true},
                                           CasoSorteo{51, 1, 2, false, "Zumbo", false}),
                         [](const auto& info) {
                             // The name is built from the numbers, as in "Draw51Players1", because
                             // PrintTo's text has spaces and commas, which a test name can't hold.
                             return "Draw" + std::to_string(info.param.sorteo) + "Players" +
                                    std::to_string(info.param.jugadores);
                         });

TEST(Turno, APieceLandingAgainAfterAShiftTriggersNoSecondCheck) {
    Partida p(2, 50);
    p.Jugar(2);
    p.Jugar(2);  // player 2's piece on top of player 1's
    CtrlFicha* arriba = p.UltimaFicha();
    ASSERT_NE(arriba, nullptr);
    // As a special effect would: the column moves down one row and the piece falls again.
    p.caja->mPosicionesEstado(2, 0) = 2;
    p.caja->mPosicionesEstado(2, 1) = 0;
    // One movYFicha less is one row down, so the piece now heads for row 0, matching the two cells
    // just rewritten. Changing the matrix alone would leave it hanging in row 1.
    arriba->posYObj -= p.caja->movYFicha;
    arriba->velMov = 800;
    arriba->moviendo = true;
    // The wait gives up after 300 frames without failing; the assert that follows is what catches
    // a piece that is still moving.
    p.h.StepUntil([&] { return !arriba->moviendo; }, 300);
    ASSERT_FALSE(arriba->moviendo);
    // One landing handled, one turn change: player 1 moves and stays to move.
    p.h.StepSeconds(1.5);
    EXPECT_EQ(p.game->turnoPlayerI, 1);
    EXPECT_TRUE(p.game->iniciado);
    // Again longer than a change of turn: a second check of the same piece would have passed the
    // move on to player 2.
    p.h.StepSeconds(2);
    EXPECT_EQ(p.game->turnoPlayerI, 1);
    // The puff from the piece's first landing is still under 4 s old here, so a count of one means
    // that landing again added none.
    EXPECT_EQ(p.Roots("PolvoFicha"), 1);
}

TEST(Turno, UnderTheCrazyRulesTheQueueAdvancesAndInputOpensAt2_0) {
    // The tutorial is stored as seen because an open one would swallow the tap that Jugar makes.
    Partida p(2, 50, true, prueba::Preferencias{{std::string(PrefKeys::TutorialVisto), 1}});
    const double aterriza = p.Jugar(1);
    p.AvanzarHasta(aterriza + 1.0);
    EXPECT_EQ(p.game->turnoPlayerI, 2);
    // The queue is back at ten cards after moving on, so the card used up has been replaced at the
    // end.
    ASSERT_EQ(p.game->lTurnos->lTurnos.size(), 10u);
    EXPECT_EQ(p.game->lTurnos->GetTurnoAct().iJugTurno, 2);
    p.AvanzarHasta(aterriza + 1.3);
    EXPECT_TRUE(p.PunteroVisible());
    EXPECT_FALSE(p.game->lTurnos->GetTurnoAct().object().activeSelf());
    // The classic rules open input at 1.5 s; here it must still be closed one frame before 2.0 s.
    p.AvanzarHasta(aterriza + 2.0 - kFrame);
    EXPECT_FALSE(p.game->iniciado);
    p.AvanzarHasta(aterriza + 2.0);
    EXPECT_TRUE(p.game->iniciado);
}

TEST(Turno, PressingTheBombTwiceReturnsToAPlainPiece) {
    Partida p(2, 50);
    p.h.StepSeconds(0.5);
    // The preview is one object that changes its look in place, so this reference stays good
    // through both presses. The bomb's sprite and the face swap: exactly one of them is active at
    // a time.
    CtrlFicha& vista = *p.game->ctrFichaSiguiente;
    p.game->ClickBomba();
    EXPECT_EQ(p.game->ObtTipoSeleccionado(), TipoFicha::Bomba);
    EXPECT_EQ(vista.tipo, TipoFicha::Bomba);
    EXPECT_TRUE(vista.sBomba->object().activeSelf());
    EXPECT_FALSE(vista.cara->activeSelf());
    p.game->ClickBomba();
    EXPECT_EQ(p.game->ObtTipoSeleccionado(), TipoFicha::Normal);
    EXPECT_EQ(vista.tipo, TipoFicha::Normal);
    EXPECT_FALSE(vista.sBomba->object().activeSelf());
    EXPECT_TRUE(vista.cara->activeSelf());
}

TEST(Turno, ClassicQueueHoldsTenAlternatingNormalCardsAndStaysInvisible) {
    Partida p(2, 51);
    p.h.StepSeconds(1.5);
    const auto& cartas = p.game->lTurnos->lTurnos;
    ASSERT_EQ(cartas.size(), 10u);
    // The draw of 51 lets player 2 begin, so even cards are player 2's and odd ones player 1's. No
    // piece has been dropped, so card 0 is still the opening turn.
    for (size_t k = 0; k < cartas.size(); ++k) {
        EXPECT_EQ(cartas[k]->tipo, TipoTurno::normal);
        EXPECT_EQ(cartas[k]->iJugTurno, k % 2 == 0 ? 2 : 1);
    }
    EXPECT_FALSE(cartas[0]->object().activeSelf());  // hidden 0.3 s after its turn began
    // The group's alpha hides the whole queue at once, whichever cards are active, while its cards
    // go on saying whose turn it is.
    EXPECT_EQ(p.game->lTurnos->object().Get<vx::CanvasGroup>()->alpha, 0.0f);
}

}  // namespace
}  // namespace vorlix

namespace vorlix {
namespace {

TEST(Turno, ATapOnTheOpenTutorialDropsNothingAndDropsAgainOnceItIsClosed) {
    prueba::Partida p(2, 50, true);
    ASSERT_TRUE(p.game->vTutorial->activeInHierarchy());
    // The turn opens for the human even with the tutorial up, so it is the tutorial, not closed
    // input, that stops the first tap.
    ASSERT_TRUE(p.EsperarTurnoHumano());
    p.TocarColumna(2);
    EXPECT_EQ(p.NumFichas(), 0);
    // Hiding the object is all it takes: the same tap in the same turn now drops.
    p.game->vTutorial->SetActive(false);
    p.TocarColumna(2);
    EXPECT_EQ(p.NumFichas(), 1);
}

}  // namespace
}  // namespace vorlix
