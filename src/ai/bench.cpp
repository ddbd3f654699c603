#include "ai/bench.h"

#include <cstdio>
#include <utility>

#include "board/texto_tablero.h"
#include "core/log.h"
#include "core/random.h"

namespace vorlix::ia::bench {

// Classic rules, player 1 opening, drops in columns 3 3 2 4 4 2 5 1 1 5 6 0 3.
const char* const kMedioJuego = "......./......./......./...1.../.12212./2211211";
// Crazy rules, player 2 opening: 2 drops in 0, 1 in 3, 2 in 1, 1 in 1, 2 in 6, 1 hammers the
// empty column 4, 2 in 2, 1 hammers the empty column 5, 2 in 4, 1 in 3, 2 in 5, 1 in 6. In a
// pull-out turn the computer has 13 candidates here (7 drops, 6 pull-outs), the most a board
// allows without a four in the bottom row; of the boards met in 260,000 random crazy matches, none
// made the search evaluate more positions.
const char* const kPesado = "......./......./......./......./.1.1..1/2221222";

namespace {

constexpr TipoTurno N = TipoTurno::normal;
constexpr TipoTurno S = TipoTurno::sacar;
constexpr TipoTurno B = TipoTurno::bomba;
constexpr TipoTurno M = TipoTurno::martillo;
constexpr int kGeneradas = 60;

// Boards from random crazy and classic matches on which the computer is to move, each with
// five turn kinds of any kind.
void Generar(std::vector<Posicion>& out) {
    vx::Rng rng(20240607);
    int partida = 0;
    while (int(out.size()) < kGeneradas + 6) {
        const bool loco = partida++ % 3 != 0;
        Tablero b;
        const int primero = rng.Range(1, 3);
        for (int turno = 0;; ++turno) {
            const int jugador = (primero + turno - 1) % 2 + 1;
            const TipoTurno k = loco && turno >= 5 ? TipoTurno(rng.Range(0, 4)) : N;
            ListaCandidatos movs;
            GenerarCandidatos(b, k, jugador, movs);
            if (movs.n == 0) break;
            b = movs.movs[size_t(rng.Range(0, movs.n))].resultado;
            if (Tablero::HayCuatro(b.fichas[0]) || Tablero::HayCuatro(b.fichas[1]) ||
                b.Alcanzables() == 0)
                break;
            if (jugador != 1 || rng.Range(0, 4) != 0) continue;
            Posicion p;
            p.nombre = "generated " + std::to_string(out.size());
            p.tablero = b.AMatriz();
            for (int i = 0; i < 5; ++i) p.tipos.push_back(loco ? TipoTurno(rng.Range(0, 5)) : N);
            out.push_back(std::move(p));
            if (int(out.size()) == kGeneradas + 6) return;
        }
    }
}

uint64_t Mezclar(uint64_t h, int64_t v) {
    // FNV-1a over the value's eight bytes.
    for (int i = 0; i < 8; ++i) {
        h ^= uint64_t(v >> (8 * i)) & 0xFF;
        h *= 0x100000001b3ULL;
    }
    return h;
}

uint64_t MezclarMovimiento(uint64_t h, const IA4Raya::Movimiento& m) {
    h = Mezclar(h, m.iColumna);
    h = Mezclar(h, int(m.tipoMov));
    return Mezclar(h, m.hValor);
}

}  // namespace

std::vector<Posicion> Posiciones() {
    std::vector<Posicion> out = {
        {"empty board",
         TableroDeTexto("......./......./......./......./......./......."),
         {N, N, N, N, N}},
        {"empty board, pull-outs",
         TableroDeTexto("......./......./......./......./......./......."),
         {S, S, S, N, N}},
        {"middle game", TableroDeTexto(kMedioJuego), {N, N, N, N, N}},
        {"middle game, bombs and hammers", TableroDeTexto(kMedioJuego), {B, M, B, N, N}},
        {"heavy pull-outs", TableroDeTexto(kPesado), {S, S, S, S, S}},
        {"win or block",
         TableroDeTexto("......./......./......./......./......1/222..11"),
         {N, N, N, N, N}},
    };
    Generar(out);
    return out;
}

std::string Firma::Texto() const {
    char huellaHex[17];
    std::snprintf(huellaHex, sizeof huellaHex, "%016llx", static_cast<unsigned long long>(huella));
    return "positions " + std::to_string(posiciones) + ", evaluations " +
           std::to_string(evaluaciones) + ", signature " + huellaHex;
}

Firma Ejecutar(Rival& rival) {
    Firma f;
    f.huella = 0xcbf29ce484222325ULL;
    const int64_t antes = rival.Evaluaciones();
    uint64_t semilla = 1;
    for (const Posicion& p : Posiciones()) {
        ++f.posiciones;
        f.huella = Mezclar(f.huella, rival.Evaluar(p.tablero, 1));
        f.huella = Mezclar(f.huella, rival.Evaluar(p.tablero, 2));
        vx::Random::Seed(semilla++);
        for (const auto& m : rival.Valorar(p.tablero, p.tipos))
            f.huella = MezclarMovimiento(f.huella, m);
        for (int nivel : {5, 1}) {
            vx::Random::Seed(semilla++);
            f.huella = MezclarMovimiento(f.huella, rival.Mover(p.tablero, p.tipos, nivel));
        }
    }
    f.evaluaciones = rival.Evaluaciones() - antes;
    return f;
}

Firma EjecutarDelJuego() {
    vx::Log::Capture silencio;  // the candidate lines of every move choice
    RivalDelJuego rival;
    return Ejecutar(rival);
}

}  // namespace vorlix::ia::bench
