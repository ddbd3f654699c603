/*
 * Plays whole matches of the real game without a window and checks the game against independent
 * rules as it goes. ParseSimulateArgs fills a SimulateConfig, and Simulate runs the matches one
 * after another on a single Headless engine. Before each frame Jugador may act for the human side;
 * then the engine advances and ComprobadorPartida looks at the board. The same checker also
 * receives every trace event through an observer, replays the moves in a rules model and compares
 * the two at each line check. Its complaints go to one callback, which counts them and adds a
 * replay command. Partida must be called with the board of each match before its frames are
 * checked.
 */
#include "cli/simulate.h"

#include <chrono>
#include <functional>
#include <iostream>
#include <string_view>

#include "ai/ia4raya.h"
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
#include "match/ctrl_turnos_locos.h"
#include "platform/headless/headless.h"
#include "platform/local/house_ads.h"

namespace vx::cli {
namespace {

using vorlix::Ctrl_Caja;
using vorlix::Ctrl_Game;
using vorlix::MatrizInt;

// Limits only the violations kept as text; the count goes on beyond it.
constexpr size_t kViolacionesMostradas = 5;

// The player of the cell (x, y), 0 outside the board.
int Celda(const MatrizInt& m, int x, int y) {
    // The 0 outside the board never equals player 1 or 2, so a walk along a line can run over the
    // edge and simply stop.
    return m.Dentro(x, y) ? m(x, y) : 0;
}

// Whether the piece of `jugador` at (x, y) starts or continues a run of four in any direction.
bool CuatroDesde(const MatrizInt& m, int x, int y, int jugador) {
    // Each line is walked one way only: right, up and both diagonals to the right. A run in
    // columns 2 to 5 is thus found from column 2, while column 3 counts just three. That is enough
    // because BuscarCuatro asks from every piece.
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
    // The top cell alone tells whether a column is full, as pieces stack from row 0 upwards.
    for (int x = 0; x < m.columnas(); ++x)
        if (m(x, m.filas() - 1) == 0) libres.push_back(x);
    if (libres.empty()) return -1;
    if (greedy) {
        const int otro = 3 - jugador;
        // The player's own win is looked for in all columns before any of the other's is blocked.
        // The first column that fits is taken, so no random number is drawn in that case.
        for (int quien : {jugador, otro}) {
            for (int x : libres) {
                MatrizInt prueba = m;
                int y = 0;
                while (prueba(x, y) != 0) ++y;
                prueba(x, y) = quien;
                const int r = BuscarCuatro(prueba);
                // A 3 is accepted as well: it means that the trial piece fills the board or leaves
                // both players with four.
                if (r == quien || r == 3) return x;
            }
        }
    }
    return libres[size_t(std::uniform_int_distribution<size_t>(0, libres.size() - 1)(rng))];
}

// The board after pulling out the bottom piece of a column.
MatrizInt TrasSacar(MatrizInt m, int x) {
    // The board is taken by value, so the caller's stays as it was. A column 1, 2, 1, 0, 0, 0 from
    // the bottom becomes 2, 1, 0, 0, 0, 0.
    for (int y = 0; y + 1 < m.filas(); ++y) m(x, y) = m(x, y + 1);
    // The loop copies down but leaves the top cell alone, so in a full column the top piece would
    // otherwise appear twice.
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
        // Only a clear win counts; a 3, from a full board or fours on both sides, does not.
        if (BuscarCuatro(prueba) == jugador) return true;
    }
    return false;
}

// The pull-out button a policy presses, or -1 to drop a piece instead: `random` pulls out
// at a coin toss, `greedy` when that wins or takes away the other's winning drop.
int ElegirSacar(const Ctrl_Game& game, bool greedy, std::mt19937_64& rng) {
    // Buttons are held by index, and the index is also the column the button pulls from. Inactive
    // ones cannot be pressed and are left out.
    std::vector<int> botones;
    for (size_t i = 0; i < game.lBotonesSacarFicha.size(); ++i)
        if (game.lBotonesSacarFicha[i]->activeInHierarchy()) botones.push_back(int(i));
    if (botones.empty()) return -1;
    if (!greedy) {
        // One draw decides between dropping and pulling out, and a second one picks the button
        // evenly.
        if (std::uniform_int_distribution<int>(0, 1)(rng) == 0) return -1;
        return botones[std::uniform_int_distribution<size_t>(0, botones.size() - 1)(rng)];
    }
    const MatrizInt& m = game.ctrlCaja->mPosicionesEstado;
    const int yo = game.turnoPlayerI, otro = 3 - yo;
    for (int c : botones)
        if (BuscarCuatro(TrasSacar(m, c)) == yo) return c;
    // Without a threat to answer, a pull-out that does not win has no use for this policy, so it
    // drops a piece.
    if (!PuedeGanar(m, otro)) return -1;
    for (int c : botones) {
        const MatrizInt tras = TrasSacar(m, c);
        // Accepts the first pull-out that neither completes the other's line nor leaves the other
        // a winning drop.
        if (BuscarCuatro(tras) != otro && !PuedeGanar(tras, otro)) return c;
    }
    return -1;
}

}  // namespace

