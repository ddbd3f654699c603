#include "ai/oracle.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/random.h"

namespace oracle {

long long& Evaluaciones() {
    static long long n = 0;
    return n;
}

int BuscarPosLibreColumna(const MatrizInt& m, int iColumna) {
    for (int y = 0; y < m.filas(); ++y)
        if (m(iColumna, y) == 0) return y;
    return -1;
}

int HayJugadorCon4Seguidas(const MatrizInt& m, const Coords& linea) {
    int owner = 0;
    int length = 0;
    for (const auto& [x, y] : linea) {
        const int v = m(x, y);
        if (owner != 0 && v == owner) {
            ++length;
            if (length == 4) return owner == 2 ? 2 : 1;
        } else if (v != 0) {
            owner = v;
            length = 1;
        } else {
            length = 0;
        }
    }
    return -1;
}

static bool Alcanzable(const MatrizInt& m, int x, int y) {
    return m(x, y) == 0 && BuscarPosLibreColumna(m, x) == y;
}

int CuantasFichasCompletanParaJugador1(const MatrizInt& m, const Coords& linea, int iJugador) {
    int count = 0;
    MatrizInt copy;  // the board with one piece of the player put into the cell
    for (const auto& [x, y] : linea) {
        if (!Alcanzable(m, x, y)) continue;
        if (copy.columnas() == 0) copy = m;
        copy(x, y) = iJugador;
        if (HayJugadorCon4Seguidas(copy, linea) == iJugador) ++count;
        copy(x, y) = 0;
    }
    return count;
}

int CuantasFichasCompletanParaJugador2(const MatrizInt& m, const Coords& linea, int iJugador,
                                       bool tieneQueSerAlcanzable) {
    int run = 0;
    bool gap = false;
    int count = 0;
    for (const auto& [x, y] : linea) {
        const int v = m(x, y);
        const bool continues =
            v == iJugador || (v == 0 && !gap && (!tieneQueSerAlcanzable || Alcanzable(m, x, y)));
        if (continues) {
            ++run;
            if (run > 2) ++count;
            if (v == 0) gap = true;
        } else {
            run = 0;
            gap = false;
        }
    }
    return count;
}

int CalcularHP1ListaCoordeandas(const MatrizInt& m, const Coords& linea, int t) {
    if (linea.size() < 4) return 0;
    const int w = HayJugadorCon4Seguidas(m, linea);
    if (w == 1) return -vH4EnRaya;
    if (w == 2) return vH4EnRaya;
    int presence = 0;
    for (const auto& [x, y] : linea) {
        const int v = m(x, y);
        const int weight = y == 0 ? 2 : 1;
        if (v == 1) presence -= weight;
        if (v == 2) presence += weight;
    }
    const int c1 = CuantasFichasCompletanParaJugador1(m, linea, 1);
    const int c2 = CuantasFichasCompletanParaJugador1(m, linea, 2);
    const int d1 = CuantasFichasCompletanParaJugador2(m, linea, 1, true);
    const int d2 = CuantasFichasCompletanParaJugador2(m, linea, 2, true);
    const int k1 = t == 1 ? 3 : 1;
    const int k2 = t == 1 ? 1 : 3;
    return presence + k2 * (vHfalta1 * c2 + vHfalta2 * d2) - k1 * (vHfalta1 * c1 + vHfalta2 * d1);
}

Coords LineaVertical(const MatrizInt& m, int i) {
    Coords l;
    l.reserve(size_t(std::max(m.columnas(), m.filas())));
    for (int y = 0; y < m.filas(); ++y) l.push_back({i, y});
    return l;
}

Coords LineaHorizontal(const MatrizInt& m, int i) {
    Coords l;
    l.reserve(size_t(std::max(m.columnas(), m.filas())));
    for (int x = 0; x < m.columnas(); ++x) l.push_back({x, i});
    return l;
}

Coords LineaDiagonalDescendente(const MatrizInt& m, int i) {
    Coords l;
    l.reserve(size_t(std::max(m.columnas(), m.filas())));
    int x = std::max(i - m.filas() + 1, 0);
    int y = std::min(i, m.filas() - 1);
    for (; x < m.columnas() && y >= 0; ++x, --y) l.push_back({x, y});
    return l;
}

Coords LineaDiagonalAscendente(const MatrizInt& m, int i) {
    Coords l;
    l.reserve(size_t(std::max(m.columnas(), m.filas())));
    int x = std::max(i - m.filas() + 1, 0);
    int y = std::max(m.filas() - 1 - i, 0);
    for (; x < m.columnas() && y < m.filas(); ++x, ++y) l.push_back({x, y});
    return l;
}

int HeuristicaParaEstadoJug2(const MatrizInt& m, int t) {
    int total = 0;
    for (int x = 0; x < m.columnas(); ++x)
        total += CalcularHP1ListaCoordeandas(m, LineaVertical(m, x), t);
    for (int y = 0; y < m.filas(); ++y)
        total += CalcularHP1ListaCoordeandas(m, LineaHorizontal(m, y), t);
    for (int d = 0; d <= m.columnas() + m.filas() - 2; ++d) {
        total += CalcularHP1ListaCoordeandas(m, LineaDiagonalDescendente(m, d), t);
        total += CalcularHP1ListaCoordeandas(m, LineaDiagonalAscendente(m, d), t);
    }
    return total;
}

void Bajar1PosColumna(MatrizInt& m, int iColumna, int alturaIni) {
    const int rows = 6;
    for (int i = alturaIni; i <= rows - 2; ++i) m(iColumna, i) = m(iColumna, i + 1);
    m(iColumna, rows - 1) = 0;
}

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
            if (h >= 1) copy(x, h - 1) = 0;
            if (x >= 1) {
                copy(x - 1, h) = 0;
                Bajar1PosColumna(copy, x - 1, h);
            }
            if (x < 6) {
                copy(x + 1, h) = 0;
                Bajar1PosColumna(copy, x + 1, h);
            }
            break;
        case TipoTurno::martillo:
            for (int y = 0; y < 6; ++y) copy(x, y) = 0;
            break;
        case TipoTurno::sacar:
            Bajar1PosColumna(copy, x, 0);
            break;
        case TipoTurno::torcido:
            break;
    }
    return copy;
}

