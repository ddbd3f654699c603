#pragma once
// Types shared by the board, the match flow and the computer opponent.
//
// The board matrix is addressed [x, y]: x is the column, 0 at the left; y is the row, 0 at
// the bottom. Cells hold 0 (empty), 1 (player 1) or 2 (player 2).
//
//      y=5  . . . . . . .
//      y=4  . . . . . . .
//      y=3  . . . . . . .
//      y=2  . . . 2 . . .
//      y=1  . . 1 2 . . .
//      y=0  . 1 2 1 . . .
//           0 1 2 3 4 5 6  = x
#include <cassert>
#include <cstddef>
#include <vector>

#include "rules/reglas.h"

namespace vorlix {

// The board of a match: 7 columns and 6 rows.
inline constexpr int kColumnasTablero = 7;
inline constexpr int kFilasTablero = 6;

// Kind of a piece, and of a move (`Sacar` names a pull-out move; no such piece exists):
// Normal, Bomba, Martillo, Sacar. The rules model holds the one definition.
using TipoFicha = reglas::Jugada;

// Kind of a turn in the crazy rules' queue: normal, bomba, martillo, sacar, torcido. The queue
// never draws `torcido`.
using TipoTurno = reglas::Turno;

// A matrix addressed [x, y] with a fixed size chosen at construction; every cell starts as a
// value-initialised T (0 for numbers, none for references). The board matrix and the piece
// matrix are both of this kind.
template <class T>
class Matriz {
  public:
    Matriz() = default;
    Matriz(int columnas, int filas)
        : w_(columnas), h_(filas), cells_(size_t(columnas * filas), T{}) {}

    int columnas() const { return w_; }
    int filas() const { return h_; }
    bool Dentro(int x, int y) const { return x >= 0 && x < w_ && y >= 0 && y < h_; }

    T& operator()(int x, int y) {
        assert(Dentro(x, y));
        return cells_[size_t(x * h_ + y)];
    }
    const T& operator()(int x, int y) const {
        assert(Dentro(x, y));
        return cells_[size_t(x * h_ + y)];
    }
    bool operator==(const Matriz&) const = default;

  private:
    int w_ = 0;
    int h_ = 0;
    std::vector<T> cells_;
};

// The board matrix: 0 empty, 1 and 2 the players.
using MatrizInt = Matriz<int>;

}  // namespace vorlix
