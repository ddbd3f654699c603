// The computer opponent's pieces around the search: tie draws, the win threshold, the debug
// aids' log lines, and the level kept in the preferences store.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "ai/ctrl_ia4raya.h"
#include "ai/tableros.h"
#include "app/pref_keys.h"
#include "core/log.h"
#include "core/prefs.h"
#include "core/random.h"
#include "platform/headless/headless.h"

namespace {

using vorlix::Ctrl_IA4Raya;
using vorlix::IA4Raya;
using vorlix::MatrizInt;
using vorlix::TipoTurno;

using pruebas_ia::Tablero;
using pruebas_ia::Texto;

// Shared by the tests that call the opponent directly. Log lines go to the capture, and scripted
// draws are removed after each test because the generator is global.
class IA4RayaTest : public testing::Test {
  protected:
    void TearDown() override { vx::Random::ClearScript(); }
    vx::Log::Capture silencio;
    IA4Raya ia;
};

// Builds a list in which each move's column is its own index, so the column of the chosen move
// tells which element was picked.
std::vector<IA4Raya::Movimiento> ConValores(const std::vector<int>& valores) {
    std::vector<IA4Raya::Movimiento> l;
    for (size_t i = 0; i < valores.size(); ++i) {
        IA4Raya::Movimiento m;
        m.iColumna = int(i);
        m.hValor = valores[i];
        l.push_back(m);
    }
    return l;
}

// Going through the list, a higher value takes over without a draw, and an equal one takes over
// only on a draw above 50. For {5, 5, 5} the draws 51 and 50 make the second move replace the
// first and then keep its place, giving column 1; 50 and 51 give column 2. In {1, 5, 5} the first
// 5 simply beats the 1, so a single draw is made.
TEST_F(IA4RayaTest, HighestValueDrawsForEachTieAndLowestTakesTheFirst) {
    struct Caso {
        std::vector<int> valores;
        std::vector<int> guion;  // every draw the choice makes
        int maximo;
        int minimo;
    } casos[] = {
        {{5, 5, 5}, {50, 50}, 0, 0}, {{5, 5, 5}, {51, 50}, 1, 0}, {{5, 5, 5}, {50, 51}, 2, 0},
        {{5, 5, 5}, {99, 51}, 2, 0}, {{1, 5, 5}, {51}, 2, 0},     {{7, 5, 7, 3}, {50}, 0, 3},
        {{2, 9, 4}, {}, 1, 0},       {{4, 1, 1, 6}, {}, 3, 1},
    };
    for (const auto& c : casos) {
        vx::Random::ClearScript();
        for (int v : c.guion) vx::Random::Script({v});
        EXPECT_EQ(ia.ObtMaxHMov(ConValores(c.valores)).iColumna, c.maximo);
        EXPECT_EQ(vx::Random::ScriptedLeft(), 0u) << "every tie draws once";
        // A marker that must still be there afterwards: if the lowest-value choice made a draw, it
        // would use it up.
        vx::Random::Script({0});
        EXPECT_EQ(ia.ObtMinHMov(ConValores(c.valores)).iColumna, c.minimo);
        EXPECT_EQ(vx::Random::ScriptedLeft(), 1u) << "the lowest value draws nothing";
    }
    // With nothing to choose from, the result keeps column -1.
    EXPECT_EQ(ia.ObtMaxHMov({}).iColumna, -1);
}

// A four is worth 1000000, so the threshold is 500000 in the direction of the player asked about:
// at or below -500000 for player 1, at or above 500000 for player 2.
TEST_F(IA4RayaTest, WinThresholdIsHalfAFourAndIncludesEquality) {
    EXPECT_TRUE(vorlix::ia::AlcanzaUmbralVictoria(1, -500000));
    EXPECT_FALSE(vorlix::ia::AlcanzaUmbralVictoria(1, -499999));
    EXPECT_FALSE(vorlix::ia::AlcanzaUmbralVictoria(1, 500000));
    EXPECT_TRUE(vorlix::ia::AlcanzaUmbralVictoria(2, 500000));
    EXPECT_FALSE(vorlix::ia::AlcanzaUmbralVictoria(2, 499999));
    EXPECT_FALSE(vorlix::ia::AlcanzaUmbralVictoria(2, -500000));
}

TEST_F(IA4RayaTest, FullBoardGivesNoMoveAndDrawsNothing) {
    const MatrizInt lleno = Tablero("2121212/1212121/1212121/2121212/2121212/1212121");
    // Left unused on purpose: even the draw that decides between random play and search must not
    // happen when there is no move to make.
    vx::Random::Script({0});
    const auto mov = ia.CalcularMovIa(lleno, std::vector<TipoTurno>(5, TipoTurno::normal));
    EXPECT_EQ(mov.iColumna, -1);
    EXPECT_TRUE(mov.mResultado == lleno);
    EXPECT_EQ(vx::Random::ScriptedLeft(), 1u);
}

TEST_F(IA4RayaTest, LevelOutsideTheTableUsesTheNearestLevel) {
    const MatrizInt vacio(7, 6);
    const std::vector<TipoTurno> tipos(5, TipoTurno::normal);
    ia.nivelIA = 0;  // level 1's 25 %
    // 24 is below 25, so the move is random, and the second draw picks the candidate in column 6.
    vx::Random::Script({24, 6});
    EXPECT_EQ(ia.CalcularMovIa(vacio, tipos).iColumna, 6);
    ia.nivelIA = 9;  // level 5: never random
    // A draw of 0 would mean a random move at level 1. Here the search still runs and finds the
    // centre column.
    vx::Random::Script({0});
    EXPECT_EQ(ia.CalcularMovIa(vacio, tipos).iColumna, 3);
}

TEST_F(IA4RayaTest, ShortTurnListsPlayTheMissingTurnsAsNormal) {
    const MatrizInt m = Tablero("......./......./......./......./...1.../..221..");
    const std::vector<TipoTurno> corta{TipoTurno::bomba};
    const std::vector<TipoTurno> larga{TipoTurno::bomba, TipoTurno::normal, TipoTurno::normal};
    vx::Random::Seed(3);
    const auto a = ia.ObtMovsValorados(m, corta);
    // The generator is set back to the same seed so that any draws made while valuing are
    // identical in both runs.
    vx::Random::Seed(3);
    const auto b = ia.ObtMovsValorados(m, larga);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].hValor, b[i].hValor);
}

