#include "core/prefs.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <system_error>
#include <variant>

#include "core/log.h"
#include "core/quote.h"
#include "core/storage.h"

// POSIX systems (the browser build's too) get the lock and the flushes to the disk; others a
// portable fallback. Defining VX_PREFS_POSIX as 0 builds the fallback anywhere.
#ifndef VX_PREFS_POSIX
#if __has_include(<unistd.h>) && __has_include(<sys/file.h>)
#define VX_PREFS_POSIX 1
#else
#define VX_PREFS_POSIX 0
#endif
#endif

#if VX_PREFS_POSIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "core/files.h"
#else
#include <fstream>
#include <iterator>
#endif

namespace vx {
namespace {
namespace fs = std::filesystem;
using Value = std::variant<int, std::string>;
using StoredValues = std::map<std::string, Value, std::less<>>;
using Keys = std::set<std::string, std::less<>>;
constexpr std::string_view kHeader = "vorlix-prefs 1";
// Copies of damaged files kept beside the file at most; past them a damaged file stays.
constexpr int kMaxDamagedCopies = 20;

StoredValues g_values;
fs::path g_prefsFile;
// The file exists but could not be read: it is left as it is.
bool g_unreadable = false;
// What this copy of the game changed since it read the file or last saved: the keys set or
// deleted, and whether everything was deleted (then the file's other keys go too).
struct Changes {
    Keys keys;
    bool all = false;
};
Changes g_changes;
// The changes that the last save wrote, for a keeper that could not keep them.
Changes g_written;

void Changed(std::string_view key) {
    if (g_changes.keys.find(key) == g_changes.keys.end()) g_changes.keys.emplace(key);
}

std::string Escape(std::string_view s, bool key) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == ' ' && key)
            out += "\\s";
        else
            out += c;
    }
    return out;
}

bool Unescape(std::string_view s, std::string& out, std::string& why) {
    out.clear();
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i >= s.size()) {
            why = "a backslash at the end";
            return false;
        }
        switch (s[i]) {
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 's':
                out += ' ';
                break;
            default:
                why = std::string("an unknown escape \\") + s[i];
                return false;
        }
    }
    return true;
}

// One entry line, without its line end.
bool ParseEntry(std::string_view line, std::string& key, Value& value, std::string& why) {
    if (line.size() < 2 || line[1] != ' ' || (line[0] != 'i' && line[0] != 's')) {
        why = "not an entry";
        return false;
    }
    const size_t sp = line.find(' ', 2);
    if (sp == std::string_view::npos) {
        why = "no value";
        return false;
    }
    if (!Unescape(line.substr(2, sp - 2), key, why)) return false;
    const std::string_view rest = line.substr(sp + 1);
    if (line[0] == 'i') {
        int v = 0;
        const auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
        if (ec == std::errc::result_out_of_range) {
            why = "an integer beyond 32 bits";
            return false;
        }
        if (ec != std::errc() || p != rest.data() + rest.size()) {
            why = "not an integer";
            return false;
        }
        value = v;
    } else {
        std::string v;
        if (!Unescape(rest, v, why)) return false;
        value = std::move(v);
    }
    return true;
}

struct ParseReport {
    int entries = 0;   // lines kept
    int dropped = 0;   // lines that did not read
    int firstBad = 0;  // 1-based, 0 when every line read
    std::string why;   // what is wrong with the first bad line
    Keys twice;        // keys named more than once (the last value is kept)
    std::string firstTwice;
};

