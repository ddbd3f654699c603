// The board: lines, the scan, the check, column markers, nearest column and drops.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/ctrl_caja.h"
#include "board/ctrl_ficha.h"
#include "board/texto_tablero.h"
#include "core/log.h"
#include "match/partida.h"
#include "platform/headless/headless.h"

namespace vorlix {
namespace {

// A board alone, with a bare piece object in every occupied cell so that the winning pieces
// can be told apart.
class Tablero : public ::testing::Test {
  protected:
    // Sets the order every test here relies on: the board object is created first, then one step
    // lets it start, because the matrices and the column markers exist only after that start.
    void SetUp() override {
        caja = &h.engine().Create("Caja").Add<Ctrl_Caja>();
        h.Step();  // the board starts: empty matrices, column markers
    }
    // Rows of board text from the top down to the bottom row (y = 0); missing top rows are
    // empty.
    void Poner(const std::vector<std::string>& filas) {
        // Builds six rows separated by '/'. With one row given, i = 0 to 4 add up to less than 6
        // and yield empty rows, and i = 5 takes filas[0] as the bottom row.
        std::string texto;
        for (size_t i = 0; i < 6; ++i) {
            if (i > 0) texto += '/';
            texto += i + filas.size() < 6 ? "......." : filas[i + filas.size() - 6];
        }
        const MatrizInt m = TableroDeTexto(texto);
        for (int y = m.filas() - 1; y >= 0; --y)
            for (int x = 0; x < m.columnas(); ++x) {
                // Only occupied cells are written, so a second call in the same test lays its rows
                // over the earlier ones and clears nothing.
                if (m(x, y) == 0) continue;
                caja->mPosicionesEstado(x, y) = m(x, y);
                // The piece carries its own posX and posY besides its slot in mFichas, since
                // Ganadoras reads the cell back from the piece and not from the matrix.
                CtrlFicha& f = h.engine().Create("F", &caja->object()).Add<CtrlFicha>();
                f.posX = x;
                f.posY = y;
                caja->mFichas(x, y) = &f;
            }
    }
    // Keeps the order and the repeats of the board's list, so a test can check both the marking
    // order and a piece listed twice.
    std::vector<Casilla> Ganadoras() const {
        std::vector<Casilla> celdas;
        for (const auto& f : caja->ObtFichas4Raya()) celdas.push_back({f->posX, f->posY});
        return celdas;
    }

