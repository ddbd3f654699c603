// The board's keys: number keys and arrows move the pointer over a column, Enter, Space or
// Down drop there, with the same rules as a tap.
#include <gtest/gtest.h>

#include "app/pref_keys.h"
#include "engine/ui.h"
#include "match/partida.h"

namespace vorlix {
namespace {

using prueba::CasillaVisible;
using prueba::Partida;
using vx::Key;

// Presses the keys, one frame.
void Teclas(Partida& p, std::initializer_list<Key> teclas) {
    for (Key k : teclas) p.h.Press(k);
    p.h.Step();
}

// The column the pointer is aimed at, -1 for between columns.
int Apuntada(Partida& p) {
    return p.ColumnaEn(p.puntero->posXObj);
}

TEST(Teclado, NumberKeysAndArrowsAimAndStopAtTheSidesOtherNumbersDoNothing) {
    Partida p(2);
    ASSERT_TRUE(p.EsperarTurnoHumano());
    EXPECT_EQ(Apuntada(p), 3);
    struct Caso {
        Key tecla;
        int columna;
    };
    const Caso casos[] = {{Key::Digit1, 0}, {Key::Left, 0},   {Key::Right, 1},  {Key::Digit7, 6},
                          {Key::Right, 6},  {Key::Digit8, 6}, {Key::Digit0, 6}, {Key::Digit5, 4},
                          {Key::Left, 3},   {Key::Up, 3}};
    for (const Caso& c : casos) {
        Teclas(p, {c.tecla});
        EXPECT_EQ(Apuntada(p), c.columna) << "key " << int(c.tecla);
        EXPECT_EQ(CasillaVisible(*p.casillas), 0);
    }
    // The pointer glides there as it does for a finger; nothing dropped.
    p.h.StepFrames(20);
    EXPECT_EQ(p.puntero->object().position().x, p.caja->ObtPosXColumna(3));
    EXPECT_EQ(p.NumFichas(), 0);
    EXPECT_TRUE(p.game->iniciado);
}

TEST(Teclado, EnterSpaceAndDownEachDropWherePointerIsAndCloseInput) {
    for (Key soltar : {Key::Enter, Key::Space, Key::Down}) {
        SCOPED_TRACE(int(soltar));
        Partida p(2);
        ASSERT_TRUE(p.EsperarTurnoHumano());
        Teclas(p, {Key::Digit2, Key::Right, soltar});
        EXPECT_EQ(p.NumFichas(), 1);
        EXPECT_EQ(p.caja->mPosicionesEstado(2, 0), 1);
        EXPECT_FALSE(p.game->iniciado);
        EXPECT_FALSE(p.PunteroVisible());
        // As for a tap: a second drop key waits for the next turn.
        Teclas(p, {soltar});
        EXPECT_EQ(p.NumFichas(), 1);
        p.EsperarAterrizaje(p.UltimaFicha());
        ASSERT_TRUE(p.EsperarTurnoHumano());
        EXPECT_EQ(p.game->turnoPlayerI, 2);
        EXPECT_EQ(Apuntada(p), 3);  // every turn starts over the middle
        Teclas(p, {soltar});
        EXPECT_EQ(p.caja->mPosicionesEstado(3, 0), 2);
    }
}

TEST(Teclado, ADropKeyOnAFullColumnIsRefusedAndTheSamePlayerDropsAgain) {
    Partida p(2);
    // Six pieces in column 0, the players taking turns: full, and no line.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(p.EsperarTurnoHumano());
        Teclas(p, {Key::Digit1, Key::Enter});
        ASSERT_EQ(p.NumFichas(), i + 1);
        p.EsperarAterrizaje(p.UltimaFicha());
    }
    ASSERT_EQ(p.caja->BuscarPosLibreColumna(0), -1);
    ASSERT_TRUE(p.EsperarTurnoHumano());
    EXPECT_EQ(p.game->turnoPlayerI, 1);
    Teclas(p, {Key::Digit1, Key::Enter});
    EXPECT_EQ(p.NumFichas(), 6);
    EXPECT_TRUE(p.game->iniciado);
    EXPECT_EQ(p.game->turnoPlayerI, 1);
    EXPECT_EQ(CasillaVisible(*p.casillas), -1);  // no free row to show
    Teclas(p, {Key::Right, Key::Space});
    EXPECT_EQ(p.caja->mPosicionesEstado(1, 0), 1);
    EXPECT_FALSE(p.game->iniciado);
}

TEST(Teclado, KeysDoNothingWhileInputIsClosedOrOnTheComputersTurn) {
    // 80: the computer begins; its choice comes 1.1 s in and its drop 2.6 s in.
    Partida p(1, 80);
    p.AvanzarHasta(p.inicio + 0.5);
    ASSERT_EQ(p.game->turnoPlayerI, 2);
    ASSERT_FALSE(p.game->iniciado);
    const float antes = p.puntero->posXObj;
    Teclas(p, {Key::Digit1, Key::Enter, Key::Digit7, Key::Space, Key::Left, Key::Down});
    EXPECT_EQ(p.puntero->posXObj, antes);
    EXPECT_EQ(p.NumFichas(), 0);
    // Input reopened by hand on the computer's turn: still not the human's move.
    p.game->iniciado = true;
    Teclas(p, {Key::Digit1, Key::Enter});
    EXPECT_EQ(p.puntero->posXObj, antes);
    EXPECT_EQ(p.NumFichas(), 0);
    p.game->iniciado = false;
    // The computer drops, alone.
    ASSERT_TRUE(p.h.StepUntil([&] { return p.NumFichas() == 1; }, 300));
    EXPECT_EQ(p.UltimaFicha()->iJugador, 2);

    // The human's turn with input closed: after the human's drop, before the next turn.
    ASSERT_TRUE(p.EsperarTurnoHumano());
    Teclas(p, {Key::Digit6, Key::Enter});
    ASSERT_EQ(p.NumFichas(), 2);
    ASSERT_FALSE(p.game->iniciado);
    Teclas(p, {Key::Digit2, Key::Enter});
    EXPECT_EQ(Apuntada(p), 5);
    EXPECT_EQ(p.NumFichas(), 2);
}

TEST(Teclado, TheOpenTutorialTakesNoBoardKeys) {
    Partida p(2, 0, true, {{std::string(PrefKeys::TutorialVisto), 0}});
    ASSERT_TRUE(p.game->vTutorial->activeInHierarchy());
    p.h.StepSeconds(2);
    ASSERT_TRUE(p.game->iniciado);
    const float antes = p.puntero->posXObj;
    Teclas(p, {Key::Digit1, Key::Enter});
    EXPECT_EQ(p.puntero->posXObj, antes);
    EXPECT_EQ(p.NumFichas(), 0);
}

TEST(Teclado, WithAButtonFocusedEnterIsTheButtonsAndAColumnKeyTakesTheKeysBack) {
    Partida p(2);
    ASSERT_TRUE(p.EsperarTurnoHumano());
    // Tab: the classic table's restart button, the only one shown.
    Teclas(p, {Key::Tab});
    ASSERT_EQ(vx::CurrentFocus(p.engine()), p.game->botRestart.get());
    Teclas(p, {Key::Digit3});
    EXPECT_EQ(vx::CurrentFocus(p.engine()), nullptr);
    Teclas(p, {Key::Enter});
    EXPECT_EQ(p.caja->mPosicionesEstado(2, 0), 1);

    p.EsperarAterrizaje(p.UltimaFicha());
    ASSERT_TRUE(p.EsperarTurnoHumano());
    Teclas(p, {Key::Tab});
    const double cargada = p.engine().screenLoadedAt();
    Teclas(p, {Key::Down});  // a button has the focus: Down is not a drop
    EXPECT_EQ(p.NumFichas(), 1);
    Teclas(p, {Key::Enter});  // the restart button
    EXPECT_GT(p.engine().screenLoadedAt(), cargada);
}

}  // namespace
}  // namespace vorlix
