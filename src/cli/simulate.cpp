#include "cli/simulate.h"

#include <chrono>
#include <functional>
#include <iostream>
#include <string_view>

#include "app/ctrl_tutorial.h"
#include "app/game_manager.h"
#include "app/pref_keys.h"
#include "app/screen_names.h"
#include "board/ctrl_caja.h"
#include "board/ctrl_ficha.h"
#include "board/ctrl_ficha_actual.h"
#include "board/texto_tablero.h"
#include "cli/command.h"
#include "core/files.h"
#include "core/log.h"
#include "core/prefs.h"
#include "core/trace.h"
#include "match/ctrl_game.h"
#include "platform/headless/headless.h"
#include "platform/local/house_ads.h"
#include "rules/reglas.h"

namespace vx::cli {
namespace {

using vorlix::Ctrl_Caja;
using vorlix::Ctrl_Game;
using vorlix::MatrizInt;

constexpr size_t kViolacionesMostradas = 5;

// The player of the cell (x, y), 0 outside the board.
int Celda(const MatrizInt& m, int x, int y) {
    return m.Dentro(x, y) ? m(x, y) : 0;
}

// Whether the piece of `jugador` at (x, y) starts or continues a run of four in any direction.
bool CuatroDesde(const MatrizInt& m, int x, int y, int jugador) {
    static constexpr int kDirecciones[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    for (const auto& d : kDirecciones) {
        int n = 1;
        for (int k = 1; k < 4 && Celda(m, x + d[0] * k, y + d[1] * k) == jugador; ++k) ++n;
        if (n == 4) return true;
    }
    return false;
}

// The column a policy plays for `jugador`, among those that are not full.
int ElegirColumna(const MatrizInt& m, int jugador, bool greedy, std::mt19937_64& rng) {
    std::vector<int> libres;
    for (int x = 0; x < m.columnas(); ++x)
        if (m(x, m.filas() - 1) == 0) libres.push_back(x);
    if (libres.empty()) return -1;
    if (greedy) {
        const int otro = 3 - jugador;
        for (int quien : {jugador, otro}) {
            for (int x : libres) {
                MatrizInt prueba = m;
                int y = 0;
                while (prueba(x, y) != 0) ++y;
                prueba(x, y) = quien;
                const int r = BuscarCuatro(prueba);
                if (r == quien || r == 3) return x;
            }
        }
    }
    return libres[size_t(std::uniform_int_distribution<size_t>(0, libres.size() - 1)(rng))];
}

// The board after pulling out the bottom piece of a column.
MatrizInt TrasSacar(MatrizInt m, int x) {
    for (int y = 0; y + 1 < m.filas(); ++y) m(x, y) = m(x, y + 1);
    m(x, m.filas() - 1) = 0;
    return m;
}

// Whether `jugador` could complete four with a drop on this board.
bool PuedeGanar(const MatrizInt& m, int jugador) {
    for (int x = 0; x < m.columnas(); ++x) {
        int y = 0;
        while (y < m.filas() && m(x, y) != 0) ++y;
        if (y == m.filas()) continue;
        MatrizInt prueba = m;
        prueba(x, y) = jugador;
        if (BuscarCuatro(prueba) == jugador) return true;
    }
    return false;
}

// The pull-out button a policy presses, or -1 to drop a piece instead: `random` pulls out
// at a coin toss, `greedy` when that wins or takes away the other's winning drop.
int ElegirSacar(const Ctrl_Game& game, bool greedy, std::mt19937_64& rng) {
    std::vector<int> botones;
    for (size_t i = 0; i < game.lBotonesSacarFicha.size(); ++i)
        if (game.lBotonesSacarFicha[i]->activeInHierarchy()) botones.push_back(int(i));
    if (botones.empty()) return -1;
    if (!greedy) {
        if (std::uniform_int_distribution<int>(0, 1)(rng) == 0) return -1;
        return botones[std::uniform_int_distribution<size_t>(0, botones.size() - 1)(rng)];
    }
    const MatrizInt& m = game.ctrlCaja->mPosicionesEstado;
    const int yo = game.turnoPlayerI, otro = 3 - yo;
    for (int c : botones)
        if (BuscarCuatro(TrasSacar(m, c)) == yo) return c;
    if (!PuedeGanar(m, otro)) return -1;
    for (int c : botones) {
        const MatrizInt tras = TrasSacar(m, c);
        if (BuscarCuatro(tras) != otro && !PuedeGanar(tras, otro)) return c;
    }
    return -1;
}

// Reads `"key":"value"` out of a trace line.
std::string_view Campo(std::string_view linea, std::string_view clave) {
    std::string patron(1, '"');
    patron.append(clave).append("\":");
    const size_t i = linea.find(patron);
    if (i == std::string_view::npos) return {};
    size_t a = i + patron.size();
    if (a < linea.size() && linea[a] == '"') {
        const size_t b = linea.find('"', a + 1);
        return linea.substr(a + 1, b - a - 1);
    }
    size_t b = a;
    while (b < linea.size() && linea[b] != ',' && linea[b] != '}') ++b;
    return linea.substr(a, b - a);
}

// The rules model's board in the board text's form.
std::string TextoDeModelo(const vorlix::reglas::Estado& e) {
    MatrizInt m(vorlix::reglas::kColumnas, vorlix::reglas::kFilas);
    for (int x = 0; x < m.columnas(); ++x)
        for (int y = 0; y < m.filas(); ++y) m(x, y) = e(x, y);
    return vorlix::TextoDeTablero(m);
}

}  // namespace

int BuscarCuatro(const MatrizInt& m) {
    bool gana[3] = {false, false, false};
    bool lleno = true;
    for (int x = 0; x < m.columnas(); ++x)
        for (int y = 0; y < m.filas(); ++y) {
            const int j = m(x, y);
            if (j == 0) {
                lleno = false;
                continue;
            }
            if (j == 1 || j == 2) gana[j] = gana[j] || CuatroDesde(m, x, y, j);
        }
    if (gana[1] && gana[2]) return 3;
    if (gana[1]) return 1;
    if (gana[2]) return 2;
    return lleno ? 3 : -1;
}

std::vector<std::string> ComprobarTablero(const Ctrl_Caja& caja) {
    std::vector<std::string> fallos;
    const MatrizInt& m = caja.mPosicionesEstado;
    auto celda = [](int x, int y) {
        std::string c(1, '(');
        return c.append(std::to_string(x)).append(1, ',').append(std::to_string(y)).append(1, ')');
    };
    for (int x = 0; x < m.columnas(); ++x)
        for (int y = 0; y < m.filas(); ++y) {
            const int j = m(x, y);
            if (j != 0 && j != 1 && j != 2)
                fallos.push_back("cell " + celda(x, y) + " holds " + std::to_string(j));
            if (j != 0 && y > 0 && m(x, y - 1) == 0)
                fallos.push_back("cell " + celda(x, y) + " is occupied above an empty cell");
            const vorlix::CtrlFicha* f = caja.mFichas(x, y).get();
            if ((j != 0) != (f != nullptr)) {
                fallos.push_back("cell " + celda(x, y) + ": board matrix " + std::to_string(j) +
                                 ", piece matrix " + (f ? "a piece" : "none"));
                continue;
            }
            if (!f) continue;
            if (f->posX != x || f->posY != y)
                fallos.push_back("the piece at " + celda(x, y) + " believes it is at " +
                                 celda(f->posX, f->posY));
            if (f->iJugador != j)
                fallos.push_back("the piece at " + celda(x, y) + " belongs to player " +
                                 std::to_string(f->iJugador) + ", the board says " +
                                 std::to_string(j));
            if (f->tipo != vorlix::TipoFicha::Normal)
                fallos.push_back("the piece at " + celda(x, y) + " is not a normal piece");
        }
    return fallos;
}

std::optional<std::string> ParseSimulateArgs(std::vector<std::string> args, SimulateConfig& c) {
    using K = OptionSpec::Kind;
    ParsedArgs leidos;
    if (auto e = ParseArgs(args,
                           {{"--matches", K::Whole, "a value", 1, 100000000},
                            {"--rules", K::Choice, "a value", 0, 0, "classic|crazy"},
                            {"--opponent", K::Choice, "a value", 0, 0, "cpu|2p"},
                            {"--policy", K::Choice, "a value", 0, 0, "random|greedy"},
                            {"--trace", K::Text, "a file name"}},
                           leidos))
        return e;
    if (!leidos.rest().empty()) return "unexpected argument " + Quote(leidos.rest().front());
    if (auto n = leidos.Whole("--matches")) c.matches = int(*n);
    c.trace = leidos.Value("--trace").value_or("");
    c.crazy = leidos.Value("--rules") == "crazy";
    c.vsCpu = leidos.Value("--opponent") != "2p";
    c.greedy = leidos.Value("--policy") == "greedy";
    return std::nullopt;
}

std::string SimulateReport::Json() const {
    auto objeto = [](const std::map<std::string, int>& m) {
        std::string s = "{";
        for (const auto& [k, v] : m) {
            if (s.size() > 1) s += ',';
            s.append(1, '"').append(k).append("\":").append(std::to_string(v));
        }
        return s + "}";
    };
    char segundos[64];
    std::string s = "{\"matches\":" + std::to_string(matches);
    s += ",\"results\":" + objeto(results);
    s += ",\"turn_kinds\":" + objeto(turnKinds);
    s += ",\"effects\":" + objeto(effects);
    s += ",\"violations\":" + std::to_string(violations);
    s += ",\"level\":" + std::to_string(level);
    std::snprintf(segundos, sizeof segundos, ",\"game_seconds\":%.3f,\"wall_seconds\":%.3f",
                  gameSeconds, wallSeconds);
    return s + segundos + "}";
}

SimulateReport Simulate(const SimulateConfig& config, uint64_t seed) {
    const auto inicio = std::chrono::steady_clock::now();
    SimulateReport informe;
    std::mt19937_64 rng(seed ^ 0x9e3779b97f4a7c15ull);

    Headless h;
    h.audio().SetLimit(0);  // nothing here reads what was played
    Ctrl_Caja* caja = nullptr;
    auto violar = [&](const std::string& que) {
        ++informe.violations;
        if (informe.firstViolations.size() < kViolacionesMostradas)
            informe.firstViolations.push_back(
                "match " + std::to_string(informe.matches) + ", t " +
                std::to_string(h.engine().time() - h.engine().screenLoadedAt()) + ": " + que +
                "\n  board " + (caja ? vorlix::TextoDeTablero(caja->mPosicionesEstado) : "?"));
    };

    // The effect under way, for the checks at its end: the hammer's column, the bomb's count.
    int columnaMartillo = -1;
    int quitadasBomba = -1;
    // The board as the rules model plays the same actions; compared at every check.
    vorlix::reglas::Estado modelo;
    auto jugarEnModelo = [&](vorlix::reglas::Jugada jugada, std::string_view linea) {
        const vorlix::reglas::Accion accion{jugada, std::stoi(std::string(Campo(linea, "column"))),
                                            std::stoi(std::string(Campo(linea, "player")))};
        const vorlix::reglas::Resultado r = vorlix::reglas::Aplicar(modelo, accion);
        if (!r.valida) violar("the rules refuse the action " + std::string(linea));
        modelo = r.estado;
    };
    // Every line of the timeline passes here: counted, compared and written when asked for.
    Trace::Open([&](const std::string& linea) {
        if (config.traceFile) config.traceFile->Write(linea + '\n');
        const std::string_view ev = Campo(linea, "ev");
        if (ev == "turn") {
            auto it = informe.turnKinds.find(std::string(Campo(linea, "kind")));
            if (it != informe.turnKinds.end()) ++it->second;
        } else if (ev == "check" && caja) {
            if (columnaMartillo >= 0)
                for (int y = 0; y < caja->mPosicionesEstado.filas(); ++y)
                    if (caja->mPosicionesEstado(columnaMartillo, y) != 0) {
                        violar("the hammer left a piece in column " +
                               std::to_string(columnaMartillo));
                        break;
                    }
            if (quitadasBomba > 3)
                violar("a bomb took " + std::to_string(quitadasBomba) + " pieces");
            columnaMartillo = quitadasBomba = -1;
            const std::string r(Campo(linea, "result"));
            const int propio = BuscarCuatro(caja->mPosicionesEstado);
            if (r != std::to_string(propio))
                violar("the line check says " + r + ", the four-finder " + std::to_string(propio));
            const vorlix::reglas::Estado tablero = caja->ObtEstado();
            if (!(tablero == modelo))
                violar("the board differs from the rules model, which has\n  " +
                       TextoDeModelo(modelo));
            if (r != std::to_string(vorlix::reglas::Comprobar4Raya(tablero)))
                violar("the line check says " + r + ", the rules model " +
                       std::to_string(vorlix::reglas::Comprobar4Raya(tablero)));
            modelo = tablero;  // one disagreement is reported once
        } else if (ev == "end") {
            auto it = informe.results.find(std::string(Campo(linea, "result")));
            if (it != informe.results.end()) ++it->second;
        } else if (ev == "drop") {
            const std::string_view kind = Campo(linea, "kind");
            jugarEnModelo(kind == "bomba"      ? vorlix::reglas::Jugada::Bomba
                          : kind == "martillo" ? vorlix::reglas::Jugada::Martillo
                                               : vorlix::reglas::Jugada::Normal,
                          linea);
            if (kind == "bomba") {
                ++informe.effects["bomb"];
                quitadasBomba = 0;
            }
            if (kind == "martillo") {
                ++informe.effects["hammer"];
                columnaMartillo = std::stoi(std::string(Campo(linea, "column")));
            }
        } else if (ev == "remove") {
            if (Campo(linea, "how") == "bomb" && quitadasBomba >= 0) ++quitadasBomba;
        } else if (ev == "pullout") {
            jugarEnModelo(vorlix::reglas::Jugada::Sacar, linea);
            ++informe.effects["pullout"];
        }
    });

    h.engine().LoadScreen(vorlix::kPantallaJuego);
    vorlix::GameManager::Instance->numJugadores = config.vsCpu ? 1 : 2;
    vorlix::GameManager::Instance->modoLoco = config.crazy;

    // The engine's lines are the game's chatter (the search's values, debug lines); only its
    // errors reach the terminal, after each match.
    Log::SetEcho(false);
    Log::Capture registro;
    auto errores = [&registro] {
        for (const LogLine& l : registro.lines())
            if (l.level == LogLevel::Error) std::cerr << l.text << "\n";
        registro.Clear();
    };
    for (int partida = 0; partida < config.matches; ++partida) {
        Trace::SetMatch(partida);
        if (partida > 0) {
            // The next match, as the end window's replay button starts it.
            Ctrl_Game* anterior = h.engine().FindComponent<Ctrl_Game>();
            anterior->ClickReplay();
            h.Step();
            // ...and closes the advert it may bring up.
            if (auto* casa = dynamic_cast<HouseAds*>(&Services::Ads()))
                if (casa->Shown(HouseAds::Kind::Interstitial))
                    casa->Close(HouseAds::Kind::Interstitial);
        }
        Ctrl_Game* game = h.engine().FindComponent<Ctrl_Game>();
        caja = game->ctrlCaja.get();
        modelo = caja->ObtEstado();
        const double t0 = h.engine().time();
        MatrizInt ultimo = caja->mPosicionesEstado;
        std::vector<const void*> ultimasFichas(size_t(ultimo.columnas() * ultimo.filas()));
        int frames = 0;
        for (; frames < config.maxFramesPerMatch && !game->vFin->activeSelf(); ++frames) {
            // A player reads the tutorial to its last page and closes it.
            if (game->vTutorial->activeInHierarchy())
                if (auto* tuto = game->vTutorial->Get<vorlix::Ctrl_Tutorial>()) {
                    while (tuto->ObtPanelAct() + 1 < int(tuto->lPanelesTutorial.size()))
                        tuto->AvanzarPanel(1);
                    tuto->ClickCerrar();
                }
            // A finger taps a column whenever a human may drop.
            const bool humano = !game->ObtVsCpu() || game->turnoPlayerI == 1;
            if (humano && game->iniciado && game->fichaAct->ready &&
                game->fichaAct->object().activeInHierarchy()) {
                const int sacar = ElegirSacar(*game, config.greedy, rng);
                if (sacar >= 0) {
                    h.Tap(h.ScreenOf(game->lBotonesSacarFicha[size_t(sacar)]->position()));
                    h.Step();
                    continue;
                }
                const int c =
                    ElegirColumna(caja->mPosicionesEstado, game->turnoPlayerI, config.greedy, rng);
                if (c >= 0)
                    h.Tap(h.ScreenOf(
                        {caja->ObtPosXColumna(c), game->fichaAct->object().position().y, 0}));
            }
            h.Step();
            // The invariants, after every frame in which a matrix changed.
            bool cambio = !(caja->mPosicionesEstado == ultimo);
            for (int x = 0; x < ultimo.columnas() && !cambio; ++x)
                for (int y = 0; y < ultimo.filas() && !cambio; ++y)
                    cambio =
                        caja->mFichas(x, y).get() != ultimasFichas[size_t(x * ultimo.filas() + y)];
            if (!cambio) continue;
            for (const std::string& fallo : ComprobarTablero(*caja)) violar(fallo);
            ultimo = caja->mPosicionesEstado;
            ultimasFichas.assign(size_t(ultimo.columnas() * ultimo.filas()), nullptr);
            for (int x = 0; x < ultimo.columnas(); ++x)
                for (int y = 0; y < ultimo.filas(); ++y)
                    ultimasFichas[size_t(x * ultimo.filas() + y)] = caja->mFichas(x, y).get();
        }
        if (!game->vFin->activeSelf()) violar("the match did not end within the frame limit");
        // A player closes an advert that the replay brought up, and answers the rating
        // prompt, so that neither covers the next match.
        if (auto* casa = dynamic_cast<HouseAds*>(&Services::Ads()))
            if (casa->Shown(HouseAds::Kind::Interstitial))
                casa->Close(HouseAds::Kind::Interstitial);
        if (vorlix::GameManager::Instance->vRate &&
            vorlix::GameManager::Instance->vRate->activeSelf())
            vorlix::GameManager::Instance->RateNo();
        informe.gameSeconds += h.engine().time() - t0;
        ++informe.matches;
        errores();
        if (config.afterMatch) config.afterMatch(informe.matches);
    }
    errores();
    Trace::Close();
    informe.level = Prefs::GetInt(vorlix::PrefKeys::IaNivel, vorlix::PrefKeys::IaNivelDefault);
    informe.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    return informe;
}

}  // namespace vx::cli
