#pragma once
// The computer opponent's own board for its search: two bitboards, one per player. The search
// always simulates the standard board of 7 columns and 6 rows.
//
// Bit 8·x + y holds cell [x, y] (column x from the left, row y from the bottom), one byte per
// column:
//
//          x=0  x=1  x=2  x=3  x=4  x=5  x=6
//   y=5      5   13   21   29   37   45   53
//   y=4      4   12   20   28   36   44   52
//   y=3      3   11   19   27   35   43   51
//   y=2      2   10   18   26   34   42   50
//   y=1      1    9   17   25   33   41   49
//   y=0      0    8   16   24   32   40   48
//
// Bits 6 and 7 of every column byte and the whole eighth byte stay 0, so adding 1 to a column
// never carries into the next one, and shifting a line by one cell never runs into another.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "board/types.h"

namespace vorlix::ia {

struct Tablero {
    static constexpr int kColumnas = kColumnasTablero;
    static constexpr int kFilas = kFilasTablero;
    static constexpr uint64_t kFondo = 0x0001010101010101ULL;  // row 0 of every column
    static constexpr uint64_t kTodo = 0x003F3F3F3F3F3F3FULL;   // every cell

    uint64_t fichas[2] = {0, 0};  // [0]: player 1's pieces, [1]: player 2's

    static constexpr uint64_t Bit(int x, int y) { return uint64_t(1) << (8 * x + y); }
    static constexpr uint64_t Columna(int x) { return uint64_t(0x3F) << (8 * x); }

    uint64_t Ocupadas() const { return fichas[0] | fichas[1]; }
    // The lowest empty cell of every column that is not full: where a dropped piece lands.
    uint64_t Alcanzables() const {
        const uint64_t o = Ocupadas();
        return (o + kFondo) & ~o & kTodo;
    }
    int Celda(int x, int y) const {
        if (fichas[0] & Bit(x, y)) return 1;
        if (fichas[1] & Bit(x, y)) return 2;
        return 0;
    }
    bool operator==(const Tablero&) const = default;

    // Whether these pieces hold four in a row in any direction.
    static constexpr bool HayCuatro(uint64_t f) {
        for (int paso : {1, 8, 9, 7}) {  // up, right, up-right, down-right
            const uint64_t dos = f & (f >> paso);
            if (dos & (dos >> 2 * paso)) return true;
        }
        return false;
    }

    // The matrix must be 7 × 6 and hold only 0, 1 and 2.
    static Tablero DesdeMatriz(const MatrizInt& m);
    MatrizInt AMatriz() const;
};

// A candidate move of the search: column, kind and the board after it.
struct Candidato {
    int iColumna;
    TipoFicha tipoMov;
    Tablero resultado;
};

// Every candidate of one turn: at most a drop and a pull-out per column.
struct ListaCandidatos {
    static constexpr int kMax = 2 * Tablero::kColumnas;
    std::array<Candidato, kMax> movs;
    int n = 0;
};

// Removes cell (x, y) from column x of both players; the pieces above it drop by one row.
inline void QuitarYBajar(Tablero& t, int x, int y) {
    const uint64_t columna = Tablero::Columna(x);
    const uint64_t debajo = (Tablero::Bit(x, y) - 1) & columna;
    const uint64_t encima = columna & ~debajo & ~Tablero::Bit(x, y);
    for (uint64_t& f : t.fichas) f = (f & ~columna) | (f & debajo) | ((f & encima) >> 1);
}

inline void AplicarBomba(Tablero& t, int x, int h) {
    if (h >= 1)
        for (uint64_t& f : t.fichas) f &= ~Tablero::Bit(x, h - 1);
    if (x >= 1) QuitarYBajar(t, x - 1, h);
    if (x < 6) QuitarYBajar(t, x + 1, h);
}

inline void AplicarMartillo(Tablero& t, int x) {
    for (uint64_t& f : t.fichas) f &= ~Tablero::Columna(x);
}

// The candidates of player j for a turn of kind k, in the computer's candidate order: column by
// column, the drop (if the column has room) and then, in a pull-out turn, the pull-out (if the
// column's bottom piece is j's).
inline void GenerarCandidatos(const Tablero& b, TipoTurno k, int j, ListaCandidatos& out) {
    out.n = 0;
    const uint64_t libres = b.Alcanzables();
    for (int x = 0; x < Tablero::kColumnas; ++x) {
        const uint64_t libre = libres & Tablero::Columna(x);
        if (libre) {
            Candidato& m = out.movs[size_t(out.n++)];
            m.iColumna = x;
            m.resultado = b;
            switch (k) {
                case TipoTurno::normal:
                case TipoTurno::sacar:
                    m.tipoMov = TipoFicha::Normal;
                    m.resultado.fichas[j - 1] |= libre;
                    break;
                case TipoTurno::bomba:
                    m.tipoMov = TipoFicha::Bomba;
                    AplicarBomba(m.resultado, x, std::countr_zero(libre) - 8 * x);
                    break;
                case TipoTurno::martillo:
                    m.tipoMov = TipoFicha::Martillo;
                    AplicarMartillo(m.resultado, x);
                    break;
                case TipoTurno::torcido:  // no rule of its own: the board stays as it was
                    m.tipoMov = TipoFicha::Normal;
                    break;
            }
        }
        if (k == TipoTurno::sacar && (b.fichas[j - 1] & Tablero::Bit(x, 0))) {
            Candidato& m = out.movs[size_t(out.n++)];
            m.iColumna = x;
            m.tipoMov = TipoFicha::Sacar;
            m.resultado = b;
            QuitarYBajar(m.resultado, x, 0);
        }
    }
}

}  // namespace vorlix::ia
