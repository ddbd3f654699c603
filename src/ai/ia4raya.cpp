#include "ai/ia4raya.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "core/log.h"
#include "core/random.h"

namespace vorlix {

namespace {

// The player of the first four in a row on the line (1 or 2), or -1; `celda` reads a cell.
template <class Celda>
int DuenoDeCuatro(const Coordenadas& linea, Celda celda) {
    const int dueno = lineas::BuscarCuatros(linea, celda, [](size_t, int) { return false; });
    if (dueno == -1) return -1;
    return dueno == 2 ? 2 : 1;
}

// Every line of a board of the given size in the board's order, with its direction and index.
// The line-by-line evaluation reads them on every call and every board of a run has one
// size, so they are built once for the last size asked.
struct LineaDeTablero {
    lineas::Direccion direccion;
    int indice;
    Coordenadas casillas;
};
const std::vector<LineaDeTablero>& LineasDe(int columnas, int filas) {
    thread_local int c = -1, f = -1;
    thread_local std::vector<LineaDeTablero> todas;
    if (c != columnas || f != filas) {
        todas.clear();
        lineas::ParaCadaLinea(columnas, filas, [&](lineas::Direccion d, int i) {
            todas.push_back({d, i, lineas::DeDireccion(d, columnas, filas, i)});
        });
        c = columnas;
        f = filas;
    }
    return todas;
}

}  // namespace

// --- Move search ----------------------------------------------------------------------------

std::array<TipoTurno, IA4Raya::kPlies> IA4Raya::Tipos(const std::vector<TipoTurno>& l) {
    std::array<TipoTurno, kPlies> tipos;
    tipos.fill(TipoTurno::normal);
    std::copy_n(l.begin(), std::min(l.size(), tipos.size()), tipos.begin());
    return tipos;
}

IA4Raya::Movimiento IA4Raya::AMovimiento(const ia::Candidato& m, int hValor) {
    Movimiento mov;
    mov.iColumna = m.iColumna;
    mov.tipoMov = m.tipoMov;
    mov.mResultado = m.resultado.AMatriz();
    mov.hValor = hValor;
    return mov;
}

void IA4Raya::ValorarCandidatos(const TipoTurno* tipos, const ia::ListaCandidatos& candidatos,
                                int* valores) {
    // The human's reply comes next, then the computer's own next move.
    for (int i = 0; i < candidatos.n; ++i)
        valores[i] =
            busqueda_.Valor(candidatos.movs[size_t(i)].resultado, kPlies - 1, 1, tipos + 1);
}

IA4Raya::Movimiento IA4Raya::CalcularMovIa(const MatrizInt& mPosicionesEstado,
                                           const std::vector<TipoTurno>& lTipoTurnoAct) {
    const ia::Tablero b = ia::Tablero::DesdeMatriz(mPosicionesEstado);
    const auto tipos = Tipos(lTipoTurnoAct);
    ia::ListaCandidatos candidatos;
    ia::GenerarCandidatos(b, tipos[0], 2, candidatos);
    if (candidatos.n == 0) {
        Movimiento ninguno;
        ninguno.mResultado = mPosicionesEstado;
        return ninguno;
    }

    const int r = vx::Random::Range(0, 100);
    if (aRandomPorNivel[size_t(NivelValido(nivelIA) - 1)] > float(r))
        return AMovimiento(candidatos.movs[size_t(vx::Random::Range(0, candidatos.n))], 0);

    int valores[ia::ListaCandidatos::kMax];
    ValorarCandidatos(tipos.data(), candidatos, valores);

    std::string linea;
    linea.reserve(size_t(candidatos.n) * 16);
    for (int i = 0; i < candidatos.n; ++i) {
        linea += " |";
        linea += std::to_string(i);
        linea += " ->";
        linea += std::to_string(valores[i]);
    }
    vx::Log::Line(linea);

    const int mejor = ia::IndiceMaximo(candidatos.n, [&](int i) { return valores[i]; });
    return AMovimiento(candidatos.movs[size_t(mejor)], valores[mejor]);
}

std::vector<IA4Raya::Movimiento> IA4Raya::ObtMovsValorados(
    const MatrizInt& mPosicionesEstado, const std::vector<TipoTurno>& lTipoTurnoAct) {
    const ia::Tablero b = ia::Tablero::DesdeMatriz(mPosicionesEstado);
    const auto tipos = Tipos(lTipoTurnoAct);
    ia::ListaCandidatos candidatos;
    ia::GenerarCandidatos(b, tipos[0], 2, candidatos);
    int valores[ia::ListaCandidatos::kMax];
    ValorarCandidatos(tipos.data(), candidatos, valores);
    std::vector<Movimiento> out;
    for (int i = 0; i < candidatos.n; ++i)
        out.push_back(AMovimiento(candidatos.movs[size_t(i)], valores[i]));
    return out;
}

std::vector<IA4Raya::Movimiento> IA4Raya::ObtMovsPosibles(const MatrizInt& mPosicionesEstado,
                                                          TipoTurno tipoTurnoAct,
                                                          int iJugTurno) const {
    ia::ListaCandidatos movs;
    ia::GenerarCandidatos(ia::Tablero::DesdeMatriz(mPosicionesEstado), tipoTurnoAct, iJugTurno,
                          movs);
    std::vector<Movimiento> out;
    for (int i = 0; i < movs.n; ++i) out.push_back(AMovimiento(movs.movs[size_t(i)], 0));
    return out;
}

MatrizInt IA4Raya::CalcularMatrizResultante(const MatrizInt& mPosicionesEstado, int posX,
                                            int alturaFicha, TipoTurno tipoTurnoAct,
                                            int iJugadorTurno) const {
    assert(posX >= 0 && posX < ia::Tablero::kColumnas);
    assert(tipoTurnoAct == TipoTurno::sacar || tipoTurnoAct == TipoTurno::torcido ||
           (alturaFicha >= 0 && alturaFicha < ia::Tablero::kFilas));
    ia::Tablero t = ia::Tablero::DesdeMatriz(mPosicionesEstado);
    switch (tipoTurnoAct) {
        case TipoTurno::normal:
            t.fichas[0] &= ~ia::Tablero::Bit(posX, alturaFicha);
            t.fichas[1] &= ~ia::Tablero::Bit(posX, alturaFicha);
            t.fichas[iJugadorTurno - 1] |= ia::Tablero::Bit(posX, alturaFicha);
            break;
        case TipoTurno::bomba:
            ia::AplicarBomba(t, posX, alturaFicha);
            break;
        case TipoTurno::martillo:
            ia::AplicarMartillo(t, posX);
            break;
        case TipoTurno::sacar:
            ia::QuitarYBajar(t, posX, 0);
            break;
        case TipoTurno::torcido:
            break;
    }
    return t.AMatriz();
}

void IA4Raya::Bajar1PosColumna(MatrizInt& mPosicionesPosible, int iColumna, int alturaIni) {
    const int filas = ia::Tablero::kFilas;
    for (int i = alturaIni; i <= filas - 2; ++i)
        mPosicionesPosible(iColumna, i) = mPosicionesPosible(iColumna, i + 1);
    mPosicionesPosible(iColumna, filas - 1) = 0;
}

int IA4Raya::CalcularHValor(Movimiento mov, int profundidadRestante, int turno,
                            const std::vector<TipoTurno>& lTipoTurnoAct, int /*numMovs*/) {
    // One kind per ply; missing kinds count as normal turns.
    std::vector<TipoTurno> tipos(lTipoTurnoAct);
    const size_t plies = size_t(std::max(profundidadRestante, 1));
    if (tipos.size() < plies) tipos.resize(plies, TipoTurno::normal);
    return busqueda_.Valor(ia::Tablero::DesdeMatriz(mov.mResultado), profundidadRestante, turno,
                           tipos.data());
}

IA4Raya::Movimiento IA4Raya::ObtMaxHMov(const std::vector<Movimiento>& lMovsPosibles) const {
    if (lMovsPosibles.empty()) return {};
    return lMovsPosibles[size_t(ia::IndiceMaximo(
        int(lMovsPosibles.size()), [&](int i) { return lMovsPosibles[size_t(i)].hValor; }))];
}

IA4Raya::Movimiento IA4Raya::ObtMinHMov(const std::vector<Movimiento>& lMovsPosibles) const {
    if (lMovsPosibles.empty()) return {};
    return lMovsPosibles[size_t(ia::IndiceMinimo(
        int(lMovsPosibles.size()), [&](int i) { return lMovsPosibles[size_t(i)].hValor; }))];
}

std::vector<TipoTurno> IA4Raya::ObtLisTurnosAvanzada(
    const std::vector<TipoTurno>& lTipoTurnoAct) const {
    if (lTipoTurnoAct.empty()) return {};
    return std::vector<TipoTurno>(lTipoTurnoAct.begin() + 1, lTipoTurnoAct.end());
}

// --- Evaluation -----------------------------------------------------------------------------

int IA4Raya::BuscarPosLibreColumna(const MatrizInt& m, int iColumna) const {
    for (int y = 0; y < m.filas(); ++y)
        if (m(iColumna, y) == 0) return y;
    return -1;
}

IA4Raya::Coordenadas IA4Raya::LineaVertical(const MatrizInt& m, int iVertical) {
    return lineas::Vertical(m.columnas(), m.filas(), iVertical);
}

IA4Raya::Coordenadas IA4Raya::LineaHorizontal(const MatrizInt& m, int iHorizontal) {
    return lineas::Horizontal(m.columnas(), m.filas(), iHorizontal);
}

IA4Raya::Coordenadas IA4Raya::LineaDiagonalDescendente(const MatrizInt& m, int iDiagonal) {
    return lineas::DiagonalDescendente(m.columnas(), m.filas(), iDiagonal);
}

IA4Raya::Coordenadas IA4Raya::LineaDiagonalAscendente(const MatrizInt& m, int iDiagonal) {
    return lineas::DiagonalAscendente(m.columnas(), m.filas(), iDiagonal);
}

namespace {

// A line read once for its scores: each cell's value, whether it is the lowest empty cell of
// its column, and the run of equal pieces that ends and the one that starts at it. The scores
// below are read from it instead of from the board, cell by cell, again for each of them.
class LineaLeida {
  public:
    template <class Libre>
    LineaLeida(const MatrizInt& m, const Coordenadas& linea, Libre filaLibre) : n_(linea.size()) {
        if (n_ > pila_.size()) {
            monton_.resize(n_);
            c_ = monton_.data();
        }
        for (size_t i = 0; i < n_; ++i) {
            const auto [x, y] = linea[i];
            Celda& c = c_[i];
            c.valor = m(x, y);
            c.fila = y;
            c.alcanzable = c.valor == 0 && filaLibre(x) == y;
            c.antes =
                c.valor == 0 ? 0 : (i > 0 && c_[i - 1].valor == c.valor ? c_[i - 1].antes : 0) + 1;
        }
        for (size_t i = n_; i-- > 0;) {
            Celda& c = c_[i];
            c.despues =
                c.valor == 0
                    ? 0
                    : (i + 1 < n_ && c_[i + 1].valor == c.valor ? c_[i + 1].despues : 0) + 1;
        }
    }
    LineaLeida(const LineaLeida&) = delete;  // it points into itself
    LineaLeida& operator=(const LineaLeida&) = delete;

