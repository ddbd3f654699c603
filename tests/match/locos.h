#pragma once
// Helpers for the tests of the crazy rules: boards written column by column, special pieces
// dropped straight into a column, turns of a chosen kind, the pull-out buttons pressed
// through the pointer, and the timeline trace read back as (time, line) pairs.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/pref_keys.h"
#include "cli/simulate.h"
#include "core/trace.h"
#include "match/partida.h"
#include "match/traza.h"

namespace vorlix::prueba {

// A board as seven columns, each the owners of its pieces from the bottom up: {"12", "", ...}.
using Columnas = std::array<std::string, 7>;

inline Columnas Leer(const Ctrl_Caja& caja) {
    Columnas c;
    for (int x = 0; x < caja.numPosicionesX; ++x)
        for (int y = 0; y < caja.numPosicionesY; ++y)
            if (const int j = caja.mPosicionesEstado(x, y)) c[size_t(x)] += char('0' + j);
    return c;
}

inline int Piezas(const Columnas& c) {
    int n = 0;
    for (const auto& col : c) n += int(col.size());
    return n;
}

// The board as one line, for failure messages: columns left to right, bottom up.
inline std::string Texto(const Columnas& c) {
    std::string s;
    for (const auto& col : c) s += "[" + col + "]";
    return s;
}

// The board, the piece matrix and the pieces agree, and no column has a gap.
inline void EsperarCoherente(const Ctrl_Caja& caja) {
    EXPECT_EQ(vx::cli::ComprobarTablero(caja), std::vector<std::string>{});
}

// The crazy rules without the tutorial window opening over the match.
inline Preferencias SinTutorial(Preferencias mas = {}) {
    mas.emplace_back(std::string(PrefKeys::TutorialVisto), 1);
    return mas;
}

// Drops normal pieces into the columns as if they had been played before: their landings are
// not acted on. Steps until all of them rest.
inline void Preparar(Partida& p, const Columnas& tablero) {
    for (int x = 0; x < 7; ++x)
        for (char dueno : tablero[size_t(x)]) {
            ASSERT_TRUE(p.caja->CrearFichaColumna(x, dueno - '0', TipoFicha::Normal));
            p.UltimaFicha()->fichaUsada = true;
        }
    auto quietas = [&] {
        for (const auto& c : p.caja->object().children())
            if (auto* f = c->Get<CtrlFicha>(); f && !c->removed() && f->moviendo) return false;
        return true;
    };
    ASSERT_TRUE(p.h.StepUntil(quietas, 120));
    ASSERT_EQ(Leer(*p.caja), tablero);
}

// A piece of any kind dropped into a column, whose landing is acted on.
inline vx::Ref<CtrlFicha> Soltar(Partida& p, int jugador, int columna, TipoFicha tipo) {
    EXPECT_TRUE(p.caja->CrearFichaColumna(columna, jugador, tipo));
    return p.UltimaFicha();
}

// Gives card i of the queue (0 the current turn) the kind `tipo`, keeping its player.
inline void DarTipo(Partida& p, size_t i, TipoTurno tipo) {
    Ctrl_TurnoLoco& carta = *p.game->lTurnos->lTurnos.at(i);
    carta.SetTurno(carta.iJugTurno, tipo);
}

// The columns whose pull-out button is shown.
inline std::vector<int> BotonesVisibles(const Ctrl_Game& g) {
    std::vector<int> columnas;
    for (size_t c = 0; c < g.lBotonesSacarFicha.size(); ++c)
        if (g.lBotonesSacarFicha[c]->activeInHierarchy()) columnas.push_back(int(c));
    return columnas;
}

// A finger taps the pull-out button of column c where it stands on the screen.
inline void PulsarSacar(Partida& p, int c) {
    const vx::Vec2 pantalla = p.h.ScreenOf(p.game->lBotonesSacarFicha.at(size_t(c))->position());
    p.Tocar(pantalla, pantalla);
}

// The clips started at game time t (within a frame's rounding), music left out.
inline std::vector<std::string> SonidosEn(const vx::Headless& h, double t) {
    std::vector<std::string> nombres;
    for (const auto& s : h.Played())
        if (s.clip != "music_game" && s.time > t - 1e-6 && s.time < t + 1e-6)
            nombres.push_back(s.clip);
    return nombres;
}

// Every piece of the board shows the scared face, or every one the normal face.
inline void EsperarCaras(const Ctrl_Caja& caja, bool asustadas) {
    for (int x = 0; x < caja.numPosicionesX; ++x)
        for (int y = 0; y < caja.numPosicionesY; ++y)
            if (const CtrlFicha* f = caja.mFichas(x, y).get()) {
                EXPECT_EQ(f->caraAsustada->activeSelf(), asustadas) << x << "," << y;
                EXPECT_EQ(f->caraNormal->activeSelf(), !asustadas) << x << "," << y;
            }
}

// Fragments of trace lines.
inline constexpr std::string_view kCheck = "\"ev\":\"check\"";
inline constexpr std::string_view kLand = "\"ev\":\"land\"";
inline constexpr std::string_view kRemove = "\"ev\":\"remove\"";
inline constexpr std::string_view kPullout = "\"ev\":\"pullout\"";
inline constexpr std::string_view kDrop = "\"ev\":\"drop\"";
inline constexpr std::string_view kRomper = "\"clip\":\"audio_romper\"";

// Within a frame of the game's clock and the trace's millisecond rounding.
inline constexpr double kTolerancia = 0.02;

}  // namespace vorlix::prueba
