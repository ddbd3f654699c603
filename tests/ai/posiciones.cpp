/*
 * Builds test positions by playing random matches with the reference's own move generator and
 * keeping some of the boards met on the way. Each choice comes from one local generator, so a seed
 * gives the same list again. Estado judges the board after each move and ends the match at a four
 * or a full board, before that board could be kept.
 */
#include "ai/posiciones.h"

#include <utility>

#include "ai/oracle.h"
#include "board/lineas.h"
#include "core/random.h"

namespace pruebas_ia {

using vorlix::MatrizInt;
using vorlix::TipoTurno;

// The fours are looked for before the free cells, so a full board with one winner gives that
// player and not 3.
int Estado(const MatrizInt& m) {
    bool p1 = false, p2 = false;
    vorlix::lineas::ParaCadaLinea(m.columnas(), m.filas(), [&](vorlix::lineas::Direccion d, int i) {
        vorlix::lineas::BuscarCuatros(
            vorlix::lineas::DeDireccion(d, m.columnas(), m.filas(), i),
            [&](vorlix::Casilla c) { return m(c.x, c.y); },
            [&](size_t, int dueno) {
                (dueno == 1 ? p1 : p2) = true;
                return true;
            });
    });
    if (p1 && p2) return 3;
    if (p1) return 1;
    if (p2) return 2;
    for (int x = 0; x < m.columnas(); ++x)
        for (int y = 0; y < m.filas(); ++y)
            if (m(x, y) == 0) return -1;
    return 3;
}

std::vector<Posicion> GenerarPosiciones(int cuantas, uint64_t semilla) {
    vx::Rng rng(semilla);
    std::vector<Posicion> out;
    while (int(out.size()) < cuantas) {
        MatrizInt m(7, 6);
        const bool loco = rng.Range(0, 4) != 0;  // mostly crazy matches, some classic ones
        const int primero = rng.Range(1, 3);     // either player may open
        for (int turno = 0; int(out.size()) < cuantas; ++turno) {
            // The players alternate from the opener: with primero 2, turns 0, 1 and 2 belong to
            // players 2, 1 and 2.
            const int jugador = (primero + turno - 1) % 2 + 1;
            // The queue draws the four real kinds; the first five turns are normal.
            const TipoTurno k = loco && turno >= 5 ? TipoTurno(rng.Range(0, 4)) : TipoTurno::normal;
            const auto movs = oracle::ObtMovsPosibles(m, k, jugador);
            if (movs.empty()) break;
            m = movs[size_t(rng.Range(0, int(movs.size())))].mResultado;
            if (Estado(m) != -1) break;
            // Keep about half of the boards on which the computer is to move.
            if (jugador != 1 || rng.Range(0, 2) != 0) continue;
            Posicion p;
            p.tablero = m;
            // One slot in three may hold any of the five kinds, even in a classic match; the
            // others follow the kind of match.
            for (int i = 0; i < 5; ++i)
                p.tipos.push_back(rng.Range(0, 3) == 0 ? TipoTurno(rng.Range(0, 5))
                                  : loco               ? TipoTurno(rng.Range(0, 4))
                                                       : TipoTurno::normal);
            // Three in four positions get level 5, the rest 1 to 4, since Range leaves out its
            // upper end.
            p.nivel = rng.Range(0, 4) == 0 ? rng.Range(1, 5) : 5;
            p.semilla = rng.Next();
            out.push_back(std::move(p));
        }
    }
    return out;
}

}  // namespace pruebas_ia