    // The pieces of each player, those of the bottom row twice: the second player's less the
    // first's.
    int Presencia() const {
        int presencia = 0;
        for (size_t i = 0; i < n_; ++i) {
            const int peso = c_[i].fila == 0 ? 2 : 1;
            if (c_[i].valor == 1) presencia -= peso;
            if (c_[i].valor == 2) presencia += peso;
        }
        return presencia;
    }

    // CuantasFichasCompletanParaJugador1 on a line with no four: a piece put in a reachable
    // empty cell can then only make a four through that cell, with the player's runs right
    // before and right after it.
    int CompletanSinCuatro(int jugador) const {
        int cuenta = 0;
        for (size_t i = 0; i < n_; ++i) {
            if (!c_[i].alcanzable) continue;
            const int izquierda = i > 0 && c_[i - 1].valor == jugador ? c_[i - 1].antes : 0;
            const int derecha = i + 1 < n_ && c_[i + 1].valor == jugador ? c_[i + 1].despues : 0;
            if (izquierda + 1 + derecha >= 4) ++cuenta;
        }
        return cuenta;
    }

    // CuantasFichasCompletanParaJugador2.
    int Completan2(int jugador, bool tieneQueSerAlcanzable) const {
        int racha = 0;
        bool hueco = false;
        int cuenta = 0;
        for (size_t i = 0; i < n_; ++i) {
            const Celda& c = c_[i];
            const bool sigue = c.valor == jugador ||
                               (c.valor == 0 && !hueco && (!tieneQueSerAlcanzable || c.alcanzable));
            if (sigue) {
                if (++racha > 2) ++cuenta;
                if (c.valor == 0) hueco = true;
            } else {
                // The cell that broke the run does not start a new one.
                racha = 0;
                hueco = false;
            }
        }
        return cuenta;
    }

