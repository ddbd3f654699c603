/*
 * Plays one action on a copy of the board, checks a board for four in a line and deals the queue
 * of coming turns. Aplicar notes an event beside the changes it makes, in the order they are to be
 * shown, but does not look for a winner: Comprobar4Raya does that on the state it returns. The
 * only randomness is the Rango given to the queue.
 */
#include "rules/reglas.h"

#include <utility>

namespace vorlix::reglas {
namespace {

// Empties [x, y] and lets the pieces above it fall one row.
void QuitarYBajar(Estado& e, int x, int y) {
    for (int a = y; a + 1 < kFilas; ++a) e(x, a) = e(x, a + 1);
    e(x, kFilas - 1) = 0;
}

bool HayCuatro(const Estado& e, int jugador) {
    // Half of the eight directions is enough, since every cell is tried as a start: a line is
    // found from one of its ends. {1, -1} finds the falling diagonal, such as [0, 3] to [3, 0].
    static constexpr int kDirecciones[4][2] = {{0, 1}, {1, 0}, {1, 1}, {1, -1}};
    for (int x = 0; x < kColumnas; ++x)
        for (int y = 0; y < kFilas; ++y) {
            if (e(x, y) != jugador) continue;
            for (const auto& d : kDirecciones) {
                int n = 1;
                while (n < 4 && Estado::Dentro(x + d[0] * n, y + d[1] * n) &&
                       e(x + d[0] * n, y + d[1] * n) == jugador)
                    ++n;
                if (n == 4) return true;
            }
        }
    return false;
}

}  // namespace

int Estado::FilaLibre(int x) const {
    for (int y = 0; y < kFilas; ++y)
        if ((*this)(x, y) == 0) return y;
    return -1;
}

Resultado Aplicar(const Estado& estado, const Accion& accion) {
    Resultado r;
    r.estado = estado;
    const int x = accion.columna;
    if (x < 0 || x >= kColumnas || (accion.jugador != 1 && accion.jugador != 2)) return r;
    Estado& e = r.estado;
    auto suceso = [&r](Suceso s, int cx, int cy) { r.eventos.push_back({s, cx, cy}); };

    if (accion.tipo == Jugada::Sacar) {
        // An empty column holds 0 here, so it is refused just as the other player's piece is.
        if (e(x, 0) != accion.jugador) return r;
        suceso(Suceso::Sacada, x, 0);
        e(x, 0) = 0;
        suceso(Suceso::Baja, x, 0);
        QuitarYBajar(e, x, 0);
        r.valida = true;
        return r;
    }

    const int y = e.FilaLibre(x);
    if (y < 0) return r;
    r.valida = true;
    suceso(Suceso::Cae, x, y);
    switch (accion.tipo) {
        case Jugada::Normal:
            e(x, y) = accion.jugador;
            break;
        case Jugada::Bomba:
            // Nothing lies above the bomb, so its own column does not fall.
            if (y >= 1 && e(x, y - 1) != 0) {
                suceso(Suceso::Destruida, x, y - 1);
                e(x, y - 1) = 0;
            }
            for (int lado : {x - 1, x + 1}) {
                if (lado < 0 || lado >= kColumnas || e(lado, y) == 0) continue;
                suceso(Suceso::Destruida, lado, y);
                e(lado, y) = 0;
                suceso(Suceso::Baja, lado, y);
                QuitarYBajar(e, lado, y);
            }
            break;
        case Jugada::Martillo:
            // Landing on row 3 smashes rows 2, 1 and 0. In an empty column nothing breaks, yet the
            // action stays valid.
            for (int a = y - 1; a >= 0; --a) {
                suceso(Suceso::Rota, x, a);
                e(x, a) = 0;
            }
            break;
        case Jugada::Sacar:
            break;
    }
    return r;
}

int Comprobar4Raya(const Estado& estado) {
    // Both players are checked before deciding, because one bomb or pull-out can complete a line
    // for each.
    const bool uno = HayCuatro(estado, 1);
    const bool dos = HayCuatro(estado, 2);
    if (uno && dos) return kEmpate;
    if (uno) return 1;
    if (dos) return 2;
    for (int v : estado.celdas)
        if (v == 0) return kSigueJugando;
    return kEmpate;
}

Turno SortearTurno(int indice, bool loco, const Rango& rango) {
    if (indice <= 4 || !loco) return Turno::normal;
    // The bounds are inclusive and tested in rising order: 0 to 60 are 61 of the 100 values, and
    // 85 passes the first two tests to give bomba.
    const int r = rango(0, 100);
    if (r <= 60) return Turno::normal;  // 61 %
    if (r <= 80) return Turno::sacar;   // 20 %
    if (r <= 95) return Turno::bomba;   // 15 %
    return Turno::martillo;             //  4 %
}

ColaTurnos::ColaTurnos(int primerJugador, bool loco, Rango rango)
    : loco_(loco), rango_(std::move(rango)), siguiente_(primerJugador) {
    for (int i = 0; i < kCartas; ++i) Crear();
}

void ColaTurnos::Crear() {
    // creadas_ counts every card since the match began, so the first Avanzar creates card 10.
    cartas_.push_back({siguiente_, SortearTurno(creadas_++, loco_, rango_)});
    siguiente_ = siguiente_ == 1 ? 2 : 1;
}

void ColaTurnos::Avanzar() {
    // The new card is drawn before the current one leaves, as the row on screen does it.
    Crear();
    cartas_.erase(cartas_.begin());
}

}  // namespace vorlix::reglas
