#pragma once
// The static evaluation of a board, computed on Tablero for all lines at once. It gives the
// same value as the slow line-by-line evaluation IA4Raya::EvaluarLineaPorLinea (ia4raya.h),
// which the tests hold it to; this is the form the search runs on.
//
// Of the board's 37 lines only the 25 that can hold four in a row score. Each of them gets one
// byte in a word per direction, bit i of the byte being the line's i-th cell in line order:
//
//   vertical      7 lines, byte x = column x, bottom to top (the Tablero layout itself)
//   horizontal    6 lines, byte y = row y, left to right
//   descending    6 lines, byte d − 3 = the cells with x + y = d (3 ≤ d ≤ 8), upper left first
//   ascending     6 lines, byte d − 3 = the cells with y − x = 5 − d (3 ≤ d ≤ 8), lower left first
//
// Bit 7 of every byte stays 0, which keeps the per-line bit tricks inside their byte. A table
// indexed by one player's pieces and the reachable cells of a line (7 + 7 bits) holds that
// line's cells that complete a four, its run count and its number of pieces; the bottom row's
// extra weight is added per cell. No step allocates or branches on the board's contents except
// for lines that hold a four.
#include "ai/tablero.h"

namespace vorlix::ia {

inline constexpr int kValorCuatro = 1000000;  // one line holding four in a row
inline constexpr int kPesoFalta1 = 5000;      // each reachable cell that completes a four
inline constexpr int kPesoFalta2 = 500;       // each step of a run of three or more

// The parts of one board's evaluation; the value for either player to move follows from them.
struct Valoracion {
    int cuatros = 0;            // lines with a four of player 2 minus lines with one of player 1
    int presencia = 0;          // pieces on the other lines, bottom row twice: 2's minus 1's
    int completan[2] = {0, 0};  // cells completing a four, for player 1 and player 2
    int rachas[2] = {0, 0};     // run counts, for player 1 and player 2

    // The threats of the player to move, iTurnoJugador, count three times.
    int Valor(int iTurnoJugador) const {
        const int k1 = iTurnoJugador == 1 ? 3 : 1;
        const int k2 = iTurnoJugador == 1 ? 1 : 3;
        return kValorCuatro * cuatros + presencia +
               k2 * (kPesoFalta1 * completan[1] + kPesoFalta2 * rachas[1]) -
               k1 * (kPesoFalta1 * completan[0] + kPesoFalta2 * rachas[0]);
    }
};

Valoracion Valorar(const Tablero& t);

}  // namespace vorlix::ia