// The lines of a board of any size gathered cell by cell, apart from the board's own line
// lists: the cells of one column (bottom first), of one row (left first), with the same x + y
// and with the same y - x (both left first), each line scored by the game's line score.
int SumaDeLineasAgrupadas(const IA4Raya& ia, const MatrizInt& m, int t) {
    // A map for each direction, keyed by the number that all cells of a line share. Keys of y - x
    // can be negative, which rules out using them as plain indexes.
    std::map<int, IA4Raya::Coordenadas> grupos[4];
    // This nesting produces the cell order: within one column y rises, so it runs from the bottom,
    // and in the other three groups x rises, so they run from the left.
    for (int x = 0; x < m.columnas(); ++x)
        for (int y = 0; y < m.filas(); ++y) {
            grupos[0][x].push_back({x, y});
            grupos[1][y].push_back({x, y});
            grupos[2][x + y].push_back({x, y});
            grupos[3][y - x].push_back({x, y});
        }
    int total = 0;
    for (const auto& grupo : grupos)
        for (const auto& [clave, linea] : grupo)
            total += ia.CalcularHP1ListaCoordeandas(m, linea, t);
    return total;
}

TEST_F(IA4RayaTest, OtherBoardSizesAreEvaluatedByTheirOwnLines) {
    vx::Rng rng(5);
    // Sizes both larger and smaller than the usual 7 by 6, one of them taller than it is wide, so
    // line lists fixed to the usual board would be noticed.
    for (auto [columnas, filas] : {std::pair{8, 7}, std::pair{5, 4}, std::pair{4, 9}}) {
        MatrizInt m(columnas, filas);
        // Fills each column from the bottom to a random height, so no piece floats. The upper
        // bound of Range is excluded: heights go from 0 to a full column and pieces are 1 or 2.
        for (int x = 0; x < columnas; ++x)
            for (int y = 0, alto = rng.Range(0, filas + 1); y < alto; ++y)
                m(x, y) = rng.Range(1, 3);
        for (int t : {1, 2})
            EXPECT_EQ(ia.HeuristicaParaEstadoJug2(m, t, false), SumaDeLineasAgrupadas(ia, m, t))
                << columnas << "x" << filas;
    }
}

