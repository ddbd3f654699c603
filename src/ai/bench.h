#pragma once
// The computer opponent's benchmark suite: a fixed list of boards and turn kinds, and a
// signature of everything the opponent computes on them: both evaluations of every board, the
// values of its candidates, the moves it chooses at levels 5 and 1 from a fixed seed, and the
// number of positions its searches evaluate. Any change of behaviour changes the signature; an
// unchanged signature is the proof that a speed-up changed nothing. `vorlix bench` prints it;
// tests/ai/bench_signature.txt records it and a test compares.
#include <cstdint>
#include <string>
#include <vector>

#include "ai/rival.h"

namespace vorlix::ia::bench {

struct Posicion {
    std::string nombre;
    MatrizInt tablero;
    std::vector<TipoTurno> tipos;  // five upcoming turn kinds
};

// The suite: a few named boards, then boards from fixed random matches.
std::vector<Posicion> Posiciones();

// Named boards of the suite in board text (board/texto_tablero.h), also used by the
// benchmarks.
extern const char* const kMedioJuego;  // a classic middle game
extern const char* const kPesado;      // the most work found for pull-out turns

struct Firma {
    int posiciones = 0;
    int64_t evaluaciones = 0;
    uint64_t huella = 0;  // hash of every value, in order
    std::string Texto() const;
};

Firma Ejecutar(Rival& rival);
// The suite on the game's own opponent. The log's standard-error echo is off meanwhile.
Firma EjecutarDelJuego();

}  // namespace vorlix::ia::bench
