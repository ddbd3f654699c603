#pragma once
// Boards reachable in play, for comparing the computer opponent with the reference: random
// matches under the crazy rules (bombs, hammers, pull-outs) from the empty board, stopped
// before anyone has four in a row or the board is full.
#include <cstdint>
#include <vector>

#include "board/types.h"

namespace pruebas_ia {

struct Posicion {
    vorlix::MatrizInt tablero;
    std::vector<vorlix::TipoTurno> tipos;  // five upcoming turn kinds, any of the five kinds
    int nivel;                             // 1 … 5
    uint64_t semilla;                      // for the random source
};

std::vector<Posicion> GenerarPosiciones(int cuantas, uint64_t semilla);

// The board's line check on a matrix: -1 play goes on, 1 or 2 a four of that player, 3 both or
// a full board.
int Estado(const vorlix::MatrizInt& m);

}  // namespace pruebas_ia
