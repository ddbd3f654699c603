#include <iostream>

#include "cli/command.h"
#include "platform/files.h"
#include "texts/texts_json.h"

namespace {

int Run(const std::vector<std::string>& args, const vx::cli::Options&) {
    if (args.size() != 2 || args[0] != "dump") {
        std::cerr << "usage: vorlix texts dump FILE\n";
        return 2;
    }
    const std::string& path = args[1];
    const vx::FileContent file = vx::ReadFileLimited(path, vx::file_limits::kTexts);
    if (!file.bytes) {
        std::cerr << "vorlix texts: cannot read " << path << ": " << file.error << "\n";
        return 1;
    }
    std::string json;
    if (const auto error = vorlix::Texts::TextsToJson(*file.bytes, json)) {
        std::cerr << error->Describe(path) << "\n";
        return 1;
    }
    std::cout << json << "\n";
    return 0;
}

static vx::cli::Registrar reg{{"texts", "texts dump FILE   print a texts file as JSON", Run}};

}  // namespace
