// The rules model on its own: what each action does to a board, the line check, and the draw
// of the crazy turns.
#include "rules/reglas.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <string>
#include <vector>

namespace vorlix::reglas {
namespace {

// A board as seven columns, each the owners of its pieces from the bottom up: {"12", "", ...}.
using Columnas = std::array<std::string, kColumnas>;

// Turns each digit into an owner number by subtracting '0', the first character going to row 0:
// "21" puts a 2 in row 0 and a 1 in row 1. A string must hold at most kFilas digits, since nothing
// here checks its length.
Estado DeColumnas(const Columnas& c) {
    Estado e;
    for (int x = 0; x < kColumnas; ++x)
        for (size_t y = 0; y < c[size_t(x)].size(); ++y) e(x, int(y)) = c[size_t(x)][y] - '0';
    return e;
}

// The inverse of DeColumnas, so a resulting board can be compared in the notation the cases are
// written in.
Columnas AColumnas(const Estado& e) {
    Columnas c;
    // A gap in a column shows as a 0 below the pieces above it.
    for (int x = 0; x < kColumnas; ++x) {
        std::string& col = c[size_t(x)];
        for (int y = 0; y < kFilas; ++y) col += char('0' + e(x, y));
        // Cuts the empty cells above the top piece: "120000" becomes "12", while "102000" keeps
        // its inner 0 as "102". On an empty column the search returns npos, and npos + 1 wraps to
        // 0, so the whole string goes.
        col.erase(col.find_last_not_of('0') + 1);
    }
    return c;
}

// The brackets keep empty columns visible, so a failed comparison prints the whole board on one
// line, such as [12][][1][][][][].
std::string Texto(const Columnas& c) {
    std::string s;
    for (const auto& col : c) s += "[" + col + "]";
    return s;
}

using S = Suceso;

// One action on one board. A refused action has the same columns before and after, and no events.
struct CasoAccion {
    const char* que;
    Columnas antes;
    Accion accion;
    bool valida;
    Columnas despues;
    // Each event is what happened, then its column and row. For Baja the row is the cell just
    // emptied, the one the pieces above drop into; it is listed even when nothing lies above, as
    // in the pull-out of a single piece.
    std::vector<Evento> eventos;
};

// Take the bomb between two taller columns: it lands at row 1 of column 3, on top of the "1". It
// destroys row 0 below it and row 1 on either side, so "1122" becomes "122" and "2211" becomes
// "211". Each side column reports its fall right after its own loss, left before right; the bomb's
// own column reports none, as nothing lies above the bomb.
TEST(Reglas, EachActionLeavesTheBoardAndTellsWhatHappenedInOrder) {
    const CasoAccion casos[] = {
        {"a normal piece lands on the lowest free cell",
         {"1", "", "", "21", "", "", ""},
         {Jugada::Normal, 3, 1},
         true,
         {"1", "", "", "211", "", "", ""},
         {{S::Cae, 3, 2}}},
        {"a drop into a full column is refused",
         {"121212", "", "", "", "", "", ""},
         {Jugada::Bomba, 0, 2},
         false,
         {"121212", "", "", "", "", "", ""},
         {}},
        {"a bomb on the bottom row of an empty board takes nothing",
         {"", "", "", "", "", "", ""},
         {Jugada::Bomba, 3, 1},
         true,
         {"", "", "", "", "", "", ""},
         {{S::Cae, 3, 0}}},
        {"a bomb in column 0 takes the piece below and its right neighbour only",
         {"12", "211", "", "", "", "", ""},
         {Jugada::Bomba, 0, 1},
         true,
         {"1", "21", "", "", "", "", ""},
         {{S::Cae, 0, 2}, {S::Destruida, 0, 1}, {S::Destruida, 1, 2}, {S::Baja, 1, 2}}},
        {"a bomb in column 6 takes its left neighbour, whose column falls",
         {"", "", "", "", "", "1212", "2"},
         {Jugada::Bomba, 6, 2},
         true,
         {"", "", "", "", "", "112", ""},
         {{S::Cae, 6, 1}, {S::Destruida, 6, 0}, {S::Destruida, 5, 1}, {S::Baja, 5, 1}}},
        {"a bomb between two taller columns: both drop one row above the bomb's row",
         {"", "", "1122", "1", "2211", "", ""},
         {Jugada::Bomba, 3, 2},
         true,
         {"", "", "122", "", "211", "", ""},
         {{S::Cae, 3, 1},
          {S::Destruida, 3, 0},
          {S::Destruida, 2, 1},
          {S::Baja, 2, 1},
          {S::Destruida, 4, 1},
          {S::Baja, 4, 1}}},
        {"a bomb leaves diagonal neighbours and lower side pieces",
         {"", "", "1", "12", "2", "", ""},
         {Jugada::Bomba, 3, 2},
         true,
         {"", "", "1", "1", "2", "", ""},
         {{S::Cae, 3, 2}, {S::Destruida, 3, 1}}},
        {"a hammer on five pieces smashes them top down and empties the column",
         {"", "12121", "", "", "", "", ""},
         {Jugada::Martillo, 1, 2},
         true,
         {"", "", "", "", "", "", ""},
         {{S::Cae, 1, 5},
          {S::Rota, 1, 4},
          {S::Rota, 1, 3},
          {S::Rota, 1, 2},
          {S::Rota, 1, 1},
          {S::Rota, 1, 0}}},
        {"a hammer into an empty column breaks nothing",
         {"1", "", "", "", "", "", "2"},
         {Jugada::Martillo, 3, 1},
         true,
         {"1", "", "", "", "", "", "2"},
         {{S::Cae, 3, 0}}},
        {"a pull-out takes the mover's bottom piece and the column falls",
         {"", "", "", "", "", "2121", ""},
         {Jugada::Sacar, 5, 2},
         true,
         {"", "", "", "", "", "121", ""},
         {{S::Sacada, 5, 0}, {S::Baja, 5, 0}}},
        {"a pull-out of a single piece leaves the column empty",
         {"1", "", "", "", "", "", ""},
         {Jugada::Sacar, 0, 1},
         true,
         {"", "", "", "", "", "", ""},
         {{S::Sacada, 0, 0}, {S::Baja, 0, 0}}},
        {"a pull-out of the other player's piece is refused",
         {"21", "", "", "", "", "", ""},
         {Jugada::Sacar, 0, 1},
         false,
         {"21", "", "", "", "", "", ""},
         {}},
        {"a pull-out of an empty column is refused",
         {"", "", "", "", "", "", ""},
         {Jugada::Sacar, 4, 1},
         false,
         {"", "", "", "", "", "", ""},
         {}},
        {"a column off the board is refused",
         {"", "", "", "", "", "", ""},
         {Jugada::Normal, 7, 1},
         false,
         {"", "", "", "", "", "", ""},
         {}},
    };
    for (const CasoAccion& c : casos) {
        SCOPED_TRACE(c.que);
        const Resultado r = Aplicar(DeColumnas(c.antes), c.accion);
        EXPECT_EQ(r.valida, c.valida);
        // Compared for refused actions too, so a refusal must hand back the board it was given.
        EXPECT_EQ(Texto(AColumnas(r.estado)), Texto(c.despues));
        // Vector equality makes the order of events part of the rule, not just their set.
        EXPECT_EQ(r.eventos, c.eventos);
    }
}

// The result is the winner's number, kSigueJugando or kEmpate. Fours of both players count as a
// draw, and a full board is a draw only without a four: the last case is full, yet player 1 wins
// with the 1111 at the bottom of column 0.
TEST(Reglas, TheLineCheckGivesTheSameResultsAsTheBoards) {
    const struct {
        const char* que;
        Columnas tablero;
        int resultado;
    } casos[] = {
        {"an empty board", {"", "", "", "", "", "", ""}, kSigueJugando},
        {"a vertical four", {"", "", "2222", "1", "1", "1", ""}, 2},
        {"a horizontal four at the right edge", {"", "", "2", "1", "1", "1", "1"}, 1},
        {"ascending diagonal 5 from (0,0)", {"1", "21", "221", "2221", "", "", ""}, 1},
        {"descending diagonal 3 to (3,0)", {"2221", "221", "21", "1", "", "", ""}, 1},
        {"a gap in the line is no four", {"1", "1", "", "1", "1", "", ""}, kSigueJugando},
        {"three in a row is no four", {"2", "2", "2", "", "", "", ""}, kSigueJugando},
        {"both players with a four", {"1111", "2222", "", "", "", "", ""}, kEmpate},
        {"a full board without a four",
         {"112211", "221122", "112211", "221122", "112211", "221122", "112211"},
         kEmpate},
        {"a full board with one four",
         {"111122", "221122", "112211", "221122", "112211", "221122", "112211"},
         1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        EXPECT_EQ(Comprobar4Raya(DeColumnas(c.tablero)), c.resultado);
    }
}

// A source that hands out scripted values and records the bounds it was asked for.
struct Guion {
    // Consumed from the front, one per draw, so a script needs at least as many values as the
    // draws it will serve.
    std::deque<int> valores;
    std::vector<std::pair<int, int>> pedidos;
    // The returned function holds a pointer to this object, so the object must stay in place and
    // outlive whatever draws from it.
    Rango rango() {
        return [this](int min, int max) {
            pedidos.emplace_back(min, max);
            const int v = valores.front();
            valores.pop_front();
            return v;
        };
    }
};

// The values sit on both sides of each threshold: 0 to 60 is normal, 61 to 80 sacar, 81 to 95
// bomba and 96 to 99 martillo, which gives 61, 20, 15 and 4 chances in a hundred.
TEST(Reglas, TheCrazyDrawSplitsTheHundredAtTheQueuesThresholds) {
    const struct {
        int sorteo;
        Turno tipo;
    } casos[] = {{0, Turno::normal},    {60, Turno::normal},  {61, Turno::sacar},
                 {80, Turno::sacar},    {81, Turno::bomba},   {95, Turno::bomba},
                 {96, Turno::martillo}, {99, Turno::martillo}};
    for (const auto& c : casos) {
        Guion g{{c.sorteo}, {}};
        // Index 5 is the first card that draws at all; a lower one would be normal whatever the
        // script says.
        EXPECT_EQ(SortearTurno(5, true, g.rango()), c.tipo) << c.sorteo;
        // Exactly one request, with these bounds: a second draw per card would shift every later
        // card of a seeded queue.
        EXPECT_EQ(g.pedidos, (std::vector<std::pair<int, int>>{{0, 100}}));
    }
}

// Checking the requests as well as the kinds matters: a value drawn and then ignored would still
// advance the source and change the cards that follow.
TEST(Reglas, TheFirstFiveCardsAndTheClassicRulesDrawNothing) {
    Guion g;
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(SortearTurno(i, true, g.rango()), Turno::normal);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(SortearTurno(i, false, g.rango()), Turno::normal);
    EXPECT_TRUE(g.pedidos.empty());
}

TEST(Reglas, TheQueueAlternatesFromTheFirstPlayerAndDrawsOneCardPerAdvance) {
    // Five values serve the cards at indices 5 to 9 and the sixth waits for the advance.
    Guion g{{99, 81, 61, 0, 70, 96}, {}};
    ColaTurnos cola(2, true, g.rango());
    ASSERT_EQ(cola.Cartas().size(), size_t(ColaTurnos::kCartas));
    // The first five are fixed; then 99, 81, 61, 0 and 70 give martillo, bomba, sacar, normal and
    // sacar.
    const Turno esperados[] = {Turno::normal, Turno::normal,   Turno::normal, Turno::normal,
                               Turno::normal, Turno::martillo, Turno::bomba,  Turno::sacar,
                               Turno::normal, Turno::sacar};
    for (size_t k = 0; k < 10; ++k) {
        // Player 2 was passed as the first, so even positions are 2 and odd ones 1.
        EXPECT_EQ(cola.Cartas()[k].jugador, k % 2 == 0 ? 2 : 1) << k;
        EXPECT_EQ(cola.Cartas()[k].tipo, esperados[k]) << k;
    }
    EXPECT_EQ(g.pedidos.size(), 5u);
    // Drops the front card and appends one, so the length stays the same and the turn passes to
    // player 1.
    cola.Avanzar();
    EXPECT_EQ(g.pedidos.size(), 6u);
    EXPECT_EQ(cola.Actual().jugador, 1);
    // The new card is the eleventh, index 10: even, hence player 2, and the remaining 96 makes it
    // a martillo. The alternation and the draw follow the count of cards dealt, not the position
    // in the queue.
    EXPECT_EQ(cola.Cartas().back(), (ColaTurnos::Carta{2, Turno::martillo}));
    EXPECT_EQ(cola.Cartas().size(), size_t(ColaTurnos::kCartas));
}

}  // namespace
}  // namespace vorlix::reglas