// Returns 1 or 2 for the one player with four, 3 when both have four or the board is full without
// a line, and -1 when play goes on. The whole board is scanned, with no early return at the first
// four, since the other player may have one too.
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
            // Any other value makes the cell count as occupied but must not be used as an index
            // into `gana`.
            if (j == 1 || j == 2) gana[j] = gana[j] || CuatroDesde(m, x, y, j);
        }
    if (gana[1] && gana[2]) return 3;
    if (gana[1]) return 1;
    if (gana[2]) return 2;
    return lleno ? 3 : -1;
}

// Collects every fault instead of stopping at the first, so an empty result means that the number
// matrix and the piece matrix agree and no piece floats.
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
                // The checks below compare a piece with its cell's number, which makes no sense
                // when only one of the two is there.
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
            // Bombs and hammers are not expected to stay on the board as pieces, so any kind but
            // Normal is reported.
            if (f->tipo != vorlix::TipoFicha::Normal)
                fallos.push_back("the piece at " + celda(x, y) + " is not a normal piece");
        }
    return fallos;
}

std::optional<std::string> ParseSimulateArgs(std::vector<std::string> args, SimulateConfig& c) {
    using K = OptionSpec::Kind;
    ParsedArgs leidos;
    // The 0, 0 in the Choice entries only fill `min` and `max` to reach `choices`. The upper
    // bounds of the numbers fit an int, so the casts below lose nothing.
    if (auto e = ParseArgs(args,
                           {{"--matches", K::Whole, "a value", 1, 100000000},
                            {"--rules", K::Choice, "a value", 0, 0, "classic|crazy"},
                            {"--opponent", K::Choice, "a value", 0, 0, "cpu|2p"},
                            {"--policy", K::Text, "a value"},
                            {"--cpu-level", K::Whole, "a value", 1, 5},
                            {"--match", K::Whole, "a value", 0, 100000000 - 1},
                            {"--jump", K::Choice, "a value", 0, 0, "on|off"},
                            {"--trace", K::Text, "a file name"}},
                           leidos))
        return e;
    if (!leidos.rest().empty()) return "unexpected argument " + Quote(leidos.rest().front());
    if (auto n = leidos.Whole("--matches")) c.matches = int(*n);
    c.trace = leidos.Value("--trace").value_or("");
    // An optional without a value never equals a text, so leaving out --rules means classic and
    // leaving out --opponent means the computer. Both overwrite what `c` held before.
    c.crazy = leidos.Value("--rules") == "crazy";
    c.vsCpu = leidos.Value("--opponent") != "2p";
    const std::string politica = leidos.Value("--policy").value_or("random");
    c.greedy = politica == "greedy";
    if (politica.rfind("level:", 0) == 0) {
        // Six is the length of "level:". "level:3" leaves "3" and gives 3; "level:12" leaves two
        // characters and is refused.
        const std::string n = politica.substr(6);
        if (n.size() != 1 || n[0] < '1' || n[0] > '5')
            return "--policy level:N needs a level N from 1 to 5, not " + Quote(politica);
        c.policyLevel = n[0] - '0';
    } else if (politica != "random" && politica != "greedy") {
        return "--policy must be random, greedy or level:N, not " + Quote(politica);
    }
    if (auto n = leidos.Whole("--cpu-level")) c.cpuLevel = int(*n);
    // Without --matches the count is set to end at the chosen match: --match 4 gives 5. With both,
    // the number must lie inside the count, so --match 4 --matches 4 is refused.
    if (auto k = leidos.Whole("--match")) {
        c.onlyMatch = int(*k);
        if (!leidos.Has("--matches"))
            c.matches = c.onlyMatch + 1;
        else if (c.onlyMatch >= c.matches)
            return "--match " + std::to_string(c.onlyMatch) + " is not among the " +
                   std::to_string(c.matches) + " matches of --matches (they count from 0)";
    }
    c.timeJump = leidos.Value("--jump") != "off";
    // Every value here has been checked above: none needs quoting.
    c.replayArgs.clear();
    // Keeps the options that shape the play, each with a space before it, such as " --rules
    // crazy". ReplayCommand adds the seed and the match number.
    for (const char* o : {"--rules", "--opponent", "--policy", "--cpu-level"})
        if (auto v = leidos.Value(o))
            c.replayArgs.append(1, ' ').append(o).append(1, ' ').append(*v);
    return std::nullopt;
}

