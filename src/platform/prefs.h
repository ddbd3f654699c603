#pragma once
// The preferences store: integers and strings under string keys that survive restarts.
//
// Kept in memory, and in a file when one is set: Save writes a new file beside the old one,
// flushes it and renames it over the old, so an interrupted write leaves the previous state.
// A missing file gives defaults; a damaged one gives defaults and one log line.
//
// File format, one entry a line after the header:
//   vorlix-prefs 1
//   i <key> <integer>
//   s <key> <text>        (text with \\, \n and \t escaped)
#include <filesystem>
#include <string>
#include <string_view>

namespace vx {

class Prefs {
  public:
    static int GetInt(std::string_view key, int fallback = 0);
    static std::string GetString(std::string_view key, const std::string& fallback = "");
    static void SetInt(std::string_view key, int value);
    static void SetString(std::string_view key, const std::string& value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes the store to its file (nothing to do when it has none). Returns false and logs
    // when the file cannot be written.
    static bool Save();

    // Keep the store in this file, reading what it holds now.
    static void UseFile(const std::filesystem::path& file);
    // Keep the store in memory only, empty.
    static void UseMemory();
    static std::filesystem::path File();
};

}  // namespace vx
