/*
 * Keeps the settings as strings in one map shared by the whole program. Load reads a file and
 * passes its text to LoadText, which checks each key against kKnown before storing it; Set stores
 * what it is given without that check. Both replace an earlier value, so a file must be loaded
 * before the values meant to override it are set.
 */
#include "core/settings.h"

#include <map>

#include "core/files.h"
#include "core/ini_lines.h"
#include "core/log.h"
#include "core/quote.h"

namespace vx {
namespace {
// Built on first use, so it is ready even for a call made while other globals are being
// constructed.
std::map<std::string, std::string>& SettingValues() {
    static std::map<std::string, std::string> values;
    return values;
}
}  // namespace

const SettingInfo* Settings::Find(std::string_view key) {
    for (const SettingInfo& s : kKnown)
        if (s.key == key) return &s;
    return nullptr;
}

std::string Settings::Get(const std::string& key, const std::string& fallback) {
    auto it = SettingValues().find(key);
    // A key stored with an empty value returns that empty value, not the fallback.
    return it == SettingValues().end() ? fallback : it->second;
}
bool Settings::Has(const std::string& key) {
    return SettingValues().count(key) > 0;
}
void Settings::Set(const std::string& key, const std::string& value) {
    SettingValues()[key] = value;
}
void Settings::Clear() {
    SettingValues().clear();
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
    ForEachIniLine(text, [&](const IniLine& line) {
        if (!line.hasEquals) return true;
        const std::string key(line.key);
        const SettingInfo* known = Find(key);
        const std::string where = "settings file " + std::string(fileName) + ", line " +
                                  std::to_string(line.number) + ": ";
        if (!known) {
            // An unknown key is outside text and goes through Quote; a known one equals a kKnown
            // entry and is logged as it is.
            Log::Error(where + "no setting is named " + Quote(key) + "; line ignored");
        } else if (known->commandLineOnly) {
            Log::Error(where + key +
                       (known->folder ? " names a folder to write in" : " names a file to write") +
                       "; it is taken from the command line only");
        } else {
            SettingValues()[key] = std::string(line.value);
        }
        return true;
    });
}

}  // namespace vx