std::string SimulateReport::Json() const {
    // std::map iterates in key order, so the keys come out in the same order in every run. They
    // are written without escaping and must hold no quotes.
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
    // Fixed to three decimals. Wall time and frame counts are left out of this text, though the
    // report has them.
    std::snprintf(segundos, sizeof segundos, ",\"game_seconds\":%.3f", gameSeconds);
    return s + segundos + "}";
}

namespace {

// The human side of a match, as a finger plays it: reads the tutorial to its last page and
// closes it, and whenever a human may drop taps a pull-out button or a column as the policy
// picks.
class Jugador {
  public:
    // The seed is mixed with a constant so that this generator does not start from the bare number
    // the caller passed. A `nivel` of 0 means that the random or greedy policy plays instead of
    // the search.
    Jugador(Headless& h, bool greedy, int nivel, uint64_t seed)
        : h_(h), greedy_(greedy), nivel_(nivel), rng_(seed ^ 0x9e3779b97f4a7c15ull) {
        ia_.nivelIA = nivel;
    }

    // Acts before the next frame. True when it stepped that frame itself (a pull-out press).
    bool Actuar(Ctrl_Game& game) {
        if (game.vTutorial->activeInHierarchy())
            if (auto* tuto = game.vTutorial->Get<vorlix::Ctrl_Tutorial>()) {
                // Pages count from 0 and the loop stops on the last one: with three panels it
                // advances twice.
                while (tuto->ObtPanelAct() + 1 < int(tuto->lPanelesTutorial.size()))
                    tuto->AvanzarPanel(1);
                tuto->ClickCerrar();
            }
        // Against the computer only player 1 is human; in a two-player match this object plays
        // both sides.
        const bool humano = !game.ObtVsCpu() || game.turnoPlayerI == 1;
        if (!humano || !game.iniciado || !game.fichaAct->ready ||
            !game.fichaAct->object().activeInHierarchy())
            return false;
        if (nivel_ > 0) return ComoLaIA(game);
        // Pulling out is considered first; -1 means that the policy drops a piece instead.
        const int sacar = ElegirSacar(game, greedy_, rng_);
        if (sacar >= 0) {
            h_.Tap(h_.ScreenOf(game.lBotonesSacarFicha[size_t(sacar)]->position()));
            // The press gets its own frame here, and returning true makes Simulate skip its
            // Advance. The checker sees the change after the next frame, as it compares with the
            // last board it recorded.
            h_.Step();
            return true;
        }
        const Ctrl_Caja& caja = *game.ctrlCaja;
        const int c = ElegirColumna(caja.mPosicionesEstado, game.turnoPlayerI, greedy_, rng_);
        // The tap lands at the column's centre line and the height of the waiting piece. With
        // every column full nothing is tapped.
        if (c >= 0)
            h_.Tap(h_.ScreenOf({caja.ObtPosXColumna(c), game.fichaAct->object().position().y, 0}));
        return false;
    }

