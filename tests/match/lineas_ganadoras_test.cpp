// The winning pieces that the deciding check collects, in the order they are to be marked,
// when the last drop of a match completes two lines of different kinds at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/partida.h"

namespace vorlix {
namespace {

using prueba::Partida;

struct Celda {
    int x = 0;
    int y = 0;
    friend bool operator==(Celda, Celda) = default;
};
void PrintTo(Celda c, std::ostream* os) {
    *os << "(" << c.x << "," << c.y << ")";
}

struct CasoCruce {
    const char* nombre;
    // The columns of a two-player match in turn order, player 1 first; only the last drop
    // (player 1's) makes a four, and it makes two.
    std::vector<int> columnas;
    // The cells of the winning pieces in marking order: each line's four from its last cell
    // back, the lines in scan order (verticals by column, horizontals by row, then each
    // diagonal index with its descending line before its ascending one).
    std::vector<Celda> ganadoras;
};
void PrintTo(const CasoCruce& c, std::ostream* os) {
    *os << c.nombre;
}

class Cruce : public ::testing::TestWithParam<CasoCruce> {};

TEST_P(Cruce, TheDecidingCheckListsEachLineInScanOrder) {
    const CasoCruce& c = GetParam();
    Partida p(2, 50);
    for (size_t i = 0; i < c.columnas.size(); ++i) {
        ASSERT_EQ(p.game->ObtGanador(), -1) << "a four before the last drop, at move " << i;
        p.Jugar(c.columnas[i]);
    }
    ASSERT_EQ(p.game->ObtGanador(), 1);
    std::vector<Celda> celdas;
    for (const auto& f : p.caja->ObtFichas4Raya()) {
        ASSERT_TRUE(f);
        celdas.push_back({f->posX, f->posY});
    }
    EXPECT_EQ(celdas, c.ganadoras);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Cruce,
    ::testing::Values(
        // Column 0 from the bottom and row 3 from the left meet in (0, 3).
        CasoCruce{"VerticalBeforeHorizontal",
                  {0, 1, 0, 1, 0, 1, 1, 3, 2, 2, 2, 3, 2, 3, 3, 4, 0},
                  {{0, 3}, {0, 2}, {0, 1}, {0, 0}, {3, 3}, {2, 3}, {1, 3}, {0, 3}}},
        // Row 0 from the left and the ascending diagonal from (3, 0) meet in (3, 0).
        CasoCruce{"HorizontalBeforeDiagonal",
                  {0, 4, 0, 5, 4, 5, 5, 6, 1, 6, 2, 6, 6, 1, 3},
                  {{3, 0}, {2, 0}, {1, 0}, {0, 0}, {6, 3}, {5, 2}, {4, 1}, {3, 0}}},
        // Descending diagonal 5 and ascending diagonal 6 meet in (3, 2).
        CasoCruce{"LowerDescendingIndexFirst",
                  {1, 2, 2, 2, 2, 3, 5, 4, 4, 4, 4, 3, 3},
                  {{5, 0}, {4, 1}, {3, 2}, {2, 3}, {4, 3}, {3, 2}, {2, 1}, {1, 0}}},
        // Ascending diagonal 5 and descending diagonal 6 meet in (3, 3).
        CasoCruce{"LowerAscendingIndexFirst",
                  {0, 1, 1, 2, 3, 2, 2, 4, 3, 3, 6, 4, 4, 5, 5, 6, 3},
                  {{3, 3}, {2, 2}, {1, 1}, {0, 0}, {6, 0}, {5, 1}, {4, 2}, {3, 3}}}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace vorlix