std::vector<Movimiento> ObtMovsPosibles(const MatrizInt& m, TipoTurno k, int j) {
    std::vector<Movimiento> out;
    for (int x = 0; x <= 6; ++x) {
        const int h = BuscarPosLibreColumna(m, x);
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

std::vector<TipoTurno> ObtLisTurnosAvanzada(const std::vector<TipoTurno>& l) {
    return std::vector<TipoTurno>(l.begin() + 1, l.end());
}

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

static int Evaluar(const MatrizInt& m, int t) {
    ++Evaluaciones();
    return HeuristicaParaEstadoJug2(m, t);
}

int CalcularHValor(Movimiento mov, int p, int turno, std::vector<TipoTurno> l, int numMovs) {
    if (p == 0) return Evaluar(mov.mResultado, turno);
    std::vector<Movimiento> replies = ObtMovsPosibles(mov.mResultado, l[0], turno);
    if (replies.empty()) return 0;
    for (const Movimiento& reply : replies) {
        const int a = Evaluar(reply.mResultado, turno);
        if (turno == 1 && double(a) <= -double(vH4EnRaya) * 0.5) return a;
        if (turno == 2 && double(a) >= double(vH4EnRaya) * 0.5) return a;
    }
    for (Movimiento& reply : replies)
        reply.hValor =
            CalcularHValor(reply, p - 1, turno == 1 ? 2 : 1, ObtLisTurnosAvanzada(l), numMovs + 1);
    if (turno == 2) return ObtMaxHMov(replies).hValor;
    return ObtMinHMov(replies).hValor;
}

Eleccion CalcularMovIa(const MatrizInt& m, const std::vector<TipoTurno>& l, int nivelIA,
                       std::array<float, 5> aRandomPorNivel) {
    Eleccion e;
    std::vector<Movimiento> candidates = ObtMovsPosibles(m, l[0], 2);
    const int r = vx::Random::Range(0, 100);
    if (aRandomPorNivel[size_t(nivelIA - 1)] > float(r)) {
        e.movimiento = candidates[size_t(vx::Random::Range(0, int(candidates.size())))];
        e.aleatorio = true;
        return e;
    }
    const std::vector<TipoTurno> l1 = ObtLisTurnosAvanzada(l);
    for (Movimiento& c : candidates) c.hValor = CalcularHValor(c, 2, 1, l1, 1);
    std::string line;
    for (size_t i = 0; i < candidates.size(); ++i)
        line += " |" + std::to_string(i) + " ->" + std::to_string(candidates[i].hValor);
    vx::Log::Line(line);
    e.candidatos = candidates;
    e.movimiento = ObtMaxHMov(candidates);
    return e;
}

}  // namespace oracle