    vx::Headless h;
    Ctrl_Caja* caja = nullptr;
};

TEST_F(Tablero, LinesListTheirCellsInScanOrder) {
    struct Caso {
        const char* linea;
        int indice;
        std::vector<Casilla> celdas;
    };
    // Descending lines are numbered by x + y, from the single cell (0, 0) to the single cell (6,
    // 5). Ascending lines start at the top left cell (0, 5) and end at the bottom right cell (6,
    // 0). Index 3 descending thus runs (0, 3), (1, 2), (2, 1), (3, 0). The order within a line
    // matters, because the comparison is of whole lists.
    const std::vector<Caso> casos = {
        {"vertical", 0, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}},
        {"vertical", 6, {{6, 0}, {6, 1}, {6, 2}, {6, 3}, {6, 4}, {6, 5}}},
        {"horizontal", 5, {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}},
        {"descending", 0, {{0, 0}}},
        {"descending", 3, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
        {"descending", 6, {{1, 5}, {2, 4}, {3, 3}, {4, 2}, {5, 1}, {6, 0}}},
        {"descending", 11, {{6, 5}}},
        {"ascending", 0, {{0, 5}}},
        {"ascending", 2, {{0, 3}, {1, 4}, {2, 5}}},
        {"ascending", 5, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        {"ascending", 8, {{3, 0}, {4, 1}, {5, 2}, {6, 3}}},
        {"ascending", 11, {{6, 0}}},
    };
    for (const auto& c : casos) {
        const std::string l = c.linea;
        // Any name other than the first three falls through to the ascending diagonal, so a
        // misspelt direction in the table would be checked against that line.
        const auto celdas = l == "vertical"     ? caja->LineaVertical(c.indice)
                            : l == "horizontal" ? caja->LineaHorizontal(c.indice)
                            : l == "descending" ? caja->LineaDiagonalDescendente(c.indice)
                                                : caja->LineaDiagonalAscendente(c.indice);
        EXPECT_EQ(celdas, c.celdas) << l << " " << c.indice;
    }
    // Every cell lies on exactly one line of each direction.
    for (int d = 0; d <= 11; ++d)
        for (Casilla c : caja->LineaDiagonalDescendente(d)) EXPECT_EQ(c.x + c.y, d);
    // The ascending index is 5 - (y - x): cell (3, 0) gives 5 - (-3) = 8, the line that ends at
    // (6, 3).
    for (int d = 0; d <= 11; ++d)
        for (Casilla c : caja->LineaDiagonalAscendente(d)) EXPECT_EQ(c.y - c.x, 5 - d);
}

// One board and what the check must say about it: -1 while play goes on, 1 or 2 for the player
// with a four, 3 for a draw.
struct CasoTablero {
    const char* nombre;
    std::vector<std::string> filas;  // top row first
    int resultado;
    std::vector<Casilla> ganadoras;  // in marking order
};
// GoogleTest finds this overload by its name and uses it to print a failing parameter, which would
// otherwise come out as raw bytes.
void PrintTo(const CasoTablero& c, std::ostream* os) {
    *os << c.nombre;
}

class Comprobar : public Tablero, public ::testing::WithParamInterface<CasoTablero> {};

// The check has to run before Ganadoras is read, since the expected list is the one that this
// check collects.
TEST_P(Comprobar, CheckGivesTheResultAndCollectsTheWinningPieces) {
    const CasoTablero& c = GetParam();
    Poner(c.filas);
    EXPECT_EQ(caja->Comprobar4Raya(), c.resultado);
    EXPECT_EQ(Ganadoras(), c.ganadoras);
}

// Each row is the one below it with the players swapped, so columns alternate at every step. Rows
// read 1122112 or the reverse, with runs of two at most, and the swap from row to row keeps the
// diagonals to runs of two as well.
const std::vector<std::string> kLleno = {
    "1122112", "2211221", "1122112", "2211221", "1122112", "2211221",
};

// A four is listed from the last cell scanned back to the first. In a run of five, x = 3 completes
// one four and lists 3, 2, 1, 0, then x = 4 completes another and lists 4, 3, 2, 1, which makes
// eight entries with three cells repeated. Result 3 covers two different draws: a four for each
// player, with both fours collected, and a full board with none. A four on a full board still
// wins. The names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Casos, Comprobar,
    ::testing::Values(CasoTablero{"EmptyBoard", {}, -1, {}},
                      CasoTablero{"AscendingDiagonalFive",
                                  {"...2...", "...1...", "..12...", ".112...", "1222..."},
                                  1,
                                  {{3, 3}, {2, 2}, {1, 1}, {0, 0}}},
                      CasoTablero{"DescendingDiagonalThree",
                                  {"1......", "21.....", "221....", "2221..."},
                                  1,
                                  {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
                      CasoTablero{"GapInTheMiddleIsNoFour", {"11.11.."}, -1, {}},
                      CasoTablero{"VerticalFour",
                                  {"2......", "2......", "2......", "21.....", "11....."},
                                  2,
                                  {{0, 4}, {0, 3}, {0, 2}, {0, 1}}},
                      CasoTablero{"HorizontalRunOfFiveGivesEightEntries",
                                  {"22222.."},
                                  2,
                                  {{3, 0}, {2, 0}, {1, 0}, {0, 0}, {4, 0}, {3, 0}, {2, 0}, {1, 0}}},
                      CasoTablero{"BothPlayersHaveAFourIsADraw",
                                  {"2222...", "1111..."},
                                  3,
                                  {{3, 0}, {2, 0}, {1, 0}, {0, 0}, {3, 1}, {2, 1}, {1, 1}, {0, 1}}},
                      CasoTablero{"FullBoardWithoutFourIsADraw", kLleno, 3, {}},
                      CasoTablero{
                          "FullBoardWithOneFourGivesThatPlayer",
                          {"1122112", "2211221", "1122112", "2211221", "1122112", "1111221"},
                          1,
                          {{3, 0}, {2, 0}, {1, 0}, {0, 0}}}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(Tablero, ScanRestartsTheRunAfterAnEmptyCell) {
    // Four ones in total but never four together: a count carried over the gap would reach 4 at x
    // = 4 and wrongly report player 1.
    Poner({"1.111.."});
    EXPECT_EQ(caja->ComprobarHorizontal(0), -1);
    // This row fills every cell that the first one filled, so nothing of the first is left over.
    // The run starts afresh at x = 2 and is complete at x = 5.
    Poner({"2.1111."});
    EXPECT_EQ(caja->ComprobarHorizontal(0), 1);
}

TEST_F(Tablero, FreeRowIsTheLowestEmptyCellOrMinusOneWhenFull) {
    // Column 0 holds six pieces, column 1 none, column 4 one and column 6 two, so the free rows
    // are none, 0, 1 and 2.
    Poner({"1......", "2......", "1......", "2......", "1.....2", "2...121"});
    EXPECT_EQ(caja->BuscarPosLibreColumna(0), -1);
    EXPECT_EQ(caja->BuscarPosLibreColumna(1), 0);
    EXPECT_EQ(caja->BuscarPosLibreColumna(4), 1);
    EXPECT_EQ(caja->BuscarPosLibreColumna(6), 2);
}

// A column or a cell off the board is the caller's mistake: nothing is thrown and nothing
// changes; the caller gets the failure value it already handles and the log one error line
// naming the operation.
TEST_F(Tablero, OffTheBoardIsOneErrorLineAndTheFailureValue) {
    Poner({"1......", "2....12"});
    const MatrizInt antes = caja->mPosicionesEstado;
    caja->object().localPosition.x = 40;  // its middle is no column's and no zero
    // No step follows, so this board never starts. Columns 0 and 3, valid on a started board, must
    // fail here in the same way as column 7.
    Ctrl_Caja& sinEmpezar = h.engine().Create("SinEmpezar").Add<Ctrl_Caja>();
    sinEmpezar.object().localPosition.x = -25;
    // With no column to answer for, ObtPosXColumna falls back to the board's own world x.
    const float medio = caja->object().position().x;
    struct Caso {
        const char* llamada;
        const char* operacion;
        // Holds the call back until the log capture is in place, and tells whether the answer was
        // the failure value. For BajarColumna, which gives nothing to compare, it is simply true
        // and the checks on the board's state do the work.
        std::function<bool()> daElFallo;
    };
    // The operation is the one that logs, which need not be the one called: CrearFichaColumna(7)
    // is reported by the search for a free row, and ComprobarVertical(7) by the shared check of a
    // list of cells.
    const Caso casos[] = {
        {"BuscarPosLibreColumna(7)", "BuscarPosLibreColumna",
         [&] { return caja->BuscarPosLibreColumna(7) == -1; }},
        {"BuscarPosLibreColumna(-1)", "BuscarPosLibreColumna",
         [&] { return caja->BuscarPosLibreColumna(-1) == -1; }},
        {"BuscarPosLibreColumna before the start", "BuscarPosLibreColumna",
         [&] { return sinEmpezar.BuscarPosLibreColumna(3) == -1; }},
        {"CrearFichaColumna(7)", "BuscarPosLibreColumna",
         [&] { return !caja->CrearFichaColumna(7, 1, TipoFicha::Normal); }},
        {"ObtPosXColumna(7)", "ObtPosXColumna", [&] { return caja->ObtPosXColumna(7) == medio; }},
        {"ObtPosXColumna(-1)", "ObtPosXColumna", [&] { return caja->ObtPosXColumna(-1) == medio; }},
        {"ObtPosXColumna before the start", "ObtPosXColumna",
         [&] { return sinEmpezar.ObtPosXColumna(0) == sinEmpezar.object().position().x; }},
        {"SacarFichaFondo(7)", "SacarFichaFondo", [&] { return !caja->SacarFichaFondo(7); }},
        {"SacarFichaFondo(-1)", "SacarFichaFondo", [&] { return !caja->SacarFichaFondo(-1); }},
        {"VaciarCasilla(0, 6)", "VaciarCasilla", [&] { return !caja->VaciarCasilla(0, 6); }},
        {"VaciarCasilla(-1, 0)", "VaciarCasilla", [&] { return !caja->VaciarCasilla(-1, 0); }},
        {"BajarColumna(7, 0)", "BajarColumna", [&] { return caja->BajarColumna(7, 0, 800), true; }},
        {"BajarColumna(0, -1)", "BajarColumna",
         [&] { return caja->BajarColumna(0, -1, 800), true; }},
        {"ComprobarVertical(7)", "Comprobar4RayaListaCoordenadas",
         [&] { return caja->ComprobarVertical(7) == -1; }},
        {"ComprobarHorizontal(6)", "Comprobar4RayaListaCoordenadas",
         [&] { return caja->ComprobarHorizontal(6) == -1; }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.llamada);
        // A new capture for each case, opened before the call, so that the count of one line
        // belongs to this call alone.
        vx::Log::Capture log;
        bool fallo = false;
        EXPECT_NO_THROW(fallo = c.daElFallo());
        EXPECT_TRUE(fallo);
        const auto lineas = log.lines();
        // Stops the test here if the count is off, because the lines below read lineas[0].
        ASSERT_EQ(lineas.size(), 1u);
        EXPECT_EQ(lineas[0].level, vx::LogLevel::Error);
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the line begins with the operation's name and a colon.
        EXPECT_EQ(lineas[0].text.rfind(std::string(c.operacion) + ": ", 0), 0u) << lineas[0].text;
        EXPECT_NE(lineas[0].text.find("is not on the board"), std::string::npos);
        EXPECT_EQ(caja->mPosicionesEstado, antes);
    }
    // The matrix comparison cannot see a piece whose own row was changed, so the two pieces of
    // column 0 are asked directly.
    EXPECT_EQ(caja->mFichas(0, 0)->posY, 0);
    EXPECT_EQ(caja->mFichas(0, 1)->posY, 1);
}

TEST_F(Tablero, NearestColumnPrefersTheLowerOnATie) {
    // Replaces the screen positions taken at the start with round numbers. They survive the steps
    // below because the window keeps its size.
    caja->posXPantallas = {100, 200, 300};
    struct Caso {
        float x;
        int columna;
    };
    // 150 lies 50 from both column 0 and column 1 and goes to 0, while 151 is nearer to 1.
    // Positions beyond either end go to the outermost column.
    for (const Caso c :
         {Caso{0, 0}, Caso{149, 0}, Caso{150, 0}, Caso{151, 1}, Caso{250, 1}, Caso{1000, 2}}) {
        h.engine().PointerMove({c.x, 500});
        h.Step();
        EXPECT_EQ(caja->ObtColumnaCLickMasCercana(), c.columna) << c.x;
    }
    // With no columns there is no nearest one, and a click must then be refused instead of
    // dropping a piece in column -1.
    caja->posXPantallas = {};
    EXPECT_EQ(caja->ObtColumnaCLickMasCercana(), -1);
    EXPECT_FALSE(caja->ClickPantalla(TipoFicha::Normal));
}

TEST(Caja, ColumnMarkersStandAtTheirLocalPositionsAndTheirScreenXFollowsTheWindow) {
    vx::Headless h;
    vx::Object& o = h.engine().Create("Caja");
    // An offset and a scale other than 1 keep local and world positions apart: column 0 stands at
    // -305 locally and at 10 + 2 * -305 = -600 in the world.
    o.localPosition = {10, -300, 0};
    o.scale = 2;
    Ctrl_Caja& caja = o.Add<Ctrl_Caja>();
    h.Step();
    ASSERT_EQ(caja.posXPantallas.size(), 7u);
    ASSERT_EQ(caja.ObtColumnas().size(), 7u);
    for (int i = 0; i < 7; ++i) {
        const vx::Object& m = *caja.ObtColumnas()[size_t(i)];
        EXPECT_NEAR(m.localPosition.x, -305 + 101.6667 * i, 1e-3);
        EXPECT_EQ(m.localPosition.y, -71);
        EXPECT_EQ(caja.ObtPosXColumna(i), m.position().x);
        EXPECT_NEAR(caja.ObtPosXColumna(i), 10 + 2 * (-305 + 101.6667 * i), 1e-2);
        EXPECT_EQ(caja.posXPantallas[size_t(i)], h.ScreenOf(m.position()).x);
    }
    // The column spacing of 101.6667 appears here with its sign reversed.
    EXPECT_NEAR(caja.movXFicha, -101.6667, 1e-4);
    EXPECT_NEAR(caja.movYFicha, 99.6333, 1e-4);
    // Kept while the window keeps its size, taken again when the window changes size.
    const std::vector<float> antes = caja.posXPantallas;
    h.StepFrames(3);
    EXPECT_EQ(caja.posXPantallas, antes);
    h.engine().camera().screenSize = {1920, 1080};
    // The new size is noticed during a step, not at the moment it is set.
    h.Step();
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(caja.posXPantallas[size_t(i)],
                  h.ScreenOf(caja.ObtColumnas()[size_t(i)]->position()).x);
    // Without this the loop above could pass with nothing taken again, if both sizes happened to
    // give the same values.
    EXPECT_NE(caja.posXPantallas, antes);
}

TEST(Caja, DroppingWritesNormalPiecesAtOnceAndLeavesSpecialPiecesOut) {
    prueba::Partida p(2, 50);
    p.h.StepSeconds(0.5);
    Ctrl_Caja& caja = *p.caja;
    ASSERT_TRUE(caja.CrearFichaColumna(2, 2, TipoFicha::Normal));
    CtrlFicha* normal = p.UltimaFicha();
    // The cell is taken while the piece is still falling, so a further drop in this column already
    // counts it.
    EXPECT_EQ(caja.mPosicionesEstado(2, 0), 2);
    EXPECT_EQ(caja.mFichas(2, 0).get(), normal);
    EXPECT_EQ(normal->posX, 2);
    EXPECT_EQ(normal->posY, 0);
    EXPECT_EQ(normal->iJugador, 2);
    EXPECT_TRUE(normal->moviendo);
    EXPECT_EQ(normal->posYObj, -71.0f);
    // It starts at the preview, over whatever column the pointer stands.
    const vx::Vec3 vista = p.game->ctrFichaSiguiente->object().position();
    EXPECT_NEAR(vx::Distance(normal->object().position(), vista), 0, 1e-3);

    // No step runs between the drops. Both special pieces aim for row 1, above the normal piece,
    // and the second gets the same row because the first left the cell empty.
    for (TipoFicha t : {TipoFicha::Bomba, TipoFicha::Martillo}) {
        ASSERT_TRUE(caja.CrearFichaColumna(2, 1, t));
        CtrlFicha* especial = p.UltimaFicha();
        EXPECT_EQ(especial->tipo, t);
        EXPECT_EQ(especial->posY, 1);
        EXPECT_EQ(caja.mPosicionesEstado(2, 1), 0);
        EXPECT_EQ(caja.mFichas(2, 1).get(), nullptr);
        EXPECT_EQ(caja.BuscarPosLibreColumna(2), 1);
    }
    // Players alternate 1, 2, 1, 2, 1 and the sixth piece is a 1 again, so the column fills up
    // with no four in it.
    for (int k = 0; k < 5; ++k)
        ASSERT_TRUE(caja.CrearFichaColumna(6, 1 + k % 2, TipoFicha::Normal));
    ASSERT_TRUE(caja.CrearFichaColumna(6, 1, TipoFicha::Normal));
    // Counted once the column is full: a refused drop must not leave a piece object behind, not
    // even for a bomb, which would never have been written to the matrix.
    const int fichas = p.NumFichas();
    EXPECT_FALSE(caja.CrearFichaColumna(6, 2, TipoFicha::Normal));
    EXPECT_FALSE(caja.CrearFichaColumna(6, 2, TipoFicha::Bomba));
    EXPECT_EQ(p.NumFichas(), fichas);
}

}  // namespace
}  // namespace vorlix

namespace vorlix {
namespace {

TEST(Caja, MarkingLightsTheWinningPiecesUpInListOrderAQuarterSecondApart) {
    prueba::Partida p(2, 50);
    p.h.StepSeconds(0.5);
    // All four are dropped with no step between them, so the whole four is in the matrix before
    // any piece lands.
    for (int c = 0; c < 4; ++c) ASSERT_TRUE(p.caja->CrearFichaColumna(c, 1, TipoFicha::Normal));
    // The first landing's check ends the match, greys the board and starts the marking.
    ASSERT_TRUE(p.h.StepUntil([&] { return p.game->ObtGanador() == 1; }, 120));
    const double t0 = p.tiempo();
    // The order of this list decides the delay: entry k is marked k quarter seconds after the
    // first.
    const auto lista = p.caja->ObtFichas4Raya();
    ASSERT_EQ(lista.size(), 4u);
    for (const auto& f : lista) EXPECT_NE(f->imgFicha->color, vx::Color::White());
    for (size_t k = 0; k < 4; ++k) {
        // Goes to one frame before the mark is due, finds it still hidden, then takes the one step
        // that must show it. For k = 2 that is 0.5 seconds after t0, less a frame. For k = 0 the
        // time has already passed, so the first mark comes on the next step.
        p.AvanzarHasta(t0 + 0.25 * double(k) - p.h.frameTime());
        EXPECT_FALSE(lista[k]->marcaGanador->activeSelf()) << k;
        p.h.Step();
        EXPECT_TRUE(lista[k]->marcaGanador->activeSelf()) << k;
        EXPECT_EQ(lista[k]->imgFicha->color, vx::Color::White()) << k;
        // The bound keeps k + 1 inside the list at the last piece.
        if (k + 1 < 4) {
            EXPECT_FALSE(lista[k + 1]->marcaGanador->activeSelf()) << k;
        }
    }
    // The list runs from the last cell scanned back to the first, so the marks travel from column
    // 3 to column 0.
    EXPECT_EQ(lista[0]->posX, 3);
    EXPECT_EQ(lista[3]->posX, 0);
}

}  // namespace
}  // namespace vorlix