  private:
    // The computer's own choice for the player to move: its search sees the board from player
    // 2's side, so player 1's board is read with the players swapped.
    bool ComoLaIA(Ctrl_Game& game) {
        const Ctrl_Caja& caja = *game.ctrlCaja;
        // A copy, so the swap below does not reach the game's own board.
        MatrizInt m = caja.mPosicionesEstado;
        if (game.turnoPlayerI == 1)
            for (int x = 0; x < m.columnas(); ++x)
                for (int y = 0; y < m.filas(); ++y)
                    if (m(x, y) == 1 || m(x, y) == 2) m(x, y) = 3 - m(x, y);
        std::vector<vorlix::TipoTurno> tipos;
        // Passes the search no more upcoming turns than kTurnosVistos, or fewer when the list is
        // shorter.
        for (size_t i = 0;
             i < vorlix::Ctrl_TurnosLocos::kTurnosVistos && i < game.lTurnos->lTurnos.size(); ++i)
            tipos.push_back(game.lTurnos->lTurnos[i]->tipo);
        const vorlix::IA4Raya::Movimiento mov = ia_.CalcularMovIa(m, tipos);
        if (mov.iColumna < 0) return false;
        using vorlix::TipoFicha;
        if (mov.tipoMov == TipoFicha::Sacar) {
            const auto& boton = game.lBotonesSacarFicha.at(size_t(mov.iColumna));
            // When the button is not active nothing is tapped, and the choice is made again before
            // a later frame.
            if (!boton->activeInHierarchy()) return false;
            h_.Tap(h_.ScreenOf(boton->position()));
            h_.Step();
            return true;
        }
        // The kind as the bomb and hammer buttons choose it: a press selects, a second one
        // puts the normal piece back.
        const TipoFicha elegido = game.ObtTipoSeleccionado();
        if (elegido != mov.tipoMov) {
            // With the bomb selected and a normal piece wanted, `boton` is the bomb, whose second
            // press puts the normal piece back. With a hammer wanted, the hammer button is pressed
            // directly.
            const TipoFicha boton = mov.tipoMov == TipoFicha::Normal ? elegido : mov.tipoMov;
            if (boton == TipoFicha::Bomba) game.ClickBomba();
            if (boton == TipoFicha::Martillo) game.ClickMartillo();
        }
        h_.Tap(h_.ScreenOf(
            {caja.ObtPosXColumna(mov.iColumna), game.fichaAct->object().position().y, 0}));
        return false;
    }

    // Held by reference, so the Headless must outlive this player.
    Headless& h_;
    bool greedy_;
    int nivel_;
    vorlix::IA4Raya ia_;
    std::mt19937_64 rng_;
};

}  // namespace

void ComprobadorPartida::Partida(const Ctrl_Caja* caja) {
    caja_ = caja;
    // The model starts from the board as it is, not from an empty one. The piece list starts as
    // all null, so pieces already present make the first Frame see a change.
    modelo_ = caja->ObtEstado();
    ultimo_ = caja->mPosicionesEstado;
    ultimasFichas_.assign(size_t(ultimo_.columnas() * ultimo_.filas()), nullptr);
}

// Follows the order of the timeline: a drop or pull-out is played in the model, removals are
// counted, and the line check that follows judges the outcome.
void ComprobadorPartida::Evento(const TraceEvent& e) {
    using vorlix::reglas::Jugada;
    if (const auto* d = e.as<ev::Drop>()) {
        JugarEnModelo(d->kind == "bomba"      ? Jugada::Bomba
                      : d->kind == "martillo" ? Jugada::Martillo
                                              : Jugada::Normal,
                      d->column, d->player);
        // Zero starts the count for this bomb; -1 means that no bomb is pending, and then removals
        // are not counted.
        if (d->kind == "bomba") quitadasBomba_ = 0;
        if (d->kind == "martillo") columnaMartillo_ = d->column;
    } else if (const auto* p = e.as<ev::Pullout>()) {
        JugarEnModelo(Jugada::Sacar, p->column, p->player);
    } else if (const auto* r = e.as<ev::Remove>()) {
        if (r->how == "bomb" && quitadasBomba_ >= 0) ++quitadasBomba_;
    } else if (const auto* c = e.as<ev::Check>()) {
        // No match has been announced while caja_ is null, so there is nothing to compare.
        if (caja_) Comprobacion(c->result);
    }
}

