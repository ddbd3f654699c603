#pragma once
// A match on the headless engine, played through the pointer like a player would, for the
// tests of the board, the match flow and the match screen.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/game_manager.h"
#include "board/ctrl_caja.h"
#include "board/ctrl_casilla_select.h"
#include "board/ctrl_ficha.h"
#include "board/ctrl_ficha_actual.h"
#include "core/prefs.h"
#include "core/random.h"
#include "engine/resources.h"
#include "match/ctrl_game.h"
#include "match/ctrl_turnos_locos.h"
#include "platform/headless/headless.h"
#include "screens/juego_vorlix.h"

namespace vorlix::prueba {

// One frame of game time at sixty frames a second.
inline constexpr double kFrame = 1.0 / 60.0;

// Integers in the preferences store, by key.
using Preferencias = std::vector<std::pair<std::string, int>>;

class Partida {
  public:
    // jugadores: 1 against the computer, 2 two players. sorteo: the opening draw (0..99);
    // > 50 lets player 2 begin. preferencias: integers in the store before the match starts.
    explicit Partida(int jugadores, int sorteo = 0, bool loco = false,
                     const Preferencias& preferencias = {}) {
        vx::Prefs::UseMemory();
        // The shipped texts and art, as `vorlix --assets` names them.
        vx::Resources::SetRoot(VORLIX_SOURCE_DIR "/assets");
        for (const auto& [clave, valor] : preferencias) vx::Prefs::SetInt(clave, valor);
        vx::Random::ClearScript();
        vx::Random::Script({sorteo});
        h.engine().LoadScreen(kPantallaJuego);
        GameManager::Instance->numJugadores = jugadores;
        GameManager::Instance->modoLoco = loco;
        game = h.engine().FindComponent<Ctrl_Game>();
        caja = game->ctrlCaja.get();
        puntero = game->fichaAct.get();
        casillas = game->casillaSelect.get();
        // The first frame: the controller sets the match up, the start of its timeline.
        h.Step();
        inicio = tiempo();
    }
    ~Partida() { vx::Random::ClearScript(); }

    vx::Engine& engine() { return h.engine(); }
    double tiempo() { return h.engine().time(); }
    // Steps whole frames until the game time reaches t (within the engine's slack).
    void AvanzarHasta(double t) {
        while (tiempo() + 1e-6 < t) h.Step();
    }

    bool PunteroVisible() const { return puntero->object().activeInHierarchy(); }
    // Where a finger over column c at the pointer's height is, in screen pixels.
    vx::Vec2 PantallaColumna(int c) const {
        return h.ScreenOf({caja->ObtPosXColumna(c), puntero->object().position().y, 0});
    }
    // Steps until a human may drop (input open, pointer shown and ready).
    bool EsperarTurnoHumano(int maxFrames = 2000) {
        return h.StepUntil([&] { return game->iniciado && PunteroVisible() && puntero->ready; },
                           maxFrames);
    }
    // A finger goes down over column c, and is lifted at `suelta` one frame later.
    void Tocar(vx::Vec2 baja, vx::Vec2 suelta) {
        h.Press(baja);
        h.Step();
        h.Release(suelta);
        h.Step();
    }
    void TocarColumna(int c) { Tocar(PantallaColumna(c), PantallaColumna(c)); }
    // The newest piece under the board (none when there is none).
    CtrlFicha* UltimaFicha() const {
        CtrlFicha* ultima = nullptr;
        for (const auto& c : caja->object().children())
            if (!c->removed())
                if (auto* f = c->Get<CtrlFicha>()) ultima = f;
        return ultima;
    }
    int NumFichas() const {
        int n = 0;
        for (const auto& c : caja->object().children())
            if (!c->removed() && c->Get<CtrlFicha>()) ++n;
        return n;
    }
    // Steps until the piece's landing has been handled; returns the game time of that frame.
    double EsperarAterrizaje(CtrlFicha* f) {
        if (!f) {
            ADD_FAILURE() << "no piece to wait for";
            return tiempo();
        }
        EXPECT_TRUE(h.StepUntil([&] { return f->fichaUsada; }, 600));
        return tiempo();
    }
    // A human drop into column c, from waiting for the turn to the landing. Returns the time
    // of the landing.
    double Jugar(int c) {
        EXPECT_TRUE(EsperarTurnoHumano());
        const int antes = NumFichas();
        TocarColumna(c);
        if (NumFichas() != antes + 1) {
            ADD_FAILURE() << "no piece for column " << c;
            return tiempo();
        }
        return EsperarAterrizaje(UltimaFicha());
    }
    // The column whose marker stands at world x, -1 for none.
    int ColumnaEn(float x) const {
        for (int c = 0; c < caja->numPosicionesX; ++c)
            if (caja->ObtPosXColumna(c) == x) return c;
        return -1;
    }
    int Roots(const std::string& nombre) {
        int n = 0;
        for (const auto& r : h.engine().roots())
            if (!r->removed() && r->name() == nombre) ++n;
        return n;
    }

    vx::Headless h;
    double inicio = 0;
    Ctrl_Game* game = nullptr;
    Ctrl_Caja* caja = nullptr;
    Ctrl_FichaActual* puntero = nullptr;
    Ctrl_CasillaSelect* casillas = nullptr;
};

// The row of the shown landing highlight, -1 for none (-2 when more than one is shown).
inline int CasillaVisible(const Ctrl_CasillaSelect& s) {
    int fila = -1;
    for (size_t i = 0; i < s.lCasillas.size(); ++i)
        if (s.lCasillas[i]->object().activeSelf()) fila = fila == -1 ? int(i) : -2;
    return fila;
}

}  // namespace vorlix::prueba
