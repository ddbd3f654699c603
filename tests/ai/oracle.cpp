/*
 * Values the computer's moves by plain minimax over copied boards. ObtMovsPosibles turns a board
 * and a turn kind into candidate moves with finished boards, CalcularHValor descends through them
 * with the turn list advanced by one per ply, and EvaluarEnLaBusqueda supplies and remembers the
 * values of boards. Player 2 is the computer and takes the highest value, player 1 the lowest.
 * Random draws come from the shared vx::Random, so their number and order are part of the result:
 * an extra or missing draw changes each later choice.
 */
#include "ai/oracle.h"

#include <string>

#include "core/log.h"
#include "core/random.h"

namespace oracle {
namespace {

// The game's operations on board matrices that the reference shares: the free row of a column
// and the column drop of a removed cell.
const vorlix::IA4Raya& Juego() {
    static const vorlix::IA4Raya juego;
    return juego;
}

}  // namespace

// Row 0 is the bottom of a column. For the kinds that land in the column, alturaFicha must be its
// free row, as ObtMovsPosibles passes it; the hammer and the pull-out do not read it. The caller's
// board stays untouched because the work is done on a copy.
MatrizInt CalcularMatrizResultante(const MatrizInt& m, int posX, int alturaFicha, TipoTurno k,
                                   int iJugador) {
    MatrizInt copy = m;
    const int x = posX;
    const int h = alturaFicha;
    switch (k) {
        case TipoTurno::normal:
            copy(x, h) = iJugador;
            break;
        case TipoTurno::bomba:
            // The cell under the free row is the top piece of its column, so clearing it leaves no
            // gap and needs no drop. The side cells can have pieces above them, which is why those
            // columns are lowered from row h.
            if (h >= 1) copy(x, h - 1) = 0;
            if (x >= 1) {
                copy(x - 1, h) = 0;
                vorlix::IA4Raya::Bajar1PosColumna(copy, x - 1, h);
            }
            if (x < 6) {
                copy(x + 1, h) = 0;
                vorlix::IA4Raya::Bajar1PosColumna(copy, x + 1, h);
            }
            break;
        case TipoTurno::martillo:
            for (int y = 0; y < 6; ++y) copy(x, y) = 0;
            break;
        case TipoTurno::sacar:
            // The drop starting at row 0 is itself the removal of the bottom piece; no cell is
            // cleared first.
            vorlix::IA4Raya::Bajar1PosColumna(copy, x, 0);
            break;
        case TipoTurno::torcido:
            break;
    }
    return copy;
}

// Candidates come in ascending column order, and on a pull-out turn a column gives its normal drop
// before its pull-out, so seven columns give at most 14 moves. Keep this order: the tie draws and
// the random index depend on it.
std::vector<Movimiento> ObtMovsPosibles(const MatrizInt& m, TipoTurno k, int j) {
    std::vector<Movimiento> out;
    for (int x = 0; x <= 6; ++x) {
        const int h = Juego().BuscarPosLibreColumna(m, x);
        if (h >= 0) {
            Movimiento mov;
            mov.iColumna = x;
            switch (k) {
                case TipoTurno::normal:
                    mov.tipoMov = TipoFicha::Normal;
                    mov.mResultado = CalcularMatrizResultante(m, x, h, TipoTurno::normal, j);
                    break;
                case TipoTurno::bomba:
                    mov.tipoMov = TipoFicha::Bomba;
                    mov.mResultado = CalcularMatrizResultante(m, x, h, TipoTurno::bomba, j);
                    break;
                case TipoTurno::martillo:
                    mov.tipoMov = TipoFicha::Martillo;
                    mov.mResultado = CalcularMatrizResultante(m, x, h, TipoTurno::martillo, j);
                    break;
                case TipoTurno::sacar:
                    mov.tipoMov = TipoFicha::Normal;
                    mov.mResultado = CalcularMatrizResultante(m, x, h, TipoTurno::normal, j);
                    break;
                case TipoTurno::torcido:
                    mov.tipoMov = TipoFicha::Normal;
                    mov.mResultado = CalcularMatrizResultante(m, x, h, TipoTurno::torcido, j);
                    break;
            }
            out.push_back(mov);
        }
        // This stands outside the free-row test because a full column can still lose its bottom
        // piece. The height may then be negative, which the pull-out ignores.
        if (k == TipoTurno::sacar && m(x, 0) == j) {
            Movimiento mov;
            mov.iColumna = x;
            mov.tipoMov = TipoFicha::Sacar;
            mov.mResultado = CalcularMatrizResultante(m, x, h, TipoTurno::sacar, j);
            out.push_back(mov);
        }
    }
    return out;
}

// The list must hold at least one move. Range excludes its upper end, so a tie goes to the later
// move in 49 of 100 draws. Among three equal moves the chances are about 26, 25 and 49 percent. A
// tie between moves that are beaten later still uses up a draw.
Movimiento ObtMaxHMov(const std::vector<Movimiento>& l) {
    Movimiento best = l[0];
    for (size_t i = 1; i < l.size(); ++i) {
        if (l[i].hValor > best.hValor) {
            best = l[i];
        } else if (l[i].hValor == best.hValor) {
            const int s = vx::Random::Range(0, 100);
            if (s >= 51) best = l[i];
        }
    }
    return best;
}

Movimiento ObtMinHMov(const std::vector<Movimiento>& l) {
    Movimiento best = l[0];
    for (size_t i = 1; i < l.size(); ++i)
        if (l[i].hValor < best.hValor) best = l[i];
    return best;
}

// Counts each request, including those answered from the table.
int Referencia::EvaluarEnLaBusqueda(const MatrizInt& m, int t) {
    ++evaluaciones_;
    // The extra last byte holds the row count and keeps shapes apart: 7 by 6 and 6 by 7 boards
    // both have 42 cells, but their keys end in 6 and 7.
    clave_.assign(size_t(m.columnas() * m.filas()) + 1, char(m.filas()));
    for (int x = 0; x < m.columnas(); ++x)
        for (int y = 0; y < m.filas(); ++y) clave_[size_t(x * m.filas() + y)] = char(m(x, y));
    auto it = evaluados_.find(clave_);  // a key is copied only for a board not seen yet
    if (it == evaluados_.end()) {
        if (evaluados_.size() > 200'000) evaluados_.clear();  // a bound on a long run's memory
        it = evaluados_.emplace(clave_, juego_.EvaluarLineaPorLineaAmbos(m)).first;
    }
    return it->second[t == 1 ? 0 : 1];
}

int Referencia::CalcularHValor(Movimiento mov, int p, int turno, std::vector<TipoTurno> l,
                               int numMovs) {
    if (p == 0) return EvaluarEnLaBusqueda(mov.mResultado, turno);
    std::vector<Movimiento> replies = ObtMovsPosibles(mov.mResultado, l[0], turno);
    if (replies.empty()) return 0;
    // All replies are checked for a decisive value before any is searched deeper. The first one in
    // candidate order ends the search of this board with its own value, so nothing below it is
    // visited and no tie is drawn.
    for (const Movimiento& reply : replies) {
        const int a = EvaluarEnLaBusqueda(reply.mResultado, turno);
        if (turno == 1 && double(a) <= -double(vorlix::ia::kValorCuatro) * 0.5) return a;
        if (turno == 2 && double(a) >= double(vorlix::ia::kValorCuatro) * 0.5) return a;
    }
    for (Movimiento& reply : replies)
        reply.hValor = CalcularHValor(reply, p - 1, turno == 1 ? 2 : 1,
                                      juego_.ObtLisTurnosAvanzada(l), numMovs + 1);
    // Only the value is used here, yet ties inside the search still draw random numbers, so
    // replacing this with a plain maximum would shift the later draws.
    if (turno == 2) return ObtMaxHMov(replies).hValor;
    return ObtMinHMov(replies).hValor;
}

std::vector<Movimiento> Referencia::ValorarCandidatos(const MatrizInt& m,
                                                      const std::vector<TipoTurno>& l) {
    std::vector<Movimiento> candidates = ObtMovsPosibles(m, l[0], 2);
    const std::vector<TipoTurno> l1 = juego_.ObtLisTurnosAvanzada(l);
    // With two plies left, this looks at the candidate, player 1's reply and player 2's answer,
    // then evaluates that board with player 1 to move.
    for (Movimiento& c : candidates) c.hValor = CalcularHValor(c, 2, 1, l1, 1);
    return candidates;
}

Referencia::Eleccion Referencia::CalcularMovIa(const MatrizInt& m, const std::vector<TipoTurno>& l,
                                               int nivelIA, std::array<float, 5> aRandomPorNivel) {
    Eleccion e;
    const int r = vx::Random::Range(0, 100);
    // The roll is 0 to 99, so an entry of 25 gives a random move for rolls 0 to 24, and an entry
    // of 0 gives none. The roll is made at each level, even when its entry is 0.
    if (aRandomPorNivel[size_t(nivelIA - 1)] > float(r)) {
        const std::vector<Movimiento> candidates = ObtMovsPosibles(m, l[0], 2);
        e.movimiento = candidates[size_t(vx::Random::Range(0, int(candidates.size())))];
        e.aleatorio = true;
        return e;
    }
    e.candidatos = ValorarCandidatos(m, l);
    std::string line;
    for (size_t i = 0; i < e.candidatos.size(); ++i)
        line += " |" + std::to_string(i) + " ->" + std::to_string(e.candidatos[i].hValor);
    vx::Log::Line(line);
    e.movimiento = ObtMaxHMov(e.candidatos);
    return e;
}

int Referencia::Evaluar(const MatrizInt& m, int t) {
    return juego_.EvaluarLineaPorLinea(m, t);
}

std::vector<Movimiento> Referencia::Candidatos(const MatrizInt& m, TipoTurno k, int j) {
    return ObtMovsPosibles(m, k, j);
}

// The board stands in for the result of an earlier move, so tipos[0] is the kind of turn that
// turno plays now.
int Referencia::Valor(const MatrizInt& m, int p, int turno, const std::vector<TipoTurno>& tipos) {
    Movimiento mov;
    mov.mResultado = m;
    return CalcularHValor(mov, p, turno, tipos, 0);
}

std::vector<Movimiento> Referencia::Valorar(const MatrizInt& m,
                                            const std::vector<TipoTurno>& tipos) {
    return ValorarCandidatos(m, tipos);
}

Movimiento Referencia::Mover(const MatrizInt& m, const std::vector<TipoTurno>& tipos, int nivel) {
    return CalcularMovIa(m, tipos, nivel).movimiento;
}

}  // namespace oracle
