#pragma once
// A slow reference implementation of the computer opponent's search, which the fast search in
// src/ai/ must match value for value. It works on board matrices, copies them freely and
// rebuilds every list: clarity over speed. The evaluation it searches over is the game's own
// line-by-line one (IA4Raya::EvaluarLineaPorLinea and the line operations it is made of), and
// so are the free-row and column-drop operations; what is here is what the game otherwise
// computes on bitboards only: the candidates and their boards, the minimax with its win
// shortcut and tie draws, and the move choice. Nothing here is used by the game.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ai/ia4raya.h"
#include "ai/rival.h"
#include "board/types.h"

namespace oracle {

using vorlix::MatrizInt;
using vorlix::TipoFicha;
using vorlix::TipoTurno;
using Movimiento = vorlix::IA4Raya::Movimiento;

// Candidates and the boards after them.
MatrizInt CalcularMatrizResultante(const MatrizInt& m, int posX, int alturaFicha, TipoTurno k,
                                   int iJugador);
std::vector<Movimiento> ObtMovsPosibles(const MatrizInt& m, TipoTurno k, int iJugTurno);
// Highest value, each tie drawn; lowest value, the first one.
Movimiento ObtMaxHMov(const std::vector<Movimiento>& l);
Movimiento ObtMinHMov(const std::vector<Movimiento>& l);

class Referencia final : public vorlix::ia::Rival {
  public:
    struct Eleccion {
        Movimiento movimiento;
        std::vector<Movimiento> candidatos;  // valued; empty when the move was random
        bool aleatorio = false;
    };

    // The minimax value of the board after mov, with turno to move and p plies to look at.
    int CalcularHValor(Movimiento mov, int p, int turno, std::vector<TipoTurno> l, int numMovs);
    // The computer's candidates, each valued by CalcularHValor.
    std::vector<Movimiento> ValorarCandidatos(const MatrizInt& m, const std::vector<TipoTurno>& l);
    // The computer's move with the given level and random-move table; logs the candidate line.
    Eleccion CalcularMovIa(const MatrizInt& m, const std::vector<TipoTurno>& l, int nivelIA,
                           std::array<float, 5> aRandomPorNivel = {25, 15, 10, 5, 0});

    int Evaluar(const MatrizInt& m, int t) override;
    std::vector<Movimiento> Candidatos(const MatrizInt& m, TipoTurno k, int j) override;
    int Valor(const MatrizInt& m, int p, int turno, const std::vector<TipoTurno>& tipos) override;
    std::vector<Movimiento> Valorar(const MatrizInt& m,
                                    const std::vector<TipoTurno>& tipos) override;
    Movimiento Mover(const MatrizInt& m, const std::vector<TipoTurno>& tipos, int nivel) override;
    int64_t Evaluaciones() const override { return evaluaciones_; }

  private:
    int EvaluarEnLaBusqueda(const MatrizInt& m, int t);

    vorlix::IA4Raya juego_;  // for the game's line-by-line evaluation
    int64_t evaluaciones_ = 0;
    // The evaluation of each board seen, for both players to move: the search meets most of
    // its boards again, with the other turn or in another order of the same moves. Its key is
    // the board's cells, one byte each.
    std::unordered_map<std::string, std::array<int, 2>> evaluados_;
    std::string clave_;  // the key of the board being evaluated
};

}  // namespace oracle
