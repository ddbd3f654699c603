#pragma once
// Board text: a board matrix written as one line, for the command line, the benchmark suite
// and the tests. The six rows go from the top (y = 5) down to the bottom row, separated by '/';
// each row holds the seven cells from column 0 on, '.' empty, '1' and '2' the players:
//
//      "......./......./......./...2.../..12.../.121..."
//
// is the board drawn in board/types.h.
#include <optional>
#include <string>
#include <string_view>

#include "board/types.h"

namespace vorlix {

// The board the text describes, or none with the reason in `error` when the text is not six
// rows of seven cells or a piece stands above an empty cell (which usually means the rows were
// given bottom first).
std::optional<MatrizInt> LeerTablero(std::string_view texto, std::string& error);
// The same for a text known to be well formed (the benchmark's positions, tests); a malformed
// one is an error line with the reason and the empty board.
MatrizInt TableroDeTexto(std::string_view texto);
// The board's text, rows from the top; a matrix of any size is written row by row the same way.
std::string TextoDeTablero(const MatrizInt& m);

}  // namespace vorlix
