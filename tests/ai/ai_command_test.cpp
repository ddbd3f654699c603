// `vorlix ai` and `vorlix bench` as the program runs them.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "ai/bench.h"
#include "ai/ia4raya.h"
#include "ai/oracle.h"
#include "ai/posiciones.h"
#include "ai/tableros.h"
#include "board/texto_tablero.h"
#include "cli/command.h"
#include "core/log.h"
#include "core/random.h"

namespace {

// What one command run left behind: its exit code and the text of each stream, kept apart so a
// test can tell output from error messages.
struct Resultado {
    int codigo;
    std::string salida;
    std::string errores;
};

// Finds the command's handler by name in the program's own table and calls it in this process,
// with both standard streams redirected into strings. An unknown name fails the test and gives
// code -1 with empty texts.
Resultado Ejecutar(const std::string& orden, const std::vector<std::string>& args,
                   vx::cli::Options options = {}) {
    vx::cli::Handler run = nullptr;
    for (const auto& c : vx::cli::Commands())
        if (orden == c.name) run = c.run;
    EXPECT_NE(run, nullptr) << orden;
    if (!run) return {-1, "", ""};
    std::ostringstream out, err;
    // The string buffers are locals, so the old buffers must be put back before returning;
    // otherwise std::cout and std::cerr would point at destroyed objects.
    auto* viejoOut = std::cout.rdbuf(out.rdbuf());
    auto* viejoErr = std::cerr.rdbuf(err.rdbuf());
    const int codigo = run(args, options);
    std::cout.rdbuf(viejoOut);
    std::cerr.rdbuf(viejoErr);
    // The log echo is shared by the whole process, so it is set on again here whatever state the
    // command left it in.
    vx::Log::SetEcho(true);
    return {codigo, out.str(), err.str()};
}

using pruebas_ia::kGana2;
using pruebas_ia::kVacio;

// The three 2s in the bottom row are worth 18 for position plus 6000 for the open end. With player
// 2 to move the 6000 counts three times, 18 + 18000 = 18018; with player 1 to move it counts once,
// 6018.
TEST(AiCommand, EvalPrintsTheEvaluationForTheGivenPlayer) {
    EXPECT_EQ(Ejecutar("ai", {"eval", kVacio, "1"}).salida, "0\n");
    EXPECT_EQ(
        Ejecutar("ai", {"eval", "......./......./......./......./......./222....", "2"}).salida,
        "18018\n");
    EXPECT_EQ(
        Ejecutar("ai", {"eval", "......./......./......./......./......./222....", "1"}).salida,
        "6018\n");
}

TEST(AiCommand, CandidatesListsTheSearchValuesInCandidateOrder) {
    const Resultado r = Ejecutar("ai", {"candidates", kVacio, "normal"});
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(r.salida,
              "[{\"column\": 0, \"kind\": \"Normal\", \"value\": 503}, {\"column\": 1, \"kind\": "
              "\"Normal\", \"value\": 503}, {\"column\": 2, \"kind\": \"Normal\", \"value\": 504}, "
              "{\"column\": 3, \"kind\": \"Normal\", \"value\": 506}, {\"column\": 4, \"kind\": "
              "\"Normal\", \"value\": 504}, {\"column\": 5, \"kind\": \"Normal\", \"value\": 503}, "
              "{\"column\": 6, \"kind\": \"Normal\", \"value\": 503}]\n");
    // A pull-out turn, then kinds padded with normal turns: the same as naming them all.
    const std::string tablero = "......./......./......./......./.1.1..1/2221222";
    // Only two kinds are named here; the run below spells out all five and must print the same
    // text.
    const Resultado corta = Ejecutar("ai", {"candidates", tablero, "sacar,bomba"});
    EXPECT_EQ(corta.salida,
              Ejecutar("ai", {"candidates", tablero, "sacar,bomba,normal,normal,normal"}).salida);
    // Column 0 has one of player 2's own pieces at the bottom, so a pull-out is offered there.
    EXPECT_NE(corta.salida.find("{\"column\": 0, \"kind\": \"Sacar\", \"value\": "),
              std::string::npos);
    vx::Log::Capture silencio;
    // The expected list comes from the reference's own search and is formatted by hand below, so
    // both the values and the JSON layout are checked independently of the command.
    const auto esperados = oracle::Referencia().Valorar(
        vorlix::TableroDeTexto(tablero),
        {vorlix::TipoTurno::sacar, vorlix::TipoTurno::bomba, vorlix::TipoTurno::normal,
         vorlix::TipoTurno::normal, vorlix::TipoTurno::normal});
    std::string lista;
    for (const auto& c : esperados) {
        lista += lista.empty() ? "[" : ", ";
        // A pull-out turn yields only normal drops and pull-outs, so two names cover every
        // candidate here.
        lista += "{\"column\": " + std::to_string(c.iColumna) + ", \"kind\": \"" +
                 (c.tipoMov == vorlix::TipoFicha::Sacar ? "Sacar" : "Normal") +
                 "\", \"value\": " + std::to_string(c.hValor) + "}";
    }
    EXPECT_EQ(corta.salida, lista + "]\n");
}

TEST(AiCommand, MovePlaysAsTheGameWouldWithTheLevelAndSeed) {
    EXPECT_EQ(Ejecutar("ai", {"move", kGana2, "normal", "--level", "5"}).salida,
              "{\"column\": 3, \"kind\": \"Normal\"}\n");
    EXPECT_NE(Ejecutar("ai", {"move", kGana2, "bomba"}).salida.find("\"kind\": \"Bomba\"}"),
              std::string::npos);
    // At level 1 the first draw decides between a random move and a search, so the move depends on
    // the seed. The opponent called directly gives the expected move for each seed.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        vx::cli::Options o;
        o.seed = seed;
        vorlix::IA4Raya ia;
        ia.nivelIA = 1;
        // Seeding comes right before the direct call so that its draws start where the command's
        // do. That call uses up draws, so the command matches only if it seeds again from the
        // option.
        vx::Random::Seed(seed);
        vx::Log::Capture silencio;
        const auto m = ia.CalcularMovIa(vorlix::TableroDeTexto(kGana2),
                                        std::vector(5, vorlix::TipoTurno::normal));
        EXPECT_EQ(Ejecutar("ai", {"move", kGana2, "normal", "--level", "1"}, o).salida,
                  "{\"column\": " + std::to_string(m.iColumna) + ", \"kind\": \"Normal\"}\n");
    }
}

