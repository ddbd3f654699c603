#include "core/settings.h"

#include <map>

#include "core/files.h"
#include "core/log.h"
#include "core/quote.h"

namespace vx {
namespace {
std::map<std::string, std::string>& Values() {
    static std::map<std::string, std::string> values;
    return values;
}
std::string_view Trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}
}  // namespace

const SettingInfo* Settings::Find(std::string_view key) {
    for (const SettingInfo& s : kKnown)
        if (s.key == key) return &s;
    return nullptr;
}

std::string Settings::Get(const std::string& key, const std::string& fallback) {
    auto it = Values().find(key);
    return it == Values().end() ? fallback : it->second;
}
bool Settings::Has(const std::string& key) {
    return Values().count(key) > 0;
}
void Settings::Set(const std::string& key, const std::string& value) {
    Values()[key] = value;
}
void Settings::Clear() {
    Values().clear();
}

bool Settings::Load(const std::filesystem::path& file) {
    const FileContent content = ReadFileLimited(file, file_limits::kSettings);
    if (!content.bytes) {
        if (!content.missing)
            Log::Error("settings file " + file.string() + " not read: " + content.error);
        return false;
    }
    LoadText(*content.bytes, file.string());
    return true;
}

void Settings::LoadText(std::string_view text, std::string_view fileName) {
    int number = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string key(Trim(line.substr(0, eq)));
        const SettingInfo* known = Find(key);
        const std::string where =
            "settings file " + std::string(fileName) + ", line " + std::to_string(number) + ": ";
        if (!known) {
            Log::Error(where + "no setting is named " + Quote(key) + "; line ignored");
        } else if (known->commandLineOnly) {
            Log::Error(where + key +
                       (known->folder ? " names a folder to write in" : " names a file to write") +
                       "; it is taken from the command line only");
        } else {
            Values()[key] = std::string(Trim(line.substr(eq + 1)));
        }
    }
}

}  // namespace vx
