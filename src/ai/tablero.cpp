/*
 * Converts a board matrix to the two bitboards and back, cell by cell; a valid matrix survives the
 * round trip unchanged.
 */
#include "ai/tablero.h"

namespace vorlix::ia {

Tablero Tablero::DesdeMatriz(const MatrizInt& m) {
    assert(m.columnas() == kColumnas && m.filas() == kFilas);
    Tablero t;
    for (int x = 0; x < kColumnas; ++x)
        for (int y = 0; y < kFilas; ++y) {
            const int v = m(x, y);
            assert(v >= 0 && v <= 2);
            // A 2 at [3, 1] sets bit 8·3 + 1 = 25 of fichas[1].
            if (v == 1 || v == 2) t.fichas[v - 1] |= Bit(x, y);
        }
    return t;
}

MatrizInt Tablero::AMatriz() const {
    MatrizInt m(kColumnas, kFilas);
    for (int x = 0; x < kColumnas; ++x)
        for (int y = 0; y < kFilas; ++y) m(x, y) = Celda(x, y);
    return m;
}

}  // namespace vorlix::ia