// Reads every line that reads correctly into `out`.
ParseReport Parse(std::string_view text, StoredValues& out) {
    ParseReport report;
    const auto bad = [&](int line, std::string why) {
        if (++report.dropped == 1) {
            report.firstBad = line;
            report.why = std::move(why);
        }
    };
    if (text.empty()) bad(1, "the file is empty");
    int number = 0;
    for (size_t pos = 0; pos < text.size();) {
        // A line ends at LF, CR LF or a lone CR; the writer escapes both in keys and texts.
        const size_t end = text.find_first_of("\r\n", pos);
        const bool cut = end == std::string_view::npos;
        const std::string_view line = text.substr(pos, cut ? std::string_view::npos : end - pos);
        pos = cut ? text.size() : end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        ++number;
        // The writer ends every line, so a last line without its end was cut short and its
        // value may be too.
        if (cut) {
            bad(number, "cut short");
            break;
        }
        std::string why, key;
        Value value;
        if (number == 1) {
            if (line != kHeader) bad(number, "not the header \"" + std::string(kHeader) + "\"");
        } else if (line.empty()) {
            continue;
        } else if (ParseEntry(line, key, value, why)) {
            ++report.entries;
            auto [it, added] = out.try_emplace(std::move(key), std::move(value));
            if (!added) {
                it->second = std::move(value);
                if (report.twice.empty()) report.firstTwice = it->first;
                report.twice.insert(it->first);
            }
        } else {
            bad(number, why);
        }
    }
    return report;
}

std::string Serialise(const StoredValues& values) {
    std::string text = std::string(kHeader) + "\n";
    for (const auto& [k, v] : values) {
        if (const int* i = std::get_if<int>(&v))
            text += "i " + Escape(k, true) + " " + std::to_string(*i) + "\n";
        else
            text += "s " + Escape(k, true) + " " + Escape(std::get<std::string>(v), false) + "\n";
    }
    return text;
}

// Copy `n` (from 1) of a damaged file: "<file>.damaged", "<file>.damaged.2", ...
fs::path DamagedCopy(int n) {
    return fs::path(g_prefsFile.string() + ".damaged" + (n > 1 ? "." + std::to_string(n) : ""));
}

fs::path Folder(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// The temporary file of a write of `target`: "<target>.<process>.<count>.tmp".
std::string TemporaryName(const std::string& target, unsigned long process, unsigned count) {
    return target + "." + std::to_string(process) + "." + std::to_string(count) + ".tmp";
}

// Reads a run of digits at `pos`, and past it.
bool SkipDigits(std::string_view s, size_t& pos) {
    const size_t start = pos;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
    return pos > start;
}

// True when `name` is exactly what TemporaryName gives for `file`, or for its damaged copy
// (which earlier versions wrote through a temporary file too), or "<file>.tmp" (the first
// versions' name); files that only look alike ("prefs.txt.old.tmp") are the user's.
bool IsTemporaryOf(std::string_view name, const std::string& file) {
    if (name == file + ".tmp") return true;
    for (const std::string& target : {file, file + ".damaged"}) {
        if (name.size() <= target.size() || name.compare(0, target.size(), target) != 0) continue;
        size_t pos = target.size();
        if (name[pos++] != '.' || !SkipDigits(name, pos)) continue;
        if (pos >= name.size() || name[pos++] != '.' || !SkipDigits(name, pos)) continue;
        if (name.substr(pos) == ".tmp") return true;
    }
    return false;
}

// What is at the file's place: nothing, a file that was read, something in the way (a link,
// a FIFO, a folder, a device: left alone with a warning) or a file that cannot be read.
enum class ReadResult { Missing, Read, Foreign, Unreadable };

struct FileRead {
    ReadResult result = ReadResult::Missing;
    std::string text;   // when Read
    unsigned mode = 0;  // permission bits, when Read
    std::string why;    // otherwise
};

std::string TooLarge() {
    return "larger than " + std::to_string(Prefs::kMaxFileBytes) + " bytes";
}

#if VX_PREFS_POSIX

FileRead ReadFile(const fs::path& path) {
    FileRead out;
    DataFile file = OpenDataFile(path, O_RDONLY);
    if (file.fd < 0) {
        out.result = file.missing   ? ReadResult::Missing
                     : file.foreign ? ReadResult::Foreign
                                    : ReadResult::Unreadable;
        out.why = file.why;
        return out;
    }
    out.result = ReadResult::Read;
    out.mode = file.mode;
    if (file.size > Prefs::kMaxFileBytes) {
        out.why = TooLarge();
        out.result = ReadResult::Unreadable;
    }
    char buffer[8192];
    while (out.result == ReadResult::Read) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.why = std::strerror(errno);
            out.result = ReadResult::Unreadable;
        } else if (n == 0) {
            break;
        } else if (out.text.size() + size_t(n) > Prefs::kMaxFileBytes) {
            out.why = TooLarge();
            out.result = ReadResult::Unreadable;
        } else {
            out.text.append(buffer, size_t(n));
        }
    }
    ::close(file.fd);
    if (out.result != ReadResult::Read) out.text.clear();
    return out;
}

