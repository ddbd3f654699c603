#pragma once
// Settings of the build and the installation: addresses, identifiers, switches. They come
// from assets/settings.ini (key = value lines, # comments) and from the command line.
#include <filesystem>
#include <string>

namespace vx {

class Settings {
  public:
    static std::string Get(const std::string& key, const std::string& fallback = "");
    static bool Has(const std::string& key);
    static void Set(const std::string& key, const std::string& value);
    // Reads a settings file; a missing file leaves the settings as they are. Returns whether
    // the file was read.
    static bool Load(const std::filesystem::path& file);
    static void Clear();
};

}  // namespace vx
