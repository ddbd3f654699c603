#pragma once
// The computer opponent without the engine: move generation, the board simulations, the
// three-ply search with its random-move difficulty, and the line-based position evaluation.
// Ctrl_IA4Raya (ctrl_ia4raya.h) is this class as a component of the match screen, with the
// stored level.
//
// Boards are board matrices [x, y] (board/types.h): column x from the left, row y from the
// bottom, 0 empty, 1 the human, 2 the computer. The search simulates boards of 7 columns and 6
// rows and runs on ia::Tablero bitboards (tablero.h, evaluacion.h, busqueda.h); the line
// operations below are the slow reference implementation of the evaluation and work on any
// board size.
//
// Values are from the computer's side: positive is good for player 2.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/busqueda.h"
#include "ai/evaluacion.h"
#include "board/lineas.h"
#include "board/types.h"

namespace vorlix {

class IA4Raya {
  public:
    // A candidate move.
    struct Movimiento {
        int iColumna = -1;  // −1: no move (a full board has none)
        TipoFicha tipoMov = TipoFicha::Normal;
        MatrizInt mResultado;  // the board after the move
        int hValor = 0;        // filled in by the search
        int numMovs = 0;       // ply counter, 0 when generated
    };
    using Coordenadas = vorlix::Coordenadas;  // a line: its cells in order (board/lineas.h)

    // Difficulty level 1 … 5; it only sets the chance of a random move (a level outside the
    // range plays with the nearest level's chance).
    int nivelIA = 2;
    // Chance in percent of a random move, index = level − 1.
    std::array<float, 5> aRandomPorNivel = {25, 15, 10, 5, 0};

    // --- Move search ----------------------------------------------------------------------

    // The computer's move on the board for the upcoming turn kinds lTipoTurnoAct (the
    // computer's turn, the human's, the computer's next, …; missing entries count as normal
    // turns). Logs the candidates' values unless the move is a random one. A full board has no
    // move: the result then has iColumna −1 and nothing is drawn.
    Movimiento CalcularMovIa(const MatrizInt& mPosicionesEstado,
                             const std::vector<TipoTurno>& lTipoTurnoAct);
    // The computer's candidates as CalcularMovIa values them, in candidate order (no random
    // move, no log line; the search's tie draws still come from the random source).
    std::vector<Movimiento> ObtMovsValorados(const MatrizInt& mPosicionesEstado,
                                             const std::vector<TipoTurno>& lTipoTurnoAct);

    std::vector<Movimiento> ObtMovsPosibles(const MatrizInt& mPosicionesEstado,
                                            TipoTurno tipoTurnoAct, int iJugTurno) const;
    MatrizInt CalcularMatrizResultante(const MatrizInt& mPosicionesEstado, int posX,
                                       int alturaFicha, TipoTurno tipoTurnoAct,
                                       int iJugadorTurno) const;
    static void Bajar1PosColumna(MatrizInt& mPosicionesPosible, int iColumna, int alturaIni);
    // Minimax value of the board after mov with turno to move, profundidadRestante plies deep.
    // numMovs counts the plies already made and decides nothing.
    int CalcularHValor(Movimiento mov, int profundidadRestante, int turno,
                       const std::vector<TipoTurno>& lTipoTurnoAct, int numMovs);
    // Highest hValor, ties drawn; lowest hValor, first one. An empty list gives no move.
    Movimiento ObtMaxHMov(const std::vector<Movimiento>& lMovsPosibles) const;
    Movimiento ObtMinHMov(const std::vector<Movimiento>& lMovsPosibles) const;
    std::vector<TipoTurno> ObtLisTurnosAvanzada(const std::vector<TipoTurno>& lTipoTurnoAct) const;

    // --- Evaluation -----------------------------------------------------------------------

