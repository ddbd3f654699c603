// The computer opponent's edge cases, each run on the game's opponent and on the slow reference
// (oracle.h over the game's line-by-line evaluation); both must give the expected values.
#include <gtest/gtest.h>

#include <memory>

#include "ai/ia4raya.h"
#include "ai/oracle.h"
#include "ai/posiciones.h"
#include "ai/rival.h"
#include "ai/tableros.h"
#include "core/log.h"
#include "core/random.h"

namespace {

using vorlix::IA4Raya;
using vorlix::MatrizInt;
using vorlix::TipoFicha;
using vorlix::TipoTurno;

// Short name that keeps the five-kind turn lists in the tables below readable.
constexpr TipoTurno N = TipoTurno::normal;

using pruebas_ia::Tablero;
using pruebas_ia::Texto;

// Selects what a case evaluates: the whole board, or a single line of the given direction.
enum class Linea { Tablero, Vertical, Horizontal, Descendente, Ascendente };

// The whole board on the opponent under test; a single line on the game's line operations,
// which both opponents evaluate with.
int Evaluar(vorlix::ia::Rival& rival, const MatrizInt& m, Linea l, int i, int t) {
    const IA4Raya ia;
    switch (l) {
        // The whole board needs no line index, so i is ignored here and the table gives 0 for it.
        case Linea::Tablero:
            return rival.Evaluar(m, t);
        case Linea::Vertical:
            return ia.ComprobarVerticalAmenazas(m, i, t);
        case Linea::Horizontal:
            return ia.ComprobarHorizontallAmenazas(m, i, t);
        case Linea::Descendente:
            return ia.ComprobarDiagonalDescendenteAmenazas(m, i, t);
        case Linea::Ascendente:
            return ia.ComprobarDiagonalAscendenteAmenazas(m, i, t);
    }
    // Every enumerator returns inside the switch; this gives the function a value on the path
    // after it.
    return 0;
}

// The candidate values of the move choice's log line; none for a random move.
std::vector<int> ValoresDelLog(const vx::Log::Capture& log) {
    std::vector<int> v;
    // Every captured line is scanned, so the capture must span a single move choice or the values
    // of several would run together.
    for (const auto& linea : log.texts()) {
        size_t p = 0;
        // Each arrow is followed by a value. Advancing p by 2 steps over the arrow, and std::stoi
        // stops at the first character that is not part of the number: "0->503 1->504" gives 503,
        // then 504. An arrow with no number after it makes std::stoi throw, which fails the test.
        while ((p = linea.find("->", p)) != std::string::npos)
            v.push_back(std::stoi(linea.substr(p += 2)));
    }
    return v;
}

using pruebas_ia::kGana2;
using pruebas_ia::kVacio;
// Player 1 threatens column 3.
const char* const kAmenaza1 = "......./......./......./......./......2/111...2";

// One evaluation and its expected value. Scores are seen from player 2's side: positive favours
// player 2, negative favours player 1, whoever t says is to move.
struct CasoEvaluacion {
    const char* nombre;
    const char* tablero;
    Linea linea;
    int indice;
    int t;
    int valor;
    bool almenos = false;  // valor is a lower bound
};

// The sums show where each value comes from. Three 2s in the bottom row score 6 + 5000 + 2 * 500 =
// 6006 in that row with player 1 to move, and the other lines add 12, giving 6018. When the owner
// of the three is to move, the threat part is tripled. An end with an empty cell under it loses
// the 5000 and leaves 3 + 3 * 500 = 1503. A single piece scores 8 or -8 regardless of the turn.
const CasoEvaluacion kEvaluaciones[] = {
    {"empty board, player 1 to move", kVacio, Linea::Tablero, 0, 1, 0},
    {"empty board, player 2 to move", kVacio, Linea::Tablero, 0, 2, 0},
    {"lone bottom piece of 2", "......./......./......./......./......./...2...", Linea::Tablero, 0,
     1, 8},
    {"lone bottom piece of 2, t 2", "......./......./......./......./......./...2...",
     Linea::Tablero, 0, 2, 8},
    {"lone bottom piece of 1", "......./......./......./......./......./...1...", Linea::Tablero, 0,
     2, -8},
    {"three of 2 in the bottom row, t 2", "......./......./......./......./......./222....",
     Linea::Tablero, 0, 2, 12 + 6 + 3 * (5000 + 2 * 500)},
    {"three of 2 in the bottom row, t 1", "......./......./......./......./......./222....",
     Linea::Tablero, 0, 1, 12 + 6 + 5000 + 2 * 500},
    {"that bottom row alone, t 2", "......./......./......./......./......./222....",
     Linea::Horizontal, 0, 2, 6 + 3 * (5000 + 2 * 500)},
    {"that bottom row alone, t 1", "......./......./......./......./......./222....",
     Linea::Horizontal, 0, 1, 6 + 5000 + 2 * 500},
    {"three of 1 in the bottom row, t 1", "......./......./......./......./......./111....",
     Linea::Tablero, 0, 1, -(12 + 6 + 3 * (5000 + 2 * 500))},
    {"three of 1 in the bottom row, t 2", "......./......./......./......./......./111....",
     Linea::Tablero, 0, 2, -(12 + 6 + 5000 + 2 * 500)},
    {"unreachable end of a three", "......./......./......./......./222..../111....",
     Linea::Horizontal, 1, 2, 3 + 3 * 500},
    {"reachable end below it", "......./......./......./......./222..../111....", Linea::Horizontal,
     0, 2, -(6 + 5000 + 2 * 500)},
    {"four in the bottom row, t 1", "......./......./......./......./......./2222...",
     Linea::Horizontal, 0, 1, 1000000},
    {"four in the bottom row, t 2", "......./......./......./......./......./2222...",
     Linea::Horizontal, 0, 2, 1000000},
    {"four in the bottom row, whole board", "......./......./......./......./......./2222...",
     Linea::Tablero, 0, 1, 1000001, true},
    {"ascending diagonal 5 with a four of 1", "......./......./...1.../..12.../.122.../1222...",
     Linea::Ascendente, 5, 2, -1000000},
    {"short diagonal scores 0", "......./......./......./......./2....../22.....",
     Linea::Descendente, 1, 2, 0},
};

// One move choice: the board, the kinds of the coming turns, the level and the scripted draws,
// followed by what the chosen move must look like.
struct CasoEleccion {
    const char* nombre;
    const char* tablero;
    std::vector<TipoTurno> tipos;
    int nivel;
    // The first draw is compared with the level's chance of a random move. A second draw is given
    // only when that move is random, and it picks the candidate; MoveChoice relies on this length.
    std::vector<int> guion;  // scripted random draws, first r
    // A negative column means that any column is accepted, as in the bomb and hammer cases.
    int columna;
    TipoFicha tipo;
    std::vector<int> valores;  // exact candidate values, or none
    int cotaOtras;             // when not 0: every other candidate is valued below it
    // 2 when the move wins for the computer, -1 when the match goes on.
    int ganador;               // Estado of the board after the move
};

// The level cases sit on either side of the random chance. At level 1 a draw of 24 plays at
// random, and the next draw, 0, picks column 0 although column 3 wins; a draw of 25 searches and
// takes the win. At level 5 even a draw of 0 searches. In the blocking case the bound is -(1000000
// - 10000) = -990000, so every move that leaves the threat open must be valued as a near-certain
// loss.
const CasoEleccion kElecciones[] = {
    {"empty board",
     kVacio,
     {N, N, N, N, N},
     5,
     {},
     3,
     TipoFicha::Normal,
     {503, 503, 504, 506, 504, 503, 503},
     0,
     -1},
    {"takes the win", kGana2, {N, N, N, N, N}, 5, {}, 3, TipoFicha::Normal, {}, 0, 2},
    {"blocks the threat",
     kAmenaza1,
     {N, N, N, N, N},
     5,
     {},
     3,
     TipoFicha::Normal,
     {},
     -(1000000 - 2 * 5000),
     -1},
    {"level 1 draw below 25 plays at random",
     kGana2,
     {N, N, N, N, N},
     1,
     {24, 0},
     0,
     TipoFicha::Normal,
     {},
     0,
     -1},
    {"level 1 draw of 25 searches",
     kGana2,
     {N, N, N, N, N},
     1,
     {25},
     3,
     TipoFicha::Normal,
     {},
     0,
     2},
    {"level 2 draw of 14 plays at random",
     kVacio,
     {N, N, N, N, N},
     2,
     {14, 6},
     6,
     TipoFicha::Normal,
     {},
     0,
     -1},
    {"level 5 draw of 0 searches",
     kVacio,
     {N, N, N, N, N},
     5,
     {0},
     3,
     TipoFicha::Normal,
     {503, 503, 504, 506, 504, 503, 503},
     0,
     -1},
    {"bomb turn plays a bomb",
     kGana2,
     {TipoTurno::bomba, N, N, N, N},
     5,
     {},
     -1,
     TipoFicha::Bomba,
     {},
     0,
     -1},
    {"hammer turn plays a hammer",
     kGana2,
     {TipoTurno::martillo, N, N, N, N},
     5,
     {},
     -1,
     TipoFicha::Martillo,
     {},
     0,
     -1},
};

// One list of possible moves, in the exact order expected, and optionally the board that one of
// them leads to.
struct CasoMovs {
    const char* nombre;
    const char* tablero;
    TipoTurno tipo;
    int jugador;
    std::vector<std::pair<int, TipoFicha>> candidatos;
    int indice;             // of the candidate whose board is checked, or -1
    const char* resultado;  // that candidate's board
};

// A bomb removes the piece under it and the pieces beside it in its row, then disappears, and what
// stood above a removed piece falls. In the column 0 case it lands in the third row from the
// bottom: the 2 below it goes, the 2 beside it goes, and the 1 above that drops one row. On the
// bottom row there is nothing below to remove. A pull-out takes the mover's own bottom piece and
// lowers the rest of the column, so it is possible even when the column is full.
const CasoMovs kMovs[] = {
    {"bomb turn: bombs only",
     "2....../1....../2....../1....../2....../1......",
     TipoTurno::bomba,
     2,
     {{1, TipoFicha::Bomba},
      {2, TipoFicha::Bomba},
      {3, TipoFicha::Bomba},
      {4, TipoFicha::Bomba},
      {5, TipoFicha::Bomba},
      {6, TipoFicha::Bomba}},
     -1,
     nullptr},
    {"hammer turn: hammers only",
     "......./......./......./......./......./1......",
     TipoTurno::martillo,
     2,
     {{0, TipoFicha::Martillo},
      {1, TipoFicha::Martillo},
      {2, TipoFicha::Martillo},
      {3, TipoFicha::Martillo},
      {4, TipoFicha::Martillo},
      {5, TipoFicha::Martillo},
      {6, TipoFicha::Martillo}},
     0,
     "......./......./......./......./......./......."},
    {"pull-out turn: drop and pull-out, full column pull-out only",
     "1....../2....../1....../2....../1....../22.1...",
     TipoTurno::sacar,
     2,
     {{0, TipoFicha::Sacar},
      {1, TipoFicha::Normal},
      {1, TipoFicha::Sacar},
      {2, TipoFicha::Normal},
      {3, TipoFicha::Normal},
      {4, TipoFicha::Normal},
      {5, TipoFicha::Normal},
      {6, TipoFicha::Normal}},
     0,
     "......./1....../2....../1....../2....../12.1..."},
    {"pull-out of player 1's own bottom piece",
     "......./......./......./......./2....../1......",
     TipoTurno::sacar,
     1,
     {{0, TipoFicha::Normal},
      {0, TipoFicha::Sacar},
      {1, TipoFicha::Normal},
      {2, TipoFicha::Normal},
      {3, TipoFicha::Normal},
      {4, TipoFicha::Normal},
      {5, TipoFicha::Normal},
      {6, TipoFicha::Normal}},
     1,
     "......./......./......./......./......./2......"},
    {"bomb in column 0 touches column 1 only",
     "......./......./.1...../.21..../221..../112....",
     TipoTurno::bomba,
     2,
     {{0, TipoFicha::Bomba},
      {1, TipoFicha::Bomba},
      {2, TipoFicha::Bomba},
      {3, TipoFicha::Bomba},
      {4, TipoFicha::Bomba},
      {5, TipoFicha::Bomba},
      {6, TipoFicha::Bomba}},
     0,
     "......./......./......./.11..../.21..../112...."},
    {"bomb in row 0 removes nothing below",
     "......./......./......./..1.2../..2.1../..1.2..",
     TipoTurno::bomba,
     1,
     {{0, TipoFicha::Bomba},
      {1, TipoFicha::Bomba},
      {2, TipoFicha::Bomba},
      {3, TipoFicha::Bomba},
      {4, TipoFicha::Bomba},
      {5, TipoFicha::Bomba},
      {6, TipoFicha::Bomba}},
     3,
     "......./......./......./......./..1.2../..2.1.."},
    {"bomb landing in the top row",
     "2....../12...../21...../12...../21...../12.....",
     TipoTurno::bomba,
     2,
     {{1, TipoFicha::Bomba},
      {2, TipoFicha::Bomba},
      {3, TipoFicha::Bomba},
      {4, TipoFicha::Bomba},
      {5, TipoFicha::Bomba},
      {6, TipoFicha::Bomba}},
     0,
     "......./1....../21...../12...../21...../12....."},
    {"twisted turn: normal drops, board unchanged",
     "......./......./......./......./......./1......",
     TipoTurno::torcido,
     2,
     {{0, TipoFicha::Normal},
      {1, TipoFicha::Normal},
      {2, TipoFicha::Normal},
      {3, TipoFicha::Normal},
      {4, TipoFicha::Normal},
      {5, TipoFicha::Normal},
      {6, TipoFicha::Normal}},
     4,
     "......./......./......./......./......./1......"},
};

// Runs each test twice through the common Rival interface, once per opponent, so a case that
// passes on one and fails on the other points at a difference between them.
class CasosLimite : public testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        if (GetParam())
            rival_ = std::make_unique<oracle::Referencia>();
        else
            rival_ = std::make_unique<vorlix::ia::RivalDelJuego>();
        // Draws that a case does not script come from this fixed seed, so ties are settled the
        // same way on each run.
        vx::Random::Seed(7);
    }
    // Scripted draws are global; any left over would be handed to the next test.
    void TearDown() override { vx::Random::ClearScript(); }
    std::unique_ptr<vorlix::ia::Rival> rival_;
};

