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

#include "ai/ia4raya.h"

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

// What the suite asks of an opponent: the game's IA4Raya, or a reference in the tests.
class Rival {
  public:
    virtual ~Rival() = default;
    virtual int Evaluar(const MatrizInt& m, int t) = 0;
    // The candidates with their values, as the computer's move choice values them.
    virtual std::vector<IA4Raya::Movimiento> Valorar(const MatrizInt& m,
                                                     const std::vector<TipoTurno>& tipos) = 0;
    virtual IA4Raya::Movimiento Mover(const MatrizInt& m, const std::vector<TipoTurno>& tipos,
                                      int nivel) = 0;
    // Positions evaluated by the searches so far.
    virtual int64_t Evaluaciones() const = 0;
};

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
