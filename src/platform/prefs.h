#pragma once
// The preferences store: integers and strings under string keys that survive restarts.
//
// Kept in memory, and in a file when one is set. Save never leaves a half-written file, even
// when the process dies in the middle or a second copy of the game saves at the same time:
// each write goes to a temporary file of its own in the same folder, created exclusively,
// flushed to the disk and renamed over the old file, and the folder is flushed after the
// rename. Writers on one folder take turns through an advisory lock on the folder.
//
// Reading never loses what can be read:
//   - a missing file gives defaults;
//   - a damaged file keeps every line that reads correctly and drops the others, with one
//     log line naming the file and the first bad line; the damaged file is copied to
//     "<file>.damaged" before the next write replaces it;
//   - a file that exists but cannot be read (no permission, a folder, not a regular file,
//     larger than kMaxFileBytes) gives defaults and one log line, and is never overwritten.
//
// File format, one entry a line after the header, each line ended by LF (a CR before the LF
// is allowed, as an editor may leave it):
//   vorlix-prefs 1
//   i <key> <integer>     (a 32-bit integer)
//   s <key> <text>
// Keys and texts escape \\, \n, \r and \t; keys also escape a space as \s.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace vx {

class Prefs {
  public:
    static constexpr std::size_t kMaxFileBytes = 1 << 20;

    static int GetInt(std::string_view key, int fallback = 0);
    static std::string GetString(std::string_view key, const std::string& fallback = "");
    static void SetInt(std::string_view key, int value);
    static void SetString(std::string_view key, const std::string& value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes the store to its file (nothing to do when it has none). Returns false and logs
    // when the file cannot be written; returns false without writing when the file could not
    // be read (that was logged when it was read).
    static bool Save();

    // Keep the store in this file, reading what it holds now.
    static void UseFile(const std::filesystem::path& file);
    // Keep the store in memory only, empty.
    static void UseMemory();
    static std::filesystem::path File();
};

}  // namespace vx
