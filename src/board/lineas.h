#pragma once
// The lines of a board: which cells each line holds, in scan order, and the scan for four in a
// row. The board's line check and the computer opponent's line-by-line evaluation both build
// their lines here. On a board of `columnas` × `filas` cells addressed [x, y] (board/types.h):
//
//   vertical i       i = 0 … columnas − 1          (i, 0) … (i, filas − 1)        bottom to top
//   horizontal j     j = 0 … filas − 1             (0, j) … (columnas − 1, j)     left to right
//   descending d     d = 0 … columnas + filas − 2  the cells with x + y = d,      upper left first
//   ascending d      d = 0 … columnas + filas − 2  the cells with y − x = filas − 1 − d,
//                                                                                 lower left first
//
// On the 7 × 6 board, descending diagonal 3 is (0, 3) (1, 2) (2, 1) (3, 0) and ascending
// diagonal 5 is (0, 0) (1, 1) … (5, 5). Lines of one to three cells are built and scanned like
// the others; they never hold four in a row.
#include <cstddef>
#include <vector>

namespace vorlix {

// One cell of a board.
struct Casilla {
    int x = 0;
    int y = 0;
    friend bool operator==(Casilla, Casilla) = default;
};

// A line: its cells in scan order.
using Coordenadas = std::vector<Casilla>;

namespace lineas {

enum class Direccion { Vertical, Horizontal, Descendente, Ascendente };

Coordenadas Vertical(int columnas, int filas, int i);
Coordenadas Horizontal(int columnas, int filas, int j);
Coordenadas DiagonalDescendente(int columnas, int filas, int d);
Coordenadas DiagonalAscendente(int columnas, int filas, int d);
Coordenadas DeDireccion(Direccion direccion, int columnas, int filas, int indice);

// Calls f(direccion, indice) for every line of the board in the order of the board's check:
// the verticals, the horizontals, then for each diagonal index the descending and then the
// ascending diagonal.
template <class F>
void ParaCadaLinea(int columnas, int filas, F f) {
    for (int i = 0; i < columnas; ++i) f(Direccion::Vertical, i);
    for (int j = 0; j < filas; ++j) f(Direccion::Horizontal, j);
    for (int d = 0; d <= columnas + filas - 2; ++d) {
        f(Direccion::Descendente, d);
        f(Direccion::Ascendente, d);
    }
}

// Scans a line for runs of one player's pieces; valor(casilla) reads a cell (0 empty, 1 or 2 a
// player). A cell of the run's owner lengthens the run, another piece starts a new run of one,
// and an empty cell ends the run but keeps its owner, so that the owner's next piece starts a
// new run of one. At every cell where a run reaches four or more, alCuatro(i, dueno) is called
// with the cell's index in the line; it returns whether the scan goes on. The result is the
// owner of the last four seen, or −1.
template <class Valor, class AlCuatro>
int BuscarCuatros(const Coordenadas& linea, Valor valor, AlCuatro alCuatro) {
    int resultado = -1;
    int dueno = 0;
    int largo = 0;
    for (size_t i = 0; i < linea.size(); ++i) {
        const int v = valor(linea[i]);
        if (dueno != 0 && v == dueno) {
            if (++largo >= 4) {
                resultado = dueno;
                if (!alCuatro(i, dueno)) break;
            }
        } else if (v != 0) {
            dueno = v;
            largo = 1;
        } else {
            largo = 0;
        }
    }
    return resultado;
}

}  // namespace lineas
}  // namespace vorlix
