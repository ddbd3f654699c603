#pragma once
// The preferences store: integers and strings under string keys that survive restarts.
//
// Kept in memory, and in a file when one is set. Save never leaves a half-written file, even
// when the process dies in the middle or a second copy of the game saves at the same time:
// each write goes to a temporary file of its own in the same folder, created exclusively,
// flushed to the disk and renamed over the old file, and the folder is flushed after the
// rename. Writers on one folder take turns through an advisory lock on the folder.
//
// Two copies of the game (a player who opens it twice, the page in two tabs) lose nothing of
// each other: under the lock a save reads the file again and writes the merge, in which the
// keys this copy set or deleted since it read the file (or last saved) take its values and
// every other key keeps what the file holds by then. The store takes the merge too.
//
// Reading never loses what can be read:
//   - a missing file gives defaults;
//   - a damaged file keeps every line that reads correctly and drops the others, with one
//     log line naming the file and the first bad line; before a save replaces it the damaged
//     file is copied to "<file>.damaged" (or "<file>.damaged.2", ... when that is taken: an
//     earlier copy is never replaced), with the file's own permissions;
//   - a key named twice keeps its last value, with one log line naming the key;
//   - a file that exists but cannot be read (no permission, larger than kMaxFileBytes) gives
//     defaults and one log line, and is never overwritten; so is anything else in its place (a
//     symbolic link is not followed, a FIFO not waited on, a folder or a device not touched).
//
// File format, one entry a line after the header, each line ended by LF (CR LF and a lone CR,
// as other editors leave them, read the same):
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
    // Writes the store to its file (nothing to do when it has none), merged as above. Returns
    // false and logs when the file cannot be written; returns false without writing when the
    // file could not be read (that was logged once). Where a keeper takes the saves over
    // (Storage::SetPrefsKeeper: a browser page), hands the save to it and returns true.
    static bool Save();
    // The save itself, to the file, whatever keeps it afterwards (the keeper calls it).
    static bool SaveToFile();
    // The keeper could not keep what the last SaveToFile wrote: its changes count as not
    // saved yet, so that the next save writes them again.
    static void SaveLost();
    // The keeper kept what the last SaveToFile wrote: those changes are settled.
    static void SaveKept();

    // Whether anything changed since the last save (a browser page saves within the frame).
    static bool Unsaved();
    // The values of every key set and not yet settled (changed since the last save, or
    // written by it and neither kept nor lost yet), as a preferences file: what a page that
    // is going copies aside at once, because its keeper answers too late. Deleted keys are not
    // in it (the game deletes none).
    static std::string UnsavedText();
    // Takes the entries of such a text (a damaged line is skipped) as changes of this copy,
    // to be merged by the next save. Returns how many it took.
    static int TakeChanges(std::string_view text);

    // Keep the store in this file, reading what it holds now.
    static void UseFile(const std::filesystem::path& file);
    // Keep the store in memory only, empty.
    static void UseMemory();
    static std::filesystem::path File();
};

}  // namespace vx
