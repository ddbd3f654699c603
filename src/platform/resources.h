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

    // The text resource `name`: assets/<name>.csv, .txt or the bare name, the first that
    // exists, read when it is a regular file of at most 16 MB (file_limits::kTexts). Logs an
    // error naming the path when it is missing or cannot be read; `found`, when given, is set
    // to the path of the file that exists.
    static std::optional<std::string> LoadText(const std::string& name,
                                               std::filesystem::path* found = nullptr);
    // The path of an asset file, whether or not it exists.
    static std::filesystem::path PathOf(const std::string& relative);
};

}  // namespace vx