// The cell at the given row is overwritten by the one above it, and so on up, and the top cell
// becomes empty. From the bottom, column 0 is 2 1 2 1 2 1; from row 2 it becomes 2 1 1 2 1 and an
// empty cell. From row 5 only the top piece goes. The 1 in column 6 shows that other columns are
// left alone.
TEST_F(IA4RayaTest, BajarMovesTheColumnDownFromTheGivenRow) {
    const MatrizInt lleno = Tablero("1....../2....../1....../2....../1....../2.....1");
    MatrizInt m = lleno;
    IA4Raya::Bajar1PosColumna(m, 0, 2);
    EXPECT_EQ(Texto(m), "......./1....../2....../1....../1....../2.....1");
    m = lleno;
    IA4Raya::Bajar1PosColumna(m, 0, 5);
    EXPECT_EQ(Texto(m), "......./2....../1....../2....../1....../2.....1");
    m = lleno;
    IA4Raya::Bajar1PosColumna(m, 0, 0);
    EXPECT_EQ(Texto(m), "......./1....../2....../1....../2....../1.....1");
}

TEST_F(IA4RayaTest, TransposeTurnsARowTableIntoABoard) {
    MatrizInt tabla(6, 7);  // [row, column], top row first
    // Row r, column c of the table becomes column c, height 5 - r of the board: (5, 1) lands on
    // the bottom row, (0, 6) in the top right corner.
    tabla(5, 1) = 1;
    tabla(4, 2) = 2;
    tabla(0, 6) = 2;
    EXPECT_EQ(Texto(ia.TransposarMatriz(tabla)), "......2/......./......./......./..2..../.1.....");
}

// Builds one expected log line; "v:", 0 and 3 give a line ending in "-> v:0 ->3".
std::string LineaDebug(const char* prefijo, int i, int v) {
    return std::string("|| Debug:HeuristicaParaEstadoJug2|| -> ") + prefijo + std::to_string(i) +
           " ->" + std::to_string(v);
}

TEST_F(IA4RayaTest, HeuristicTestsLogTheBoardAndEveryLineScore) {
    // PruebasHeuristicas takes no board, so this one must match the position it sets up itself.
    const MatrizInt m = Tablero("......./......./......./..2..../.22..../.11....");
    std::vector<std::string> esperado = {
        "----ESATADo-----", " 0 0 0 0 0 0 0",       " 0 0 0 0 0 0 0",
        " 0 0 0 0 0 0 0",   " 0 0 2 0 0 0 0",       " 0 2 2 0 0 0 0",
        " 0 1 1 0 0 0 0",   "----ESATADo fin-----", "------------"};
    // The log covers player 2 to move first, then player 1. Within each, columns come first, then
    // rows, then the two diagonal directions in alternation.
    for (int t : {2, 1}) {
        esperado.push_back("|| Debug:HeuristicaParaEstadoJug2||");
        for (int x = 0; x < 7; ++x)
            esperado.push_back(LineaDebug("v:", x, ia.ComprobarVerticalAmenazas(m, x, t)));
        for (int y = 0; y < 6; ++y)
            esperado.push_back(LineaDebug("h:", y, ia.ComprobarHorizontallAmenazas(m, y, t)));
        // A board of 7 columns and 6 rows has 7 + 6 - 1 = 12 diagonals in each direction.
        for (int d = 0; d < 12; ++d) {
            esperado.push_back(
                LineaDebug("dd:", d, ia.ComprobarDiagonalDescendenteAmenazas(m, d, t)));
            esperado.push_back(
                LineaDebug("da:", d, ia.ComprobarDiagonalAscendenteAmenazas(m, d, t)));
        }
        // The total, as the bitboard evaluation gives it.
        esperado.push_back(t == 2 ? "T2 H: " : "T1 H: ");
        esperado.back() += std::to_string(ia.HeuristicaParaEstadoJug2(m, t, false));
    }
    esperado.push_back("------------");
    // Started only after the expected lines are built, so that nothing logged by the calls above
    // ends up in the comparison.
    vx::Log::Capture log;
    ia.PruebasHeuristicas();
    EXPECT_EQ(log.texts(), esperado);
}

