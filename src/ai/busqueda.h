#pragma once
// The computer opponent's minimax search on Tablero: the values and random draws of the slow
// reference search in tests/ai/oracle.h, which the tests hold it to; it allocates nothing.
#include <cstdint>

#include "ai/evaluacion.h"
#include "ai/tablero.h"
#include "core/random.h"

namespace vorlix::ia {

// The index of the highest value among n, the computer's way: a later value equal to the best
// so far takes its place when a draw s in [0, 100) gives s ≥ 51.
template <class Valor>
int IndiceMaximo(int n, Valor valor) {
    int mejor = 0;
    for (int i = 1; i < n; ++i) {
        if (valor(i) > valor(mejor)) {
            mejor = i;
        } else if (valor(i) == valor(mejor)) {
            if (vx::Random::Range(0, 100) >= 51) mejor = i;
        }
    }
    return mejor;
}

// The index of the first strictly lowest value among n.
template <class Valor>
int IndiceMinimo(int n, Valor valor) {
    int mejor = 0;
    for (int i = 1; i < n; ++i)
        if (valor(i) < valor(mejor)) mejor = i;
    return mejor;
}

// Whether a reply's value, for the player turno to move, reaches half a four's value: a win for
// that player, which ends the search of the node at once (equality included).
constexpr bool AlcanzaUmbralVictoria(int turno, int valor) {
    return turno == 1 ? valor <= -kValorCuatro / 2 : valor >= kValorCuatro / 2;
}

class Busqueda {
  public:
    // The value of board b with player turno (1 or 2) to move and p further plies to look at;
    // tipos[0 … p − 1] are the kinds of those plies' turns.
    int Valor(const Tablero& b, int p, int turno, const TipoTurno* tipos);

    // Evaluations made so far (each position evaluated for one player counts once).
    int64_t evaluaciones() const { return evaluaciones_; }

  private:
    int64_t evaluaciones_ = 0;
};

}  // namespace vorlix::ia
