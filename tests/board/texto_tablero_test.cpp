// Board text: rows from the top, '/' between them, cells '.', '1', '2'.
#include "board/texto_tablero.h"

#include <gtest/gtest.h>

#include <string>

#include "core/log.h"

namespace vorlix {
namespace {

// Checks the reading and writing of a board as text, first on one good example and then on a table
// of malformed ones. The good text goes into a matrix and back out unchanged. Each bad text goes
// through both LeerTablero, which returns false and fills in a reason, and TableroDeTexto, which
// has to log that same reason.
TEST(TextoTablero, RowsGoFromTheTopAndCellsFromColumnZero) {
    const std::string texto = "2....../1....../2....../1....../21..1../12.21.2";
    const MatrizInt m = TableroDeTexto(texto);
    ASSERT_EQ(m.columnas(), 7);
    ASSERT_EQ(m.filas(), 6);
    // Cells are addressed as (column, row) with row 0 at the bottom. The first group, 2......, is
    // therefore row 5, and the last, 12.21.2, gives (0, 0) = 1, (1, 0) = 2 and (2, 0) = 0.
    EXPECT_EQ(m(0, 5), 2);
    EXPECT_EQ(m(0, 0), 1);
    EXPECT_EQ(m(1, 0), 2);
    EXPECT_EQ(m(1, 1), 1);
    EXPECT_EQ(m(2, 0), 0);
    EXPECT_EQ(m(6, 0), 2);
    EXPECT_EQ(m(6, 1), 0);
    EXPECT_EQ(TextoDeTablero(m), texto);
}

// Read as a text known to be well formed, a malformed one is the empty board and one error
// line with the reason; nothing is thrown.
TEST(TextoTablero, MalformedTextGivesTheReason) {
    struct Caso {
        const char* texto;
        const char* motivo;
    } casos[] = {
        {"", "board '': expected six rows separated by '/'"},
        {"......./......./......./......./.......", "expected six rows"},
        {"......./......./......./......./......./......./", "expected six rows"},
        {"......./......./......../......./......./.......",
         "board row 3 '........': expected seven cells"},
        {"......./......./......./......./......./..3....",
         "board row 6 from the top, cell 3: '3' is not one of '.', '1', '2'"},
        {"......./......./......./......1/......./.......",
         "board row 4 from the top, cell 7: a piece above an empty cell (rows go top first)"},
    };
    for (const auto& c : casos) {
        std::string error;
        EXPECT_FALSE(LeerTablero(c.texto, error)) << c.texto;
        EXPECT_NE(error.find(c.motivo), std::string::npos) << error;
        // A new capture in each round, so the single line expected below belongs to this text
        // alone.
        vx::Log::Capture log;
        MatrizInt m;
        EXPECT_NO_THROW(m = TableroDeTexto(c.texto)) << c.texto;
        EXPECT_EQ(m, MatrizInt(kColumnasTablero, kFilasTablero)) << c.texto;
        const auto lineas = log.lines();
        ASSERT_EQ(lineas.size(), 1u) << c.texto;
        EXPECT_EQ(lineas[0].level, vx::LogLevel::Error);
        EXPECT_EQ(lineas[0].text, error);
    }
}

}  // namespace
}  // namespace vorlix