// Keeps preferences in memory before and after each test, so the level on the player's machine is
// neither read nor changed.
class NivelTest : public testing::Test {
  protected:
    void SetUp() override { vx::Prefs::UseMemory(); }
    void TearDown() override { vx::Prefs::UseMemory(); }

    // A fresh opponent, as a new match screen creates it, after its first frame.
    Ctrl_IA4Raya& NuevoRival() {
        Ctrl_IA4Raya& ia = h.engine().Create("juego").Add<Ctrl_IA4Raya>();
        // The level is read during this frame, so a test must store its preference before asking
        // for a new opponent.
        h.Step();
        return ia;
    }
    vx::Log::Capture silencio;
    vx::Headless h;
};

// With nothing stored the level is 2. Stored values are limited to 1 through 5: 0 and -7 give 1, 6
// and 1000 give 5. The log must hold exactly one line, showing the level after limiting.
TEST_F(NivelTest, StartReadsTheStoredLevelWithinBoundsAndLogsIt) {
    struct Caso {
        std::optional<int> guardado;
        int nivel;
    } casos[] = {{std::nullopt, 2}, {4, 4}, {1, 1}, {5, 5}, {0, 1}, {-7, 1}, {6, 5}, {1000, 5}};
    for (const auto& c : casos) {
        vx::Prefs::UseMemory();
        if (c.guardado) vx::Prefs::SetInt(vorlix::PrefKeys::IaNivel, *c.guardado);
        vx::Log::Capture log;
        const Ctrl_IA4Raya& ia = NuevoRival();
        EXPECT_EQ(ia.nivelIA, c.nivel);
        EXPECT_EQ(log.texts(), std::vector<std::string>{"----IA Nivel " + std::to_string(c.nivel)});
    }
}

// CambiarNivel takes a difference, not a level. From 4, a change of 1 stores 5; from 5 it still
// stores 5, and from 1 a change of -1 still stores 1.
TEST_F(NivelTest, LevelChangeIsStoredWithinBoundsAndShowsInTheNextMatch) {
    struct Caso {
        int nivel;
        int cambio;
        int guardado;
    } casos[] = {{2, 1, 3}, {2, -1, 1}, {5, 1, 5}, {1, -1, 1}, {4, 1, 5}};
    for (const auto& c : casos) {
        vx::Prefs::SetInt(vorlix::PrefKeys::IaNivel, c.nivel);
        Ctrl_IA4Raya& ia = NuevoRival();
        ia.CambiarNivel(c.cambio);
        EXPECT_EQ(vx::Prefs::GetInt(vorlix::PrefKeys::IaNivel), c.guardado);
        EXPECT_EQ(ia.nivelIA, c.nivel) << "the running match keeps its level";
        // A second opponent reads the preference again, which is where the change takes effect.
        EXPECT_EQ(NuevoRival().nivelIA, c.guardado);
    }
}

}  // namespace
