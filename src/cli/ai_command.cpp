// `vorlix ai`: the computer opponent on a board given on the command line.
//
//   vorlix ai eval BOARD TURN                    the evaluation with player TURN to move
//   vorlix ai candidates BOARD KINDS             the computer's candidates with their values
//   vorlix ai move BOARD KINDS [--level L] [--seed S]   the computer's move
//
// BOARD is board text (board/texto_tablero.h): six rows from the top down, separated by '/',
// each of seven cells '.', '1' or '2'.
// KINDS names up to five turn kinds (normal, bomba, martillo, sacar, torcido), comma-separated,
// the computer's turn first; missing ones are normal turns.
#include <charconv>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ai/ia4raya.h"
#include "board/texto_tablero.h"
#include "cli/command.h"
#include "core/log.h"
#include "core/random.h"

namespace {

using vorlix::IA4Raya;
using vorlix::MatrizInt;
using vorlix::TipoFicha;
using vorlix::TipoTurno;

constexpr const char* kUso =
    "usage: vorlix ai eval BOARD TURN\n"
    "       vorlix ai candidates BOARD KINDS\n"
    "       vorlix ai move BOARD KINDS [--level 1-5] [--seed S]\n"
    "BOARD: six rows from the top, separated by '/', each seven of '.', '1', '2'\n"
    "KINDS: up to five of normal, bomba, martillo, sacar, torcido, comma-separated\n";

// Thrown by the argument readers below and caught only in RunAi, so none of them needs a return
// value for failure.
struct Error {
    std::string texto;
};

MatrizInt TableroDelArgumento(const std::string& s) {
    std::string error;
    // LeerTablero gives no board when the text is bad and leaves the reason in `error`, which
    // becomes the refusal's text.
    std::optional<MatrizInt> m = vorlix::LeerTablero(s, error);
    if (!m) throw Error{error};
    return *std::move(m);
}

// Reads the comma-separated names and pads the list with normal turns, so the result has exactly
// five entries. "bomba,sacar" gives bomba, sacar, normal, normal, normal.
std::vector<TipoTurno> LeerTipos(const std::string& s) {
    static const char* const kNombres[] = {"normal", "bomba", "martillo", "sacar", "torcido"};
    std::vector<TipoTurno> tipos;
    std::stringstream in(s);
    std::string nombre;
    bool hay = false;
    while (std::getline(in, nombre, ',')) {
        hay = true;
        // The index of the name found is cast straight to TipoTurno, so kNombres must stay in the
        // order of that enum's values. An empty name, as in "normal,,bomba", matches none and is
        // refused here too.
        int k = 0;
        while (k < 5 && nombre != kNombres[k]) ++k;
        if (k == 5)
            throw Error{"turn kind " + vx::cli::Quote(nombre) +
                        ": expected normal, bomba, martillo, sacar or torcido"};
        tipos.push_back(TipoTurno(k));
    }
    // getline yields nothing for an empty text and no last empty field after a trailing comma, so
    // both cases need this test. `hay` is tested first because back() may not be called on an
    // empty string.
    if (!hay || s.back() == ',')
        throw Error{"turn kinds " + vx::cli::Quote(s) + ": a name is missing"};
    // The length is checked before resize, which would otherwise silently cut a sixth kind off.
    if (tipos.size() > 5) throw Error{"turn kinds " + vx::cli::Quote(s) + ": at most five"};
    tipos.resize(5, TipoTurno::normal);
    return tipos;
}

int LeerEntero(const std::string& s, int min, int max, const char* que) {
    int v = 0;
    // from_chars takes no leading space or plus sign and reports overflow through `ec`. Comparing
    // `fin` with the end of the text refuses leftovers such as "2x".
    const auto [fin, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || fin != s.data() + s.size() || v < min || v > max)
        throw Error{std::string(que) + " " + vx::cli::Quote(s) + ": expected " +
                    std::to_string(min) + " to " + std::to_string(max)};
    return v;
}

const char* NombreTipo(TipoFicha t) {
    switch (t) {
        case TipoFicha::Normal:
            return "Normal";
        case TipoFicha::Bomba:
            return "Bomba";
        case TipoFicha::Martillo:
            return "Martillo";
        case TipoFicha::Sacar:
            return "Sacar";
    }
    return "?";
}

// Builds one object, such as {"column": 3, "kind": "Bomba"}. The kind comes from NombreTipo's
// fixed words, so nothing has to be escaped.
std::string Json(const IA4Raya::Movimiento& m, bool conValor) {
    std::string s = "{\"column\": " + std::to_string(m.iColumna) + ", \"kind\": \"";
    s += NombreTipo(m.tipoMov);
    s += '"';
    if (conValor) s += ", \"value\": " + std::to_string(m.hValor);
    return s + "}";
}

int Ejecutar(const std::vector<std::string>& argumentos, const vx::cli::Options& options) {
    vx::cli::ParsedArgs leidos;
    if (auto e = vx::cli::ParseArgs(
            argumentos, {{"--level", vx::cli::OptionSpec::Kind::Whole, "a value", 1, 5}}, leidos))
        throw Error{*e};
    const std::optional<unsigned long long> nivel = leidos.Whole("--level");
    const std::vector<std::string>& args = leidos.rest();
    // rest() must hold the subcommand, the board and the turn or kinds; this check comes before
    // args[0] to args[2] are read.
    if (args.size() != 3) throw Error{"expected a subcommand and two arguments"};
    const std::string& orden = args[0];
    if (orden != "eval" && orden != "candidates" && orden != "move")
        throw Error{"unknown subcommand " + vx::cli::Quote(orden)};
    // Refused rather than ignored, since eval and candidates would not use the level.
    if (nivel && orden != "move") throw Error{"--level belongs to 'ai move'"};
    const MatrizInt tablero = TableroDelArgumento(args[1]);
    IA4Raya ia;
    if (orden == "eval") {
        const int t = LeerEntero(args[2], 1, 2, "turn");
        std::cout << ia.HeuristicaParaEstadoJug2(tablero, t, false) << "\n";
        return 0;
    }
    const std::vector<TipoTurno> tipos = LeerTipos(args[2]);
    // Seeding comes before either search starts, so that both kinds of search run from the given
    // seed. Without --seed the random source is left as it is.
    if (options.seed) vx::Random::Seed(*options.seed);
    if (orden == "candidates") {
        std::string s = "[";
        for (const auto& m : ia.ObtMovsValorados(tablero, tipos)) {
            // The text starts as "[", so a size above 1 means that a candidate is already there
            // and a comma is due. No candidates print as [].
            if (s.size() > 1) s += ", ";
            s += Json(m, true);
        }
        std::cout << s << "]\n";
        return 0;
    }
    if (nivel) ia.nivelIA = int(*nivel);
    const IA4Raya::Movimiento m = ia.CalcularMovIa(tablero, tipos);
    // A negative column means that no move was found. That is exit status 1, apart from the 2 of a
    // badly written command line.
    if (m.iColumna < 0) {
        std::cerr << "vorlix ai: the board is full, there is no move\n";
        return 1;
    }
    std::cout << Json(m, false) << "\n";
    return 0;
}

int RunAi(const std::vector<std::string>& args, const vx::cli::Options& options) {
    vx::Log::SetEcho(false);  // the search's candidate line is for the game's log
    try {
        return Ejecutar(args, options);
    } catch (const Error& e) {
        std::cerr << "vorlix ai: " << e.texto << "\n" << kUso;
        return 2;
    }
}

// Constructing this object registers the command before main runs. "--seed" is the one shared
// option it accepts; Main refuses the others.
static vx::cli::Registrar regAi{
    {"ai",
     "ai eval|candidates|move BOARD ...  the computer opponent on a board (vorlix ai: details)",
     RunAi, "--seed"}};

}  // namespace
