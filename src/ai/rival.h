#pragma once
// An opponent under test: the questions that the benchmark suite (bench.h) and the tests ask
// of the computer opponent. RivalDelJuego answers them with the game's own IA4Raya; the tests
// also answer them with the slow reference implementation, and the two must agree exactly.
// Boards and values are those of ia4raya.h.
#include <cstdint>
#include <vector>

#include "ai/ia4raya.h"

namespace vorlix::ia {

class Rival {
  public:
    using Movimiento = IA4Raya::Movimiento;
    virtual ~Rival() = default;

    // The evaluation of the whole board with player t to move.
    virtual int Evaluar(const MatrizInt& m, int t) = 0;
    // Player j's candidates for a turn of kind k, in candidate order, not valued.
    virtual std::vector<Movimiento> Candidatos(const MatrizInt& m, TipoTurno k, int j) = 0;
    // The minimax value of board m with player turno to move, p plies deep (tipos: one turn
    // kind per ply).
    virtual int Valor(const MatrizInt& m, int p, int turno,
                      const std::vector<TipoTurno>& tipos) = 0;
    // The computer's candidates with the values its move choice gives them.
    virtual std::vector<Movimiento> Valorar(const MatrizInt& m,
                                            const std::vector<TipoTurno>& tipos) = 0;
    // The computer's move at level nivel; logs the candidates' values unless it plays at random.
    virtual Movimiento Mover(const MatrizInt& m, const std::vector<TipoTurno>& tipos,
                             int nivel) = 0;
    // Positions evaluated by the searches so far.
    virtual int64_t Evaluaciones() const = 0;
};

// The game's own opponent.
class RivalDelJuego final : public Rival {
  public:
    int Evaluar(const MatrizInt& m, int t) override;
    std::vector<Movimiento> Candidatos(const MatrizInt& m, TipoTurno k, int j) override;
    int Valor(const MatrizInt& m, int p, int turno, const std::vector<TipoTurno>& tipos) override;
    std::vector<Movimiento> Valorar(const MatrizInt& m,
                                    const std::vector<TipoTurno>& tipos) override;
    Movimiento Mover(const MatrizInt& m, const std::vector<TipoTurno>& tipos, int nivel) override;
    int64_t Evaluaciones() const override { return ia_.Evaluaciones(); }

  private:
    IA4Raya ia_;
};

}  // namespace vorlix::ia