TEST_P(CasosLimite, Evaluation) {
    for (const auto& c : kEvaluaciones) {
        const int v = Evaluar(*rival_, Tablero(c.tablero), c.linea, c.indice, c.t);
        // Used where the other lines of the board add to the score of a four, so only a minimum is
        // stated.
        if (c.almenos) {
            EXPECT_GE(v, c.valor) << c.nombre;
        } else {
            EXPECT_EQ(v, c.valor) << c.nombre;
        }
    }
}

TEST_P(CasosLimite, MoveChoice) {
    for (const auto& c : kElecciones) {
        // A case may finish without using its whole script, so the rest is dropped before the next
        // one.
        vx::Random::ClearScript();
        // Each call appends one value, which keeps the draws in the order of the table.
        for (int v : c.guion) vx::Random::Script({v});
        // A new capture for each case, so the values read from the log belong to this move alone.
        vx::Log::Capture log;
        const auto e = rival_->Mover(Tablero(c.tablero), c.tipos, c.nivel);
        const std::vector<int> valores = ValoresDelLog(log);
        if (c.columna >= 0) {
            EXPECT_EQ(e.iColumna, c.columna) << c.nombre;
        }
        EXPECT_EQ(e.tipoMov, c.tipo) << c.nombre;
        EXPECT_EQ(pruebas_ia::Estado(e.mResultado), c.ganador) << c.nombre;
        // Two scripted draws mean a random move: {24, 0} does, {25} does not. A random move logs
        // no candidate values and a search logs some, which is how the next check tells them
        // apart.
        const bool aleatorio = !c.guion.empty() && c.guion.size() == 2;
        EXPECT_EQ(valores.empty(), aleatorio) << c.nombre;
        if (!c.valores.empty()) {
            EXPECT_EQ(valores, c.valores) << c.nombre;
        }
        for (size_t i = 0; c.cotaOtras != 0 && i < valores.size(); ++i) {
            // The index can stand for the column because the case with a bound has only normal
            // turns and no full column, so candidate i is the drop in column i.
            if (int(i) != c.columna) {
                EXPECT_LT(valores[i], c.cotaOtras) << c.nombre << " column " << i;
            }
        }
    }
}

TEST_P(CasosLimite, CandidatesAndSimulatedBoards) {
    for (const auto& c : kMovs) {
        const auto movs = rival_->Candidatos(Tablero(c.tablero), c.tipo, c.jugador);
        std::vector<std::pair<int, TipoFicha>> vistos;
        for (const auto& m : movs) vistos.push_back({m.iColumna, m.tipoMov});
        // Order matters as well as content: the choice between equal values goes through the
        // candidates in this order.
        EXPECT_EQ(vistos, c.candidatos) << c.nombre;
        if (c.indice >= 0) {
            // Stops the test here when the list is too short, since the next line indexes into it.
            ASSERT_LT(size_t(c.indice), movs.size()) << c.nombre;
            EXPECT_EQ(Texto(movs[size_t(c.indice)].mResultado), c.resultado) << c.nombre;
        }
    }
}

// Names the two runs in the test output: true is the reference, false the game's opponent.
INSTANTIATE_TEST_SUITE_P(Motores, CasosLimite, testing::Bool(),
                         [](const auto& info) { return info.param ? "Reference" : "Game"; });

}  // namespace