void ComprobadorPartida::JugarEnModelo(vorlix::reglas::Jugada jugada, int columna, int jugador) {
    const vorlix::reglas::Resultado r =
        vorlix::reglas::Aplicar(modelo_, {jugada, columna, jugador});
    if (!r.valida)
        violar_("the rules refuse a " + std::to_string(int(jugada)) + " of player " +
                std::to_string(jugador) + " in column " + std::to_string(columna));
    // The model takes the returned state even after a refusal, so the check can go on with later
    // moves.
    modelo_ = r.estado;
}

void ComprobadorPartida::Frame() {
    // The full check runs only when a cell or piece has changed, so a fault on a board that stands
    // still is reported once, not in every frame.
    if (!Cambio()) return;
    for (const std::string& fallo : ComprobarTablero(*caja_)) violar_(fallo);
    Recordar();
}

// The board as it stands now, for the next frame's comparison (its size may differ from the
// one at the start of the match).
void ComprobadorPartida::Recordar() {
    // ultimo_ must be set first, since Indice takes the number of rows from it.
    ultimo_ = caja_->mPosicionesEstado;
    ultimasFichas_.assign(size_t(ultimo_.columnas() * ultimo_.filas()), nullptr);
    for (int x = 0; x < ultimo_.columnas(); ++x)
        for (int y = 0; y < ultimo_.filas(); ++y) ultimasFichas_[Indice(x, y)] = Ficha(x, y);
}

size_t ComprobadorPartida::Indice(int x, int y) const {
    // Cells are laid out column by column: with 6 rows, cell (2, 3) is at index 15.
    return size_t(x * ultimo_.filas() + y);
}

const void* ComprobadorPartida::Ficha(int x, int y) const {
    // The address serves only for comparison and is never dereferenced, so the piece may be gone
    // by the next frame.
    return caja_->mFichas(x, y).get();
}

bool ComprobadorPartida::Cambio() const {
    if (!(caja_->mPosicionesEstado == ultimo_)) return true;
    // Equal numbers can hide a piece replaced by another of the same player, so the pieces are
    // compared as well.
    for (int x = 0; x < ultimo_.columnas(); ++x)
        for (int y = 0; y < ultimo_.filas(); ++y)
            if (Ficha(x, y) != ultimasFichas_[Indice(x, y)]) return true;
    return false;
}

void ComprobadorPartida::Comprobacion(int resultado) {
    const MatrizInt& m = caja_->mPosicionesEstado;
    // Set by the last hammer drop. Its column must be empty by now, and one report is enough
    // however many pieces remain.
    if (columnaMartillo_ >= 0)
        for (int y = 0; y < m.filas(); ++y)
            if (m(columnaMartillo_, y) != 0) {
                violar_("the hammer left a piece in column " + std::to_string(columnaMartillo_));
                break;
            }
    if (quitadasBomba_ > 3) violar_("a bomb took " + std::to_string(quitadasBomba_) + " pieces");
    // Both marks are cleared so that the next check does not judge ordinary moves by this hammer
    // or bomb.
    columnaMartillo_ = quitadasBomba_ = -1;
    // The game's result is held against two separate judges: the four-finder here and the rules'
    // own check further down.
    const int propio = BuscarCuatro(m);
    if (resultado != propio)
        violar_("the line check says " + std::to_string(resultado) + ", the four-finder " +
                std::to_string(propio));
    const vorlix::reglas::Estado tablero = caja_->ObtEstado();
    if (!(tablero == modelo_)) {
        // The model is copied cell by cell into a matrix because that is the form the board
        // printer is given.
        MatrizInt modelo(vorlix::reglas::kColumnas, vorlix::reglas::kFilas);
        for (int x = 0; x < modelo.columnas(); ++x)
            for (int y = 0; y < modelo.filas(); ++y) modelo(x, y) = modelo_(x, y);
        violar_("the board differs from the rules model, which has\n  " +
                vorlix::TextoDeTablero(modelo));
    }
    // Run on the real board, not on the model, so a difference between the two does not also show
    // up as a wrong verdict.
    const int reglas = vorlix::reglas::Comprobar4Raya(tablero);
    if (resultado != reglas)
        violar_("the line check says " + std::to_string(resultado) + ", the rules model " +
                std::to_string(reglas));
    modelo_ = tablero;  // one disagreement is reported once
}