// An advisory lock on a folder, held while alive. Another copy of the game that holds it for
// long (stopped in a debugger, say) is waited for a while; then the write goes ahead without
// it, which the exclusive temporary file and the rename keep safe.
class FolderLock {
  public:
    explicit FolderLock(const fs::path& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0) return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() > until) {
                if (errno == EWOULDBLOCK)
                    Log::Error("preferences folder " + folder.string() +
                               " stays locked by another writer; writing without the lock");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        held_ = true;
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return held_; }
    // Makes a rename in the folder last through a power cut.
    void Flush() const {
        if (fd_ >= 0) ::fsync(fd_);
    }

  private:
    int fd_;
    bool held_ = false;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// Fills a file just created; on failure it is removed again.
bool Fill(int fd, const fs::path& path, std::string_view bytes, std::string& why) {
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    if (!ok) why = std::strerror(errno);
    if (::close(fd) != 0 && ok) {
        why = std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(path.c_str());
    return ok;
}

// Replaces `target` by a file holding `bytes`, through a temporary file of this write's own,
// with the permission bits `mode` (0: those a new file gets).
bool WriteReplacing(const fs::path& target, std::string_view bytes, unsigned mode,
                    const FolderLock& folder, std::string& why) {
    static unsigned counter = 0;
    fs::path tmp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        tmp = TemporaryName(target.string(), (unsigned long)::getpid(), counter++);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    // The replaced file's permissions stay: a file the user kept to themselves is not made
    // readable to others by a save.
    if (mode != 0) ::fchmod(fd, mode_t(mode & 0777u));
    if (!Fill(fd, tmp, bytes, why)) return false;
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        why = std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    folder.Flush();
    return true;
}

// Copies a damaged file's `bytes` aside under the first free name, with its permission bits
// `mode`: an earlier copy is never replaced, and whatever else holds a name (a link, a
// folder) is left as it is.
bool KeepDamagedCopy(std::string_view bytes, unsigned mode, const FolderLock& folder,
                     std::string& why) {
    for (int n = 1; n <= kMaxDamagedCopies; ++n) {
        const fs::path copy = DamagedCopy(n);
        // Created exclusively: never through a link, never over an earlier copy.
        DataFile f = OpenDataFile(copy, O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (f.fd < 0 && f.openErrno == EEXIST) {
            if (f.foreign)
                Log::Warning("kept no damaged preferences copy as " + copy.string() + " (" + f.why +
                             "); it is left as it is");
            continue;
        }
        if (f.fd < 0) {
            why = f.why;
            return false;
        }
        ::fchmod(f.fd, mode_t(mode & 0777u));
        if (!Fill(f.fd, copy, bytes, why)) return false;
        folder.Flush();
        Storage::Written(copy);
        return true;
    }
    why = "the names up to " + DamagedCopy(kMaxDamagedCopies).filename().string() +
          " are taken by earlier copies";
    return false;
}

#else  // a portable fallback: no lock and no flush to the disk

FileRead ReadFile(const fs::path& path) {
    FileRead out;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (status.type() == fs::file_type::not_found) return out;
    if (ec) {
        out.why = ec.message();
        out.result = ReadResult::Unreadable;
        return out;
    }
    if (status.type() != fs::file_type::regular) {
        out.why = status.type() == fs::file_type::directory ? "it is a folder"
                  : status.type() == fs::file_type::symlink ? "it is a symbolic link"
                                                            : "it is not a regular file";
        out.result = ReadResult::Foreign;
        return out;
    }
    out.result = ReadResult::Unreadable;
    if (fs::file_size(path, ec) > Prefs::kMaxFileBytes) {
        out.why = TooLarge();
        return out;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out.why = "it cannot be opened";
        return out;
    }
    out.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        out.text.clear();
        out.why = "a read error";
        return out;
    }
    out.result = ReadResult::Read;
    return out;
}

class FolderLock {
  public:
    explicit FolderLock(const fs::path&) {}
    bool held() const { return false; }
};

// Writes a new file `path` (exclusively: never an existing one).
bool WriteNew(const fs::path& path, std::string_view bytes, std::string& why) {
    FILE* f = std::fopen(path.string().c_str(), "wbx");
    if (!f) {
        why = "it cannot be created";
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (!ok) {
        why = "a write error";
        fs::remove(path, ec);
    }
    return ok;
}

bool WriteReplacing(const fs::path& target, std::string_view bytes, unsigned, const FolderLock&,
                    std::string& why) {
    static unsigned counter = 0;
    fs::path tmp;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = TemporaryName(target.string(), 0, counter++);
        if (!fs::exists(fs::symlink_status(tmp))) break;
    }
    if (!WriteNew(tmp, bytes, why)) return false;
    std::error_code ec;
    fs::rename(tmp, target, ec);
    if (ec) {
        why = ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

bool KeepDamagedCopy(std::string_view bytes, unsigned, const FolderLock&, std::string& why) {
    for (int n = 1; n <= kMaxDamagedCopies; ++n) {
        const fs::path copy = DamagedCopy(n);
        if (fs::exists(fs::symlink_status(copy))) continue;
        if (!WriteNew(copy, bytes, why)) return false;
        Storage::Written(copy);
        return true;
    }
    why = "the names up to " + DamagedCopy(kMaxDamagedCopies).filename().string() +
          " are taken by earlier copies";
    return false;
}

#endif

// Removes the temporary files left by writers that died in the middle of a write. Under the
// folder lock no other writer can be in the middle of one, so all of them go; without it only
// those untouched for a minute, far longer than a write takes.
void RemoveLeftoverTemporaries(const fs::path& folder, const std::string& fileName, bool locked) {
    const auto before = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!IsTemporaryOf(it->path().filename().string(), fileName)) continue;
        std::error_code ignored;
        if (!it->is_regular_file(ignored) || it->is_symlink(ignored)) continue;
        if (locked || it->last_write_time(ignored) < before) fs::remove(it->path(), ignored);
    }
}

std::string Count(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The name the next copy of a damaged file takes, as far as can be told now.
fs::path FreeDamagedCopy() {
    for (int n = 1; n < kMaxDamagedCopies; ++n) {
        std::error_code ec;
        if (fs::symlink_status(DamagedCopy(n), ec).type() == fs::file_type::not_found)
            return DamagedCopy(n);
    }
    return DamagedCopy(kMaxDamagedCopies);
}

// The file cannot be read: one line, and it is left alone from now on.
void Unreadable(const FileRead& read, const char* outcome) {
    g_unreadable = true;
    const std::string text = "preferences file " + g_prefsFile.string() + " cannot be read (" +
                             read.why + "); " + outcome;
    if (read.result == ReadResult::Foreign)
        Log::Warning(text);
    else
        Log::Error(text);
}

// What the file holds, `stored`, with this copy's changes put over it.
StoredValues Merged(StoredValues stored) {
    if (g_changes.all) stored.clear();
    for (const std::string& key : g_changes.keys) {
        const auto mine = g_values.find(key);
        if (mine != g_values.end())
            stored.insert_or_assign(key, mine->second);
        else if (auto it = stored.find(key); it != stored.end())
            stored.erase(it);
    }
    return stored;
}

void Load() {
    g_values.clear();
    g_unreadable = false;
    g_changes = {};
    g_written = {};
    const FileRead read = ReadFile(g_prefsFile);
    if (read.result == ReadResult::Missing) return;  // a first run: defaults
    if (read.result != ReadResult::Read) {
        Unreadable(read, "playing with the defaults and leaving the file as it is");
        return;
    }
    const ParseReport report = Parse(read.text, g_values);
    if (!report.twice.empty())
        Log::Warning(
            "preferences file " + g_prefsFile.string() + " names the key " +
            Quote(report.firstTwice) + " more than once" +
            (report.twice.size() > 1
                 ? " (and " + Count(int(report.twice.size() - 1), "other key", "other keys") + ")"
                 : std::string()) +
            "; the last value is kept");
    if (report.dropped == 0) return;
    Log::Error("preferences file " + g_prefsFile.string() + " is damaged: line " +
               std::to_string(report.firstBad) + " does not read (" + report.why + "); kept " +
               Count(report.entries, "entry", "entries") + ", dropped " +
               Count(report.dropped, "line", "lines") + "; a copy is kept as " +
               FreeDamagedCopy().string() + " before the file is written again");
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
    g_values.insert_or_assign(std::string(key), value);
    Changed(key);
}
void Prefs::SetString(std::string_view key, const std::string& value) {
    g_values.insert_or_assign(std::string(key), value);
    Changed(key);
}
bool Prefs::HasKey(std::string_view key) {
    return g_values.find(key) != g_values.end();
}
void Prefs::DeleteKey(std::string_view key) {
    if (auto it = g_values.find(key); it != g_values.end()) g_values.erase(it);
    Changed(key);
}
void Prefs::DeleteAll() {
    g_values.clear();
    g_changes = {{}, true};
}

bool Prefs::Save() {
    if (g_prefsFile.empty()) return true;
    if (g_unreadable) return false;
    if (Storage::HasPrefsKeeper()) {
        Storage::KeepPrefs(g_prefsFile);
        return true;
    }
    return SaveToFile();
}

bool Prefs::SaveToFile() {
    if (g_prefsFile.empty()) return true;
    if (g_unreadable) return false;
    const fs::path folder = Folder(g_prefsFile);
    std::error_code ec;
    fs::create_directories(folder, ec);
    const FolderLock lock(folder);
    RemoveLeftoverTemporaries(folder, g_prefsFile.filename().string(), lock.held());
    // Read again: another copy of the game may have saved since.
    const FileRead read = ReadFile(g_prefsFile);
    StoredValues stored;
    if (read.result == ReadResult::Read) {
        const ParseReport report = Parse(read.text, stored);
        std::string why;
        if (report.dropped > 0 && !KeepDamagedCopy(read.text, read.mode, lock, why)) {
            Log::Error("could not keep the damaged preferences file " + g_prefsFile.string() +
                       " as a copy (" + why + "); it is not replaced");
            return false;
        }
    } else if (read.result != ReadResult::Missing) {
        Unreadable(read, "it is left as it is and the preferences are not saved");
        return false;
    }
    StoredValues merged = Merged(std::move(stored));
    std::string why;
    if (!WriteReplacing(g_prefsFile, Serialise(merged), read.mode, lock, why)) {
        Log::Error("could not write preferences file " + g_prefsFile.string() + " (" + why + ")");
        return false;
    }
    g_values = std::move(merged);
    g_written = std::move(g_changes);
    g_changes = {};
    Storage::Written(g_prefsFile);
    return true;
}

void Prefs::SaveLost() {
    g_changes.all = g_changes.all || g_written.all;
    g_changes.keys.merge(g_written.keys);
    g_written = {};
}

void Prefs::SaveKept() {
    g_written = {};
}

bool Prefs::Unsaved() {
    return g_changes.all || !g_changes.keys.empty();
}

std::string Prefs::UnsavedText() {
    StoredValues unsettled;
    for (const Keys* keys : {&g_written.keys, &g_changes.keys})
        for (const std::string& key : *keys)
            if (auto it = g_values.find(key); it != g_values.end())
                unsettled.insert_or_assign(key, it->second);
    return unsettled.empty() ? std::string() : Serialise(unsettled);
}

int Prefs::TakeChanges(std::string_view text) {
    StoredValues taken;
    Parse(text, taken);
    for (auto& [key, value] : taken) {
        Changed(key);
        g_values.insert_or_assign(key, std::move(value));
    }
    return int(taken.size());
}

void Prefs::UseFile(const std::filesystem::path& file) {
    g_prefsFile = file;
    Load();
}

void Prefs::UseMemory() {
    g_prefsFile.clear();
    g_values.clear();
    g_unreadable = false;
    g_changes = {};
    g_written = {};
}

std::filesystem::path Prefs::File() {
    return g_prefsFile;
}

}  // namespace vx
