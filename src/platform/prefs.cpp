#include "platform/prefs.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>
#include <variant>

#include "platform/log.h"

namespace vx {
namespace {
using Value = std::variant<int, std::string>;
std::map<std::string, Value, std::less<>> g_values;
std::filesystem::path g_file;
constexpr const char* kHeader = "vorlix-prefs 1";

std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

bool Unescape(std::string_view s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i >= s.size()) return false;
        if (s[i] == '\\')
            out += '\\';
        else if (s[i] == 'n')
            out += '\n';
        else if (s[i] == 't')
            out += '\t';
        else
            return false;
    }
    return true;
}

// Parses a whole file; false when any line is damaged.
bool Parse(const std::string& text, std::map<std::string, Value, std::less<>>& out) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return false;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line.size() < 3 || line[1] != ' ') return false;
        const size_t sp = line.find(' ', 2);
        if (sp == std::string::npos || sp == 2) return false;
        std::string key = line.substr(2, sp - 2);
        std::string_view rest = std::string_view(line).substr(sp + 1);
        if (line[0] == 'i') {
            int v = 0;
            auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
            if (ec != std::errc() || p != rest.data() + rest.size()) return false;
            out[key] = v;
        } else if (line[0] == 's') {
            std::string v;
            if (!Unescape(rest, v)) return false;
            out[key] = v;
        } else {
            return false;
        }
    }
    return true;
}

void Load() {
    g_values.clear();
    std::ifstream in(g_file, std::ios::binary);
    if (!in) return;  // a first run: defaults
    std::stringstream ss;
    ss << in.rdbuf();
    std::map<std::string, Value, std::less<>> values;
    if (!Parse(ss.str(), values)) {
        Log::Error("preferences file " + g_file.string() + " is damaged; starting from defaults");
        return;
    }
    g_values = std::move(values);
}
}  // namespace

int Prefs::GetInt(std::string_view key, int fallback) {
    auto it = g_values.find(key);
    if (it == g_values.end()) return fallback;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : fallback;
}

std::string Prefs::GetString(std::string_view key, const std::string& fallback) {
    auto it = g_values.find(key);
    if (it == g_values.end()) return fallback;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : fallback;
}

void Prefs::SetInt(std::string_view key, int value) {
    g_values[std::string(key)] = value;
}
void Prefs::SetString(std::string_view key, const std::string& value) {
    g_values[std::string(key)] = value;
}
bool Prefs::HasKey(std::string_view key) {
    return g_values.find(key) != g_values.end();
}
void Prefs::DeleteKey(std::string_view key) {
    if (auto it = g_values.find(key); it != g_values.end()) g_values.erase(it);
}
void Prefs::DeleteAll() {
    g_values.clear();
}

bool Prefs::Save() {
    if (g_file.empty()) return true;
    std::string text = std::string(kHeader) + "\n";
    for (const auto& [k, v] : g_values) {
        if (const int* i = std::get_if<int>(&v))
            text += "i " + k + " " + std::to_string(*i) + "\n";
        else
            text += "s " + k + " " + Escape(std::get<std::string>(v)) + "\n";
    }
    std::error_code ec;
    if (g_file.has_parent_path()) std::filesystem::create_directories(g_file.parent_path(), ec);
    const std::filesystem::path tmp = g_file.string() + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = f && std::fflush(f) == 0 && ok && ::fsync(fileno(f)) == 0;
    if (f) std::fclose(f);
    if (ok) {
        std::filesystem::rename(tmp, g_file, ec);
        ok = !ec;
    }
    if (!ok) {
        Log::Error("could not write preferences file " + g_file.string());
        std::filesystem::remove(tmp, ec);
    }
    return ok;
}

void Prefs::UseFile(const std::filesystem::path& file) {
    g_file = file;
    Load();
}

void Prefs::UseMemory() {
    g_file.clear();
    g_values.clear();
}

std::filesystem::path Prefs::File() {
    return g_file;
}

}  // namespace vx