  private:
    struct Celda {  // every field written by the constructor
        int valor;
        int fila;
        bool alcanzable;
        int antes;
        int despues;
    };
    size_t n_;
    std::array<Celda, 16> pila_;  // a line of the usual boards; a longer one goes below
    std::vector<Celda> monton_;
    Celda* c_ = pila_.data();
};

}  // namespace

int IA4Raya::HayJugadorCon4Seguidas(const MatrizInt& m, const Coordenadas& lCoordenadas) const {
    // The first four found decides.
    return DuenoDeCuatro(lCoordenadas, [&](Casilla c) { return m(c.x, c.y); });
}

int IA4Raya::CuantasFichasCompletanParaJugador1(const MatrizInt& m, const Coordenadas& lCoordenadas,
                                                int iJugador) const {
    int cuenta = 0;
    for (const Casilla puesta : lCoordenadas) {
        if (m(puesta.x, puesta.y) != 0 || BuscarPosLibreColumna(m, puesta.x) != puesta.y) continue;
        // The line read as if the player's piece were in that cell: no copy of the board.
        const auto conLaPieza = [&](Casilla c) { return c == puesta ? iJugador : m(c.x, c.y); };
        if (DuenoDeCuatro(lCoordenadas, conLaPieza) == iJugador) ++cuenta;
    }
    return cuenta;
}

int IA4Raya::CuantasFichasCompletanParaJugador2(const MatrizInt& m, const Coordenadas& lCoordenadas,
                                                int iJugador, bool tieneQueSerAlcanzable) const {
    const LineaLeida linea(m, lCoordenadas, [&](int x) { return BuscarPosLibreColumna(m, x); });
    return linea.Completan2(iJugador, tieneQueSerAlcanzable);
}

namespace {

// A line's score for each player to move (CalcularHP1ListaCoordeandas), filaLibre(x) giving
// BuscarPosLibreColumna of column x. What the score reads does not depend on whose turn it is,
// only its weights do, so both are had from one reading.
template <class Libre>
std::array<int, 2> PuntuarLinea(const MatrizInt& m, const Coordenadas& lCoordenadas,
                                Libre filaLibre) {
    if (lCoordenadas.size() < 4) return {0, 0};
    // A four decides, found by the board's own scan (HayJugadorCon4Seguidas); otherwise the line
    // is read once and the CuantasFichasCompletan operations' counts read from that.
    const int w = DuenoDeCuatro(lCoordenadas, [&](Casilla c) { return m(c.x, c.y); });
    if (w == 1) return {-ia::kValorCuatro, -ia::kValorCuatro};
    if (w == 2) return {ia::kValorCuatro, ia::kValorCuatro};
    const LineaLeida linea(m, lCoordenadas, filaLibre);
    const int presencia = linea.Presencia();
    const int a1 =
        ia::kPesoFalta1 * linea.CompletanSinCuatro(1) + ia::kPesoFalta2 * linea.Completan2(1, true);
    const int a2 =
        ia::kPesoFalta1 * linea.CompletanSinCuatro(2) + ia::kPesoFalta2 * linea.Completan2(2, true);
    // The threats of the player to move count three times.
    return {presencia + a2 - 3 * a1, presencia + 3 * a2 - a1};
}

int Del(const std::array<int, 2>& valores, int iTurnoJugador) {
    return valores[iTurnoJugador == 1 ? 0 : 1];
}

}  // namespace

int IA4Raya::CalcularHP1ListaCoordeandas(const MatrizInt& m, const Coordenadas& lCoordenadas,
                                         int iTurnoJugador) const {
    return Del(PuntuarLinea(m, lCoordenadas, [&](int x) { return BuscarPosLibreColumna(m, x); }),
               iTurnoJugador);
}

int IA4Raya::ComprobarVerticalAmenazas(const MatrizInt& m, int iVertical, int iTurnoJugador) const {
    return CalcularHP1ListaCoordeandas(m, LineaVertical(m, iVertical), iTurnoJugador);
}

int IA4Raya::ComprobarHorizontallAmenazas(const MatrizInt& m, int iHorizontal,
                                          int iTurnoJugador) const {
    return CalcularHP1ListaCoordeandas(m, LineaHorizontal(m, iHorizontal), iTurnoJugador);
}

int IA4Raya::ComprobarDiagonalDescendenteAmenazas(const MatrizInt& m, int iDiagonal,
                                                  int iTurnoJugador) const {
    return CalcularHP1ListaCoordeandas(m, LineaDiagonalDescendente(m, iDiagonal), iTurnoJugador);
}

int IA4Raya::ComprobarDiagonalAscendenteAmenazas(const MatrizInt& m, int iDiagonal,
                                                 int iTurnoJugador) const {
    return CalcularHP1ListaCoordeandas(m, LineaDiagonalAscendente(m, iDiagonal), iTurnoJugador);
}

int IA4Raya::HeuristicaParaEstadoJug2(const MatrizInt& mPosicionesEstado, int iTurnoJugador,
                                      bool debug) const {
    const MatrizInt& m = mPosicionesEstado;
    if (!debug && m.columnas() == ia::Tablero::kColumnas && m.filas() == ia::Tablero::kFilas)
        return ia::Valorar(ia::Tablero::DesdeMatriz(m)).Valor(iTurnoJugador);
    return EvaluarLineaPorLinea(m, iTurnoJugador, debug);
}

int IA4Raya::EvaluarLineaPorLinea(const MatrizInt& m, int iTurnoJugador, bool debug) const {
    static constexpr const char* kPrefijos[] = {"v:", "h:", "dd:", "da:"};
    if (!debug) return Del(EvaluarLineaPorLineaAmbos(m), iTurnoJugador);
    vx::Log::Line("|| Debug:HeuristicaParaEstadoJug2||");
    int total = 0;
    for (const LineaDeTablero& l : LineasDe(m.columnas(), m.filas())) {
        const int v = CalcularHP1ListaCoordeandas(m, l.casillas, iTurnoJugador);
        vx::Log::Line(std::string("|| Debug:HeuristicaParaEstadoJug2|| -> ") +
                      kPrefijos[int(l.direccion)] + std::to_string(l.indice) + " ->" +
                      std::to_string(v));
        total += v;
    }
    return total;
}

std::array<int, 2> IA4Raya::EvaluarLineaPorLineaAmbos(const MatrizInt& m) const {
    // Each column's lowest empty row, found once for all the lines.
    std::array<int, 16> pila;
    std::vector<int> monton;
    int* libre = pila.data();
    if (size_t(m.columnas()) > pila.size()) {
        monton.resize(size_t(m.columnas()));
        libre = monton.data();
    }
    for (int x = 0; x < m.columnas(); ++x) libre[x] = BuscarPosLibreColumna(m, x);
    std::array<int, 2> total{0, 0};
    for (const LineaDeTablero& l : LineasDe(m.columnas(), m.filas())) {
        const auto v = PuntuarLinea(m, l.casillas, [&](int x) { return libre[x]; });
        total[0] += v[0];
        total[1] += v[1];
    }
    return total;
}

// --- Level ----------------------------------------------------------------------------------

int IA4Raya::NivelValido(int nivel) {
    return std::clamp(nivel, nivelMin, nivelMax);
}

int IA4Raya::NivelTrasCambio(int cambio) const {
    return std::min(nivelMax, std::max(nivelMin, nivelIA + cambio));
}

// --- Debug aids -----------------------------------------------------------------------------

void IA4Raya::ImprimirEstado(const MatrizInt& mEstado) const {
    vx::Log::Line("----ESATADo-----");
    for (int y = mEstado.filas() - 1; y >= 0; --y) {
        std::string fila;
        for (int x = 0; x < mEstado.columnas(); ++x) {
            fila += ' ';
            fila += std::to_string(mEstado(x, y));
        }
        vx::Log::Line(fila);
    }
    vx::Log::Line("----ESATADo fin-----");
}

MatrizInt IA4Raya::TransposarMatriz(const MatrizInt& mOriginal) const {
    // mOriginal(row, column): its first index is the row, top row first.
    const int filas = mOriginal.columnas();
    const int columnas = mOriginal.filas();
    MatrizInt m(columnas, filas);
    for (int x = 0; x < columnas; ++x)
        for (int y = 0; y < filas; ++y) m(x, y) = mOriginal(filas - 1 - y, x);
    return m;
}

void IA4Raya::PruebasHeuristicas() const {
    constexpr int kPrueba[6][7] = {
        {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0},
        {0, 0, 2, 0, 0, 0, 0}, {0, 2, 2, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 0, 0},
    };
    MatrizInt tabla(6, 7);
    for (int fila = 0; fila < 6; ++fila)
        for (int col = 0; col < 7; ++col) tabla(fila, col) = kPrueba[fila][col];
    const MatrizInt m = TransposarMatriz(tabla);
    ImprimirEstado(m);
    vx::Log::Line("------------");
    const int t2 = HeuristicaParaEstadoJug2(m, 2, true);
    vx::Log::Line("T2 H: " + std::to_string(t2));
    const int t1 = HeuristicaParaEstadoJug2(m, 1, true);
    vx::Log::Line("T1 H: " + std::to_string(t1));
    vx::Log::Line("------------");
}

}  // namespace vorlix