    // The board's value from its lines. On the standard board without debug it is computed
    // from the bitboards (evaluacion.h); otherwise line by line, and with debug on each line's
    // score goes to the log.
    int HeuristicaParaEstadoJug2(const MatrizInt& mPosicionesEstado, int iTurnoJugador,
                                 bool debug) const;
    // The slow reference implementation of the evaluation: every line built and scored by the
    // operations below, on a board of any size. The bitboard evaluation must give the same value.
    int EvaluarLineaPorLinea(const MatrizInt& m, int iTurnoJugador, bool debug = false) const;
    // EvaluarLineaPorLinea with the first and with the second player to move, from one reading
    // of the board.
    std::array<int, 2> EvaluarLineaPorLineaAmbos(const MatrizInt& m) const;
    int ComprobarVerticalAmenazas(const MatrizInt& m, int iVertical, int iTurnoJugador) const;
    int ComprobarHorizontallAmenazas(const MatrizInt& m, int iHorizontal, int iTurnoJugador) const;
    int ComprobarDiagonalDescendenteAmenazas(const MatrizInt& m, int iDiagonal,
                                             int iTurnoJugador) const;
    int ComprobarDiagonalAscendenteAmenazas(const MatrizInt& m, int iDiagonal,
                                            int iTurnoJugador) const;
    int CalcularHP1ListaCoordeandas(const MatrizInt& m, const Coordenadas& lCoordenadas,
                                    int iTurnoJugador) const;
    int HayJugadorCon4Seguidas(const MatrizInt& m, const Coordenadas& lCoordenadas) const;
    int CuantasFichasCompletanParaJugador1(const MatrizInt& m, const Coordenadas& lCoordenadas,
                                           int iJugador) const;
    int CuantasFichasCompletanParaJugador2(const MatrizInt& m, const Coordenadas& lCoordenadas,
                                           int iJugador, bool tieneQueSerAlcanzable) const;
    int BuscarPosLibreColumna(const MatrizInt& m, int iColumna) const;

    // The lines of a board, as the board itself builds them (board/lineas.h).
    static Coordenadas LineaVertical(const MatrizInt& m, int iVertical);
    static Coordenadas LineaHorizontal(const MatrizInt& m, int iHorizontal);
    static Coordenadas LineaDiagonalDescendente(const MatrizInt& m, int iDiagonal);
    static Coordenadas LineaDiagonalAscendente(const MatrizInt& m, int iDiagonal);

    // --- Level ----------------------------------------------------------------------------

    // A stored level brought into 1 … 5 (a damaged or edited store may hold anything).
    static int NivelValido(int nivel);
    // The level that CambiarNivel(cambio) stores for the next match.
    int NivelTrasCambio(int cambio) const;

    // --- Debug aids (nothing in the game calls them) --------------------------------------

    void ImprimirEstado(const MatrizInt& mEstado) const;
    // A matrix written [row, column] with the top row first, as a board matrix [x, y].
    MatrizInt TransposarMatriz(const MatrizInt& mOriginal) const;
    void PruebasHeuristicas() const;

    // Positions evaluated by this opponent's searches so far.
    int64_t Evaluaciones() const { return busqueda_.evaluaciones(); }

  protected:
    static constexpr int vH4EnRaya = ia::kValorCuatro;
    static constexpr int vHfalta1 = ia::kPesoFalta1;
    static constexpr int vHfalta2 = ia::kPesoFalta2;
    static constexpr int nivelMax = 5;
    static constexpr int nivelMin = 1;

  private:
    static constexpr int kPlies = 3;  // the computer's move, the human's reply, its next move
    // The candidates of the computer's turn and their values; tipos holds kPlies kinds.
    void ValorarCandidatos(const TipoTurno* tipos, const ia::ListaCandidatos& candidatos,
                           int* valores);
    static std::array<TipoTurno, kPlies> Tipos(const std::vector<TipoTurno>& l);
    static Movimiento AMovimiento(const ia::Candidato& m, int hValor);

    ia::Busqueda busqueda_;
};

}  // namespace vorlix
