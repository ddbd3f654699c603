#pragma once
// Application resources: the assets folder (settings.ini, Texts.csv, art/, fonts/). It is the
// installed program's own, found from where the program lies, never from the folder it was
// started in (where anybody may have left an assets/ folder):
//
//   <folder of the program>/assets/            a build (the build copies assets/ there), or
//                                              the program unpacked beside its assets
//   <folder of the program>/../share/vorlix/   an installed prefix: <prefix>/bin/vorlix
//
// `vorlix --assets DIR` names another folder for one run (SetRoot). A browser page carries
// its assets packed at /assets.
#include <filesystem>
#include <optional>
#include <string>

namespace vx {

class Resources {
  public:
    // The assets folder; empty when none was found.
    static std::filesystem::path Root();
    static void SetRoot(const std::filesystem::path& root);
    // The assets folder of the running program (see above); empty when there is none.
    static std::filesystem::path FindRoot();
    // The assets folder of a program at `program` (a path to its file); empty when none.
    static std::filesystem::path FindRootOf(const std::filesystem::path& program);

    // The text resource `name`: assets/<name>.csv, .txt or the bare name, the first that
    // exists, read when it is a regular file of at most 16 MB (file_limits::kTexts). Logs an
    // error naming the path when it is missing or cannot be read; `found`, when given, is set
    // to the path of the file that exists.
    static std::optional<std::string> LoadText(const std::string& name,
                                               std::filesystem::path* found = nullptr);
    // The path of an asset file, whether or not it exists; empty when there is no assets
    // folder (so that nothing is looked for in the current folder).
    static std::filesystem::path PathOf(const std::string& relative);
};

}  // namespace vx