namespace {

// The report's tallies out of the timeline: turn kinds, results and special effects.
void Contar(SimulateReport& informe, const TraceEvent& e) {
    auto sumar = [](std::map<std::string, int>& m, const std::string& clave) {
        // Only keys already in the map are counted; an unlisted turn kind or result is passed
        // over. The effects below use [] and so create their keys.
        if (auto it = m.find(clave); it != m.end()) ++it->second;
    };
    if (const auto* t = e.as<ev::Turn>()) {
        sumar(informe.turnKinds, std::string(t->kind));
    } else if (const auto* f = e.as<ev::End>()) {
        sumar(informe.results, std::to_string(f->result));
    } else if (const auto* d = e.as<ev::Drop>()) {
        if (d->kind == "bomba") ++informe.effects["bomb"];
        if (d->kind == "martillo") ++informe.effects["hammer"];
    } else if (e.kind() == EventKind::Pullout) {
        ++informe.effects["pullout"];
    }
}

// A player closes an advert that the replay brought up, and answers the rating prompt, so that
// neither covers the next match.
void CerrarVentanas() {
    // The cast gives null when the advert service is of another type, and then there is no advert
    // to close.
    if (auto* casa = dynamic_cast<HouseAds*>(&Services::Ads()))
        if (casa->Shown(HouseAds::Kind::Interstitial)) casa->Close(HouseAds::Kind::Interstitial);
    if (vorlix::GameManager::Instance->vRate && vorlix::GameManager::Instance->vRate->activeSelf())
        vorlix::GameManager::Instance->RateNo();
}

}  // namespace

std::string ReplayCommand(const SimulateConfig& config, uint64_t seed, int match) {
    // replayArgs brings its own leading spaces. Seed 7, " --rules crazy" and match 3 give "vorlix
    // simulate --seed 7 --rules crazy --match 3 --trace -".
    return "vorlix simulate --seed " + std::to_string(seed) + config.replayArgs + " --match " +
           std::to_string(match) + " --trace -";
}

