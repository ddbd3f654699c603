#pragma once
// A literal, slow transcription of the computer opponent's evaluation and search, kept as the
// reference that the fast code in src/ai/ must match value for value. It builds every line as
// a list of cells and copies boards freely; clarity over speed. Nothing here is used by the game.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "board/types.h"

namespace oracle {

using vorlix::MatrizInt;
using vorlix::TipoFicha;
using vorlix::TipoTurno;
using Coords = std::vector<std::pair<int, int>>;

constexpr int vH4EnRaya = 1000000;
constexpr int vHfalta1 = 5000;
constexpr int vHfalta2 = 500;

struct Movimiento {
    int iColumna = -1;
    TipoFicha tipoMov = TipoFicha::Normal;
    MatrizInt mResultado;
    int hValor = 0;
    int numMovs = 0;
};

// Evaluation.
int BuscarPosLibreColumna(const MatrizInt& m, int iColumna);
int HayJugadorCon4Seguidas(const MatrizInt& m, const Coords& linea);
int CuantasFichasCompletanParaJugador1(const MatrizInt& m, const Coords& linea, int iJugador);
int CuantasFichasCompletanParaJugador2(const MatrizInt& m, const Coords& linea, int iJugador,
                                       bool tieneQueSerAlcanzable);
int CalcularHP1ListaCoordeandas(const MatrizInt& m, const Coords& linea, int t);
Coords LineaVertical(const MatrizInt& m, int i);
Coords LineaHorizontal(const MatrizInt& m, int i);
Coords LineaDiagonalDescendente(const MatrizInt& m, int i);
Coords LineaDiagonalAscendente(const MatrizInt& m, int i);
int HeuristicaParaEstadoJug2(const MatrizInt& m, int t);

// Search.
void Bajar1PosColumna(MatrizInt& m, int iColumna, int alturaIni);
MatrizInt CalcularMatrizResultante(const MatrizInt& m, int posX, int alturaFicha, TipoTurno k,
                                   int iJugador);
std::vector<Movimiento> ObtMovsPosibles(const MatrizInt& m, TipoTurno k, int iJugTurno);
std::vector<TipoTurno> ObtLisTurnosAvanzada(const std::vector<TipoTurno>& l);
Movimiento ObtMaxHMov(const std::vector<Movimiento>& l);
Movimiento ObtMinHMov(const std::vector<Movimiento>& l);
int CalcularHValor(Movimiento mov, int p, int turno, std::vector<TipoTurno> l, int numMovs);

struct Eleccion {
    Movimiento movimiento;
    std::vector<Movimiento> candidatos;  // valued; empty when the move was random
    bool aleatorio = false;
};
// The computer's move with the given level and random-move table; logs the candidate line.
Eleccion CalcularMovIa(const MatrizInt& m, const std::vector<TipoTurno>& l, int nivelIA,
                       std::array<float, 5> aRandomPorNivel = {25, 15, 10, 5, 0});

// Number of evaluations made by CalcularHValor since the last reset.
long long& Evaluaciones();

}  // namespace oracle