// Code 2 marks a request that is badly formed, code 1 a well-formed one that cannot be answered,
// as with a move on a full board. Either way nothing may reach standard output.
TEST(AiCommand, MalformedInputIsRejectedWithAReason) {
    const std::string kLleno = "2121212/1212121/1212121/2121212/2121212/1212121";
    struct Caso {
        std::vector<std::string> args;
        int codigo;
        // Text that must occur somewhere in the error output. Where it ends in a newline, it also
        // fixes how that message line ends.
        const char* motivo;
    } casos[] = {
        {{}, 2, "expected a subcommand"},
        {{"eval", kVacio}, 2, "expected a subcommand"},
        {{"guess", kVacio, "1"}, 2, "unknown subcommand 'guess'"},
        {{"eval", kVacio, "3"}, 2, "turn '3'"},
        {{"eval", kVacio, "1x"}, 2, "turn '1x'"},
        {{"eval", "......./......./......./......./.......", "1"}, 2, "six rows"},
        {{"eval", std::string(kVacio) + "/", "1"}, 2, "six rows"},
        {{"eval", "......./......./......./......./......./......", "1"},
         2,
         "expected seven cells"},
        {{"eval", "......./......./......./......./......./..x....", "1"}, 2, "cell 3: 'x'"},
        {{"eval", "......./......./......./......./1....../.......", "1"},
         2,
         "a piece above an empty cell"},
        {{"candidates", kVacio, "normal,Bomba"}, 2, "turn kind 'Bomba'"},
        {{"candidates", kVacio, "normal,"}, 2, "a name is missing"},
        {{"candidates", kVacio, ""}, 2, "a name is missing"},
        {{"candidates", kVacio, "normal,normal,normal,normal,normal,normal"}, 2, "at most five"},
        {{"candidates", kVacio, "normal", "--level", "3"}, 2, "--level belongs to 'ai move'"},
        {{"move", kVacio, "normal", "--level", "0"},
         2,
         "--level takes a whole number from 1 to 5, not '0'"},
        {{"move", kVacio, "normal", "--level", "six"}, 2, "not 'six'"},
        {{"move", kVacio, "normal", "--level", "+3"}, 2, "not '+3'"},
        {{"move", kVacio, "normal", "--level", " 3"}, 2, "not ' 3'"},
        {{"move", kVacio, "normal", "--level"}, 2, "vorlix ai: --level needs a value\n"},
        {{"move", kVacio, "--level", "normal"}, 2, "vorlix ai: --level takes a whole number"},
        {{"move", kVacio, "normal", "--level", "2", "--level", "3"},
         2,
         "vorlix ai: --level is given twice\n"},
        {{"move", kVacio, "normal", "--depth", "3"}, 2, "vorlix ai: unknown option '--depth'\n"},
        {{"move", kLleno, "normal"}, 1, "the board is full"},
    };
    for (const auto& c : casos) {
        const Resultado r = Ejecutar("ai", c.args);
        EXPECT_EQ(r.codigo, c.codigo) << c.motivo;
        EXPECT_EQ(r.salida, "") << c.motivo;
        EXPECT_NE(r.errores.find(c.motivo), std::string::npos) << r.errores;
    }
    // A full board is still a valid question for the candidate list: the answer is an empty array,
    // while asking for a move on it fails above.
    EXPECT_EQ(Ejecutar("ai", {"candidates", kLleno, "normal"}).salida, "[]\n");
}

