/*
 * Builds a TableroIA from a board matrix and a matrix from a TableroIA, one cell at a time.
 */
#include "ai/tablero_ia.h"

namespace vorlix {

TableroIA TableroIA::DesdeMatriz(const MatrizInt& m) {
    assert(m.columnas() == kColumnas && m.filas() == kFilas);
    TableroIA t;
    for (int x = 0; x < kColumnas; ++x)
        for (int y = 0; y < kFilas; ++y) {
            const int v = m(x, y);
            assert(v >= 0 && v <= 2);
            // Player v's piece goes to index v − 1; a 0 sets nothing in either.
            if (v == 1 || v == 2) t.fichas[v - 1] |= Bit(x, y);
        }
    return t;
}

MatrizInt TableroIA::AMatriz() const {
    MatrizInt m(kColumnas, kFilas);
    for (int x = 0; x < kColumnas; ++x)
        for (int y = 0; y < kFilas; ++y) m(x, y) = Celda(x, y);
    return m;
}

}  // namespace vorlix
