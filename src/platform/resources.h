#pragma once
// Application resources: the assets/ folder, found next to the program, in the folder named
// by the VORLIX_ASSETS environment variable, or set by the program.
#include <filesystem>
#include <optional>
#include <string>

namespace vx {

class Resources {
  public:
    // The assets folder; empty when none was found.
    static std::filesystem::path Root();
    static void SetRoot(const std::filesystem::path& root);
    // Looks next to the running program (and in its parent folder) for assets/.
    static std::filesystem::path FindRoot();

    // The text resource `name`: assets/<name>.csv, .txt or the bare name. Logs an error
    // naming the path looked at when it is missing.
    static std::optional<std::string> LoadText(const std::string& name);
    // The path of an asset file, whether or not it exists.
    static std::filesystem::path PathOf(const std::string& relative);
};

}  // namespace vx