SimulateReport Simulate(const SimulateConfig& config, uint64_t seed) {
    const auto inicio = std::chrono::steady_clock::now();
    SimulateReport informe;

    Headless h;
    h.audio().SetLimit(0);  // nothing here reads what was played
    h.SetTimeJump(config.timeJump);
    h.SetCheckStill(config.checkStill);
    // The analytics check answers in the frame after it starts, never from a thread.
    WorkOnEngine trabajo(h.engine());
    const Ctrl_Caja* caja = nullptr;
    bool visto = config.onlyMatch < 0;  // this match is counted, checked and written
    int partida = 0;
    // Captures by reference, so `partida`, `caja` and `visto` are those of the moment of the
    // violation. The time given counts from the loading of the screen.
    auto violar = [&](const std::string& que) {
        if (!visto) return;
        ++informe.violations;
        if (informe.firstViolations.size() < kViolacionesMostradas)
            informe.firstViolations.push_back(
                "match " + std::to_string(partida) + ", t " +
                std::to_string(h.engine().time() - h.engine().screenLoadedAt()) + ": " + que +
                "\n  board " + (caja ? vorlix::TextoDeTablero(caja->mPosicionesEstado) : "?") +
                "\n  replay: " + ReplayCommand(config, seed, partida));
    };
    ComprobadorPartida comprobador(violar);
    Jugador jugador(h, config.greedy, config.policyLevel, seed);

    // Every event of the timeline is counted and checked, and written when asked for.
    auto escribir = [&] {
        // A trace file takes precedence over the terminal when both are set.
        if (config.traceFile)
            Trace::Open([&](const std::string& linea) { config.traceFile->Write(linea + '\n'); });
        else if (config.traceToOutput)
            Trace::Open([](const std::string& linea) { std::cout << linea << '\n'; });
    };
    // Opened before the screen loads when all matches or match 0 are wanted; a later match opens
    // its trace in the loop.
    if (config.onlyMatch <= 0) escribir();
    const int observador = Trace::Observe([&](const TraceEvent& e) {
        // Tallies cover only the matches that count, but the checker gets every event, so its
        // model stays in step during the others.
        if (visto) Contar(informe, e);
        comprobador.Evento(e);
    });

    auto fijarNivel = [&] {
        // Called again before each later match, so a level changed during play does not carry
        // over. A cpuLevel of 0 leaves the stored preference alone.
        if (config.cpuLevel > 0) Prefs::SetInt(vorlix::PrefKeys::IaNivel, config.cpuLevel);
    };
    fijarNivel();
    Trace::SetMatch(0);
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
        // Cleared after each match so that the captured lines do not pile up over a long run.
        registro.Clear();
    };
    // A single match is reached by playing all before it: onlyMatch 3 runs 0 to 3 and counts only
    // 3, so whatever earlier matches carry forward is there.
    const int hasta = config.onlyMatch >= 0 ? config.onlyMatch + 1 : config.matches;
    for (; partida < hasta; ++partida) {
        visto = config.onlyMatch < 0 || partida == config.onlyMatch;
        Trace::SetMatch(partida);
        if (partida > 0 && partida == config.onlyMatch) escribir();
        if (partida > 0) {
            fijarNivel();
            // The next match, as the end window's replay button starts it.
            h.engine().FindComponent<Ctrl_Game>()->ClickReplay();
            h.Step();
            // ...and closes the advert it may bring up.
            if (auto* casa = dynamic_cast<HouseAds*>(&Services::Ads()))
                if (casa->Shown(HouseAds::Kind::Interstitial))
                    casa->Close(HouseAds::Kind::Interstitial);
        }
        // Looked up anew for each match, after the replay's step, together with the board the
        // checker is to watch.
        Ctrl_Game* game = h.engine().FindComponent<Ctrl_Game>();
        caja = game->ctrlCaja.get();
        comprobador.Partida(caja);
        const double t0 = h.engine().time();
        const long long frame0 = h.engine().frame();
        long long saltados = 0;
        while (!game->vFin->activeSelf() &&
               h.engine().time() - t0 < config.maxSecondsPerMatch - 1e-6) {
            // The player acts before the frame advances, so a tap is handled in the frame that
            // follows it.
            if (jugador.Actuar(*game)) continue;
            saltados += h.Advance();
            comprobador.Frame();
        }
        // The end window is the sign of a finished match; without it the loop ended on time, which
        // counts as a violation.
        if (!game->vFin->activeSelf()) violar("the match did not end within the time limit");
        CerrarVentanas();
        if (visto) {
            informe.gameSeconds += h.engine().time() - t0;
            informe.frames += h.engine().frame() - frame0;
            informe.framesSkipped += saltados;
            ++informe.matches;
        }
        errores();
        // The callback gets the number of matches played so far, counted from 1 and including
        // those not tallied.
        if (config.afterMatch) config.afterMatch(partida + 1);
    }
    errores();
    // The observer refers to local variables of this function, so it must be removed before they
    // go out of scope.
    Trace::Forget(observador);
    if (config.traceFile || config.traceToOutput) Trace::Close();
    // Reports the forced level, or else the preference as it stands after the last match.
    informe.level = config.cpuLevel > 0 ? config.cpuLevel
                                        : Prefs::GetInt(vorlix::PrefKeys::IaNivel,
                                                        vorlix::PrefKeys::IaNivelDefault);
    informe.stillFramesThatChanged = h.stillFramesThatChanged();
    informe.stillJumps = h.stillJumps();
    informe.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    return informe;
}

}  // namespace vx::cli