// Reads the first line of the recorded file, without its newline. The path starts from the source
// directory, so the working directory does not matter; a file that cannot be opened gives an empty
// string.
std::string FirmaGuardada() {
    std::ifstream f(std::string(VORLIX_SOURCE_DIR) + "/tests/ai/bench_signature.txt");
    std::string linea;
    std::getline(f, linea);
    return linea;
}

TEST(Bench, PrintsTheRecordedSignature) {
    const Resultado r = Ejecutar("bench", {});
    EXPECT_EQ(r.codigo, 0);
    // Only the first line is compared. The time differs from run to run, so the check below asks
    // just for its presence.
    EXPECT_EQ(r.salida.substr(0, r.salida.find('\n')), FirmaGuardada());
    EXPECT_NE(r.salida.find("\ntime "), std::string::npos);
}

// Plays the turns (kind, column) from the empty board, players taking turns from `primero`;
// the match must go on after every turn.
vorlix::MatrizInt Jugar(int primero, const std::vector<std::pair<vorlix::TipoTurno, int>>& turnos) {
    vorlix::MatrizInt m(7, 6);
    int jugador = primero;
    for (const auto& [tipo, columna] : turnos) {
        bool jugado = false;
        // Each turn is looked up among the reference's possible moves, so pieces land where the
        // rules put them and an illegal turn finds no match.
        for (const auto& mov : oracle::ObtMovsPosibles(m, tipo, jugador)) {
            // A pull-out turn can offer two moves in the same column; skipping the pull-out leaves
            // the drop as the one meant.
            if (mov.iColumna != columna || mov.tipoMov == vorlix::TipoFicha::Sacar) continue;
            m = mov.mResultado;
            jugado = true;
            break;
        }
        EXPECT_TRUE(jugado) << "column " << columna;
        // Estado gives -1 while nobody has won and the match can continue.
        EXPECT_EQ(pruebas_ia::Estado(m), -1) << vorlix::TextoDeTablero(m);
        // Swaps the players: 3 - 1 = 2 and 3 - 2 = 1.
        jugador = 3 - jugador;
    }
    // Holds for both lists used below: 13 turns starting with player 1, and 12 turns starting with
    // player 2, each end with player 2 next.
    EXPECT_EQ(jugador, 2) << "the computer is to move";
    return m;
}

TEST(Bench, NamedBoardsAreReachedInPlay) {
    using T = vorlix::TipoTurno;
    std::vector<std::pair<T, int>> medio;
    for (int c : {3, 3, 2, 4, 4, 2, 5, 1, 1, 5, 6, 0, 3}) medio.push_back({T::normal, c});
    EXPECT_EQ(vorlix::TextoDeTablero(Jugar(1, medio)), vorlix::ia::bench::kMedioJuego);
    // Both hammers go to columns that are still empty at that point, so the other ten turns are
    // the ones that drop pieces.
    const std::vector<std::pair<T, int>> pesado = {
        {T::normal, 0}, {T::normal, 3},   {T::normal, 1}, {T::normal, 1},
        {T::normal, 6}, {T::martillo, 4}, {T::normal, 2}, {T::martillo, 5},
        {T::normal, 4}, {T::normal, 3},   {T::normal, 5}, {T::normal, 6}};
    EXPECT_EQ(vorlix::TextoDeTablero(Jugar(2, pesado)), vorlix::ia::bench::kPesado);
}

// Running the same benchmark on the reference shows that the recorded signature follows from the
// rules of the search and is not just a snapshot of the game's faster opponent.
TEST(Bench, TheReferenceGivesTheSameSignature) {
    vx::Log::Capture silencio;
    oracle::Referencia referencia;
    EXPECT_EQ(vorlix::ia::bench::Ejecutar(referencia).Texto(), FirmaGuardada());
}

}  // namespace
