/*
 * Prints a texts file as JSON on standard output. The arguments are checked, the file is read
 * whole under a size limit, and the bytes are converted before anything is printed, so a failure
 * leaves standard output empty. Usage errors return 2, an unreadable or malformed file 1.
 */
#include <iostream>
#include <optional>
#include <string>

#include "cli/command.h"
#include "core/files.h"
#include "texts/texts_json.h"

namespace {

int RunTexts(const std::vector<std::string>& args, const vx::cli::Options&) {
    vx::cli::ParsedArgs leidos;
    std::optional<std::string> error = vx::cli::ParseArgs(args, {}, leidos);
    const std::vector<std::string>& rest = leidos.rest();
    // Each test runs only if nothing failed before, so the first error is kept and rest[0] is read
    // only when it exists. `dump a b` gives three entries and the message names rest[2], `b`.
    if (!error && (rest.empty() || rest[0] != "dump"))
        error =
            rest.empty() ? "expected dump FILE" : "unknown subcommand " + vx::cli::Quote(rest[0]);
    else if (!error && rest.size() != 2)
        error = rest.size() < 2 ? "dump needs a file name"
                                : "unexpected argument " + vx::cli::Quote(rest[2]);
    if (error) {
        std::cerr << "vorlix texts: " << *error << "\nusage: vorlix texts dump FILE\n";
        return 2;
    }
    // A path refused is quoted as every refused argument is, cut and escaped; the path of a
    // file read is shown whole (it names a real file), still escaped.
    const std::string& path = rest[1];
    const vx::FileContent file = vx::ReadFileLimited(path, vx::file_limits::kTexts);
    // An empty file still has bytes set and goes on to the conversion.
    if (!file.bytes) {
        std::cerr << "vorlix texts: cannot read " << vx::cli::Quote(path) << ": " << file.error
                  << "\n";
        return 1;
    }
    std::string json;
    if (const auto built = vorlix::Texts::TextsToJson(*file.bytes, json)) {
        std::cerr << built->Describe(vx::cli::Quote(path, std::string::npos)) << "\n";
        return 1;
    }
    std::cout << json << "\n";
    return 0;
}

static vx::cli::Registrar regTexts{
    {"texts", "texts dump FILE   print a texts file as JSON", RunTexts, ""}};

}  // namespace
