#pragma once
// Whole matches played headless through the real match screen, the human side driven by taps
// on the columns (`vorlix simulate`). Three parts: the player (a policy's taps), the checker
// (ComprobadorPartida: the board's invariants after every frame in which a matrix changed,
// every line check against an independent four-finder and against the rules model playing the
// same actions) and the counters of the report; the last two observe the timeline
// (core/trace.h).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "board/types.h"
#include "rules/reglas.h"

namespace vorlix {
class Ctrl_Caja;
}
namespace vx {
class OutputFile;
struct TraceEvent;
}

namespace vx::cli {

struct SimulateConfig {
    int matches = 1;
    bool crazy = false;
    bool vsCpu = true;
    bool greedy = false;
    // The human side plays the computer's own search at this level (1 … 5); 0: the policy
    // above.
    int policyLevel = 0;
    // The computer's level for every match of the run (1 … 5); 0: it follows the results.
    int cpuLevel = 0;
    // Only this match (its number in the trace) is counted, checked and written; the matches
    // before it are played unseen, so that it starts as it does in the whole run. -1: all.
    int onlyMatch = -1;
    // Frames in which nothing happens are skipped (Headless::SetTimeJump); off, every frame
    // is stepped. The timeline is the same.
    bool timeJump = true;
    // With the jump, the frame before each jump that the components call still is stepped and
    // compared with what was shown before it (Headless::SetCheckStill), for tests.
    bool checkStill = false;
    // The arguments that shape the run (rules, opponent, policy, levels), as given: a
    // violation's message ends with the command that replays its match.
    std::string replayArgs;
    std::string trace;                // JSON Lines file, or empty
    OutputFile* traceFile = nullptr;  // that file, opened by the caller (core/files.h)
    bool traceToOutput = false;       // `--trace -`: the lines go to standard output
    double maxSecondsPerMatch = 600;  // game time: a match that hangs
    // Called after each match with the number played so far (a benchmark reads the
    // process's memory there).
    std::function<void(int)> afterMatch;
};

// Parses the subcommand's arguments; an error text on bad ones.
std::optional<std::string> ParseSimulateArgs(std::vector<std::string> args, SimulateConfig& out);

struct SimulateReport {
    int matches = 0;
    std::map<std::string, int> results{{"1", 0}, {"2", 0}, {"3", 0}};
    std::map<std::string, int> turnKinds{
        {"normal", 0}, {"bomba", 0}, {"martillo", 0}, {"sacar", 0}, {"torcido", 0}};
    std::map<std::string, int> effects{{"bomb", 0}, {"hammer", 0}, {"pullout", 0}};
    int violations = 0;
    std::vector<std::string> firstViolations;  // the first few, each with its board
    int level = 0;
    double gameSeconds = 0;
    // Not in the summary, which the arguments decide byte for byte.
    double wallSeconds = 0;
    // With checkStill: the frames called still that changed something (none is right).
    long long stillFramesThatChanged = 0;
    // Jumps made on the components' word (Headless::stillJumps).
    long long stillJumps = 0;
    // Frames of the counted matches, and how many of them the time jump skipped.
    long long frames = 0;
    long long framesSkipped = 0;

    std::string Json() const;
};

// The result of a board by an independent scan: -1 play goes on, 1 or 2 that player has four
// in a line, 3 a draw (both have one, or the board is full).
int BuscarCuatro(const vorlix::MatrizInt& m);

// What is wrong with the board's state: cells above an empty cell, the board matrix, the
// piece matrix and the pieces' own cells disagreeing. Empty when all is well.
std::vector<std::string> ComprobarTablero(const vorlix::Ctrl_Caja& caja);

// What must hold of the board during a match: its invariants after every frame in which a
// matrix changed (ComprobarTablero), the end of each special effect at the next line check (the
// hammer empties its column, a bomb takes at most three pieces), and every line check against
// the independent four-finder and the rules model, which plays every drop and pull-out. Fed the
// timeline's events and the frames; says what is wrong through `violar`.
class ComprobadorPartida {
  public:
    using Violacion = std::function<void(const std::string& que)>;
    explicit ComprobadorPartida(Violacion violar) : violar_(std::move(violar)) {}

    // The board of the match that starts.
    void Partida(const vorlix::Ctrl_Caja* caja);
    void Evento(const TraceEvent& e);
    // After a frame: the invariants, when a matrix changed.
    void Frame();

  private:
    void Recordar();
    bool Cambio() const;
    void Comprobacion(int resultado);
    size_t Indice(int x, int y) const;
    const void* Ficha(int x, int y) const;
    void JugarEnModelo(vorlix::reglas::Jugada jugada, int columna, int jugador);

    Violacion violar_;
    const vorlix::Ctrl_Caja* caja_ = nullptr;
    // The effect under way, for the checks at its end: the hammer's column, the bomb's count.
    int columnaMartillo_ = -1;
    int quitadasBomba_ = -1;
    // The board as last checked.
    vorlix::MatrizInt ultimo_;
    std::vector<const void*> ultimasFichas_;
    // The board as the rules model plays the same actions; compared at every check.
    vorlix::reglas::Estado modelo_;
};

// Plays the matches on the engine of the running platform (StartPlatform has run, with
// `seed`).
SimulateReport Simulate(const SimulateConfig& config, uint64_t seed);

// The command that replays match `match` of a run with these arguments and seed.
std::string ReplayCommand(const SimulateConfig& config, uint64_t seed, int match);

}  // namespace vx::cli
