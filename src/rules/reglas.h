#pragma once
// The rules of a match without the screen: a board state, the crazy rules' turn queue and what
// one action does to the board. No engine, no timing, no pieces: the match controller animates
// what these functions decide, the simulator and the tests compare the board with them.
//
// The board is 7 columns × 6 rows addressed [x, y]; a cell holds 0 (empty), 1 or 2 (a player).
// Every column is an unbroken run of pieces from row 0 up.
//
//      y=5  . . . . . . .        cell [x, y] is celdas[x * kFilas + y]:
//      y=4  . . . . . . .
//      y=3  . . . . . . .          x=0: 0 … 5,  x=1: 6 … 11,  …  x=6: 36 … 41
//      y=2  . . . 2 . . .
//      y=1  . . 1 2 . . .        a drop into column 3 here lands on [3, 3]
//      y=0  . 1 2 1 . . .
//           0 1 2 3 4 5 6  = x
//
// Actions: a drop of a normal piece (it stays), a bomb (the piece below it and its left and
// right neighbours go; the pieces above a side neighbour fall one row), a hammer (every piece of
// its column goes, top down) and a pull-out (the mover's bottom piece of a column goes and the
// column falls one row). Special pieces never stay on the board.
#include <array>
#include <cstddef>
#include <functional>
#include <vector>

namespace vorlix::reglas {

inline constexpr int kColumnas = 7;
inline constexpr int kFilas = 6;

// Results of the line check, as the board's own check gives them: -1 play goes on, 1 or 2 that
// player has four in a line, 3 a draw (both players have a line, or the board is full).
inline constexpr int kSigueJugando = -1;
inline constexpr int kEmpate = 3;

// The kind of an action. The board names it `TipoFicha` (board/types.h).
enum class Jugada { Normal = 0, Bomba = 1, Martillo = 2, Sacar = 3 };
// The kind of a turn of the queue. The board names it `TipoTurno` (board/types.h).
enum class Turno { normal = 0, bomba = 1, martillo = 2, sacar = 3, torcido = 4 };

struct Estado {
    std::array<int, kColumnas * kFilas> celdas{};

    static constexpr bool Dentro(int x, int y) {
        return x >= 0 && x < kColumnas && y >= 0 && y < kFilas;
    }
    int& operator()(int x, int y) { return celdas[size_t(x * kFilas + y)]; }
    int operator()(int x, int y) const { return celdas[size_t(x * kFilas + y)]; }
    // The lowest empty row of the column, -1 when it is full.
    int FilaLibre(int x) const;
    bool operator==(const Estado&) const = default;
};

struct Accion {
    Jugada tipo = Jugada::Normal;
    int columna = 0;
    int jugador = 1;
};

// What happened on the board, in the order the screen shows it.
enum class Suceso {
    Cae,        // a piece of the action lands on [x, y] (a special piece does not stay there)
    Destruida,  // the bomb takes the piece of [x, y]
    Rota,       // the hammer smashes the piece of [x, y]
    Sacada,     // the pull-out takes the piece of [x, 0]
    Baja,       // every piece of column x above row y falls one row
};

struct Evento {
    Suceso suceso;
    int x;
    int y;
    bool operator==(const Evento&) const = default;
};

struct Resultado {
    // False when the action cannot be played (a drop into a full column, a pull-out of a cell
    // that is not the mover's); the state is then the one given and there are no events.
    bool valida = false;
    Estado estado;
    std::vector<Evento> eventos;
};

// The board after the action, and what happened on the way.
Resultado Aplicar(const Estado& estado, const Accion& accion);

// The line check of the whole board (see kSigueJugando, kEmpate).
int Comprobar4Raya(const Estado& estado);

// A source of random integers uniform in [min, max), max excluded.
using Rango = std::function<int(int, int)>;

// The kind of the card created `indice`-th in a match (0 the first). The first five cards and
// every card of the classic rules are normal and draw nothing; the crazy rules draw one number
// of [0, 100) per later card: normal 61 %, sacar 20 %, bomba 15 %, martillo 4 %.
Turno SortearTurno(int indice, bool loco, const Rango& rango);

// The queue of coming turns: card 0 is the current turn, the cards alternate between the
// players from the first, and there are always ten; advancing drops the current card and draws
// a new last one.
class ColaTurnos {
  public:
    static constexpr int kCartas = 10;
    struct Carta {
        int jugador;
        Turno tipo;
        bool operator==(const Carta&) const = default;
    };

    ColaTurnos(int primerJugador, bool loco, Rango rango);
    const Carta& Actual() const { return cartas_.front(); }
    const std::vector<Carta>& Cartas() const { return cartas_; }
    void Avanzar();

  private:
    void Crear();

    bool loco_;
    Rango rango_;
    int creadas_ = 0;
    int siguiente_;
    std::vector<Carta> cartas_;
};

}  // namespace vorlix::reglas
