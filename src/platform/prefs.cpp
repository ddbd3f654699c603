/*
 * Keeps preferences in memory as a map of integers and strings, and stores them as a text file
 * with one escaped entry a line. UseFile sets the path and loads it; the getters and setters then
 * touch only the map, and nothing reaches the disk until Save. Save writes the whole map to a
 * temporary file and renames that over the old one, under a folder lock where the platform has it.
 * What Load found decides what Save may do: an unreadable file is never replaced, and a damaged
 * one is copied aside first. The state is global and has no lock of its own, so calls from several
 * threads must not overlap.
 */
#include "platform/prefs.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <system_error>
#include <variant>

#include "platform/log.h"
#include "platform/storage.h"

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
#else
#include <fstream>
#include <iterator>
#endif

namespace vx {
namespace {
namespace fs = std::filesystem;
using Value = std::variant<int, std::string>;
using Values = std::map<std::string, Value, std::less<>>;
// The first line of the file: Serialise writes it and Parse compares with it exactly, so a change
// here makes existing files read as damaged.
constexpr std::string_view kHeader = "vorlix-prefs 1";

// std::less<> lets a string_view be looked up without making a string. The map's order is also the
// order of the entries in the file.
Values g_values;
// Empty means that the preferences live in memory only.
fs::path g_file;
// The file exists but could not be read: it is left as it is.
bool g_unreadable = false;
// The content of a damaged file, still to be copied aside before the file is replaced.
std::optional<std::string> g_damaged;

// Makes the text fit on one line. A space is escaped only in a key, because the first space after
// the key is what separates it from the value: the integer 5 under "high score" becomes "i
// high\sscore 5".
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

// The reverse of Escape; it takes \s in values as well as in keys. On failure `out` holds the part
// read so far, and the callers drop it.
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
bool ParseEntry(std::string_view line, Values& out, std::string& why) {
    // An entry is a type letter, a space, the key, a space and the value. The size is checked
    // first because line[1] is read next.
    if (line.size() < 2 || line[1] != ' ' || (line[0] != 'i' && line[0] != 's')) {
        why = "not an entry";
        return false;
    }
    // The search starts at the key. An empty string value still has this space before it, as in "s
    // name ", so it is told apart from a line with no value.
    const size_t sp = line.find(' ', 2);
    if (sp == std::string_view::npos) {
        why = "no value";
        return false;
    }
    std::string key;
    if (!Unescape(line.substr(2, sp - 2), key, why)) return false;
    const std::string_view rest = line.substr(sp + 1);
    if (line[0] == 'i') {
        int v = 0;
        // from_chars stops at the first character that does not belong to the number, so "12x"
        // gives 12 with p at the x; the comparison with the end below turns that down. 2147483648
        // does not fit an int and is reported as out of range.
        const auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
        if (ec == std::errc::result_out_of_range) {
            why = "an integer beyond 32 bits";
            return false;
        }
        if (ec != std::errc() || p != rest.data() + rest.size()) {
            why = "not an integer";
            return false;
        }
        // A key that appears twice keeps the value of its later line.
        out[key] = v;
    } else {
        std::string v;
        if (!Unescape(rest, v, why)) return false;
        out[key] = std::move(v);
    }
    return true;
}

struct ParseReport {
    int entries = 0;   // lines kept
    int dropped = 0;   // lines that did not read
    int firstBad = 0;  // 1-based, 0 when every line read
    std::string why;   // what is wrong with the first bad line
};

// Reads every line that reads correctly into `out`.
ParseReport Parse(std::string_view text, Values& out) {
    ParseReport report;
    const auto bad = [&](int line, std::string why) {
        // Every bad line is counted, but only the first one is described.
        if (++report.dropped == 1) {
            report.firstBad = line;
            report.why = std::move(why);
        }
    };
    // The loop below does not run for an empty text, so this is what makes an empty file count as
    // damaged.
    if (text.empty()) bad(1, "the file is empty");
    int number = 0;
    for (size_t pos = 0; pos < text.size();) {
        const size_t end = text.find('\n', pos);
        const bool cut = end == std::string_view::npos;
        std::string_view line = text.substr(pos, cut ? std::string_view::npos : end - pos);
        pos = cut ? text.size() : end + 1;
        ++number;
        // The writer ends every line, so a last line without its end was cut short and its
        // value may be too.
        if (cut) {
            bad(number, "cut short");
            break;
        }
        // Accepts files whose lines end in CR LF. A carriage return that belongs to a value is
        // written as \r, so a raw one here is not data.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string why;
        if (number == 1) {
            // A wrong header is one dropped line and no more: the entries after it are still read.
            if (line != kHeader) bad(number, "not the header \"" + std::string(kHeader) + "\"");
        } else if (line.empty()) {
            continue;
        } else if (ParseEntry(line, out, why)) {
            ++report.entries;
        } else {
            bad(number, why);
        }
    }
    return report;
}

std::string Serialise() {
    // The header is written even when there are no values, so a saved file is never empty and does
    // not read back as damaged.
    std::string text = std::string(kHeader) + "\n";
    for (const auto& [k, v] : g_values) {
        if (const int* i = std::get_if<int>(&v))
            text += "i " + Escape(k, true) + " " + std::to_string(*i) + "\n";
        else
            text += "s " + Escape(k, true) + " " + Escape(std::get<std::string>(v), false) + "\n";
    }
    return text;
}

fs::path DamagedCopy() {
    return fs::path(g_file.string() + ".damaged");
}

fs::path Folder(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// True when `name` is a temporary file that a write of `file` makes beside it.
bool IsTemporaryOf(const std::string& name, const std::string& file) {
    constexpr std::string_view kSuffix = ".tmp";
    // The size test comes first, so that name[file.size()] exists. For "prefs" this matches
    // "prefs.1234.0.tmp" and also "prefs.damaged.1234.1.tmp", the temporary of the damaged copy,
    // but not "prefs.damaged" itself.
    return name.size() > file.size() + 1 && name.compare(0, file.size(), file) == 0 &&
           name[file.size()] == '.' &&
           name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

// Missing and Unreadable must stay apart: after the first Save may create the file, after the
// second it must not write.
enum class ReadResult { Missing, Read, Unreadable };

#if VX_PREFS_POSIX

ReadResult ReadFile(const fs::path& path, std::string& out, std::string& why) {
    // Non-blocking, so that a FIFO in the file's place is refused instead of waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        why = std::strerror(errno);
        return ReadResult::Unreadable;
    }
    struct stat st {};
    ReadResult result = ReadResult::Read;
    // Asking the open descriptor rather than the path makes sure that the file examined is the one
    // read, even if the path is replaced in between.
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        result = ReadResult::Unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "it is a folder" : "not a regular file";
        result = ReadResult::Unreadable;
    } else if (std::uintmax_t(st.st_size) > Prefs::kMaxFileBytes) {
        why = "larger than " + std::to_string(Prefs::kMaxFileBytes) + " bytes";
        result = ReadResult::Unreadable;
    }
    char buffer[8192];
    while (result == ReadResult::Read) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            result = ReadResult::Unreadable;
        } else if (n == 0) {
            // The limit is checked again while reading, since the file may have grown after fstat.
            break;
        } else if (out.size() + size_t(n) > Prefs::kMaxFileBytes) {
            why = "larger than " + std::to_string(Prefs::kMaxFileBytes) + " bytes";
            result = ReadResult::Unreadable;
        } else {
            out.append(buffer, size_t(n));
        }
    }
    ::close(fd);
    // A file that failed halfway leaves no partial text behind.
    if (result != ReadResult::Read) out.clear();
    return result;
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
        // The lock is tried without blocking every 2 ms, because a blocking flock could not give
        // up after the two seconds. An error other than "held by another" ends the wait at once,
        // and held() stays false.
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
        // A write of 0 bytes counts as a failure; going on would loop without end.
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// Replaces `target` by a file holding `bytes`, through a temporary file of this write's own.
bool WriteReplacing(const fs::path& target, std::string_view bytes, const FolderLock& folder,
                    std::string& why) {
    // The process id and the counter make the name, such as "prefs.1234.0.tmp", and O_EXCL refuses
    // one that exists. Only that case is tried again, with the next number; another error ends the
    // attempts. The file lies beside the target because rename cannot cross file systems.
    static unsigned counter = 0;
    fs::path tmp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        tmp = target.string() + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) +
              ".tmp";
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    // The bytes must be on the disk before the rename. Otherwise a power cut could leave the
    // target's name on a file without its content.
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    if (!ok) why = std::strerror(errno);
    // close can report a write error that came late; an earlier reason is kept.
    if (::close(fd) != 0 && ok) {
        why = std::strerror(errno);
        ok = false;
    }
    // The rename swaps the file in one step, so a reader finds either the old content or the new,
    // not a mixture.
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
        why = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    folder.Flush();
    return true;
}

#else  // a portable fallback: no lock and no flush to the disk

ReadResult ReadFile(const fs::path& path, std::string& out, std::string& why) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // Tested before `ec`, which a library may also set for a missing file.
    if (status.type() == fs::file_type::not_found) return ReadResult::Missing;
    if (ec) {
        why = ec.message();
        return ReadResult::Unreadable;
    }
    if (status.type() != fs::file_type::regular) {
        why = status.type() == fs::file_type::directory ? "it is a folder" : "not a regular file";
        return ReadResult::Unreadable;
    }
    // When file_size fails it returns the largest possible value, so a failure ends here too.
    if (fs::file_size(path, ec) > Prefs::kMaxFileBytes) {
        why = "larger than " + std::to_string(Prefs::kMaxFileBytes) + " bytes";
        return ReadResult::Unreadable;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "it cannot be opened";
        return ReadResult::Unreadable;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        out.clear();
        why = "a read error";
        return ReadResult::Unreadable;
    }
    return ReadResult::Read;
}

class FolderLock {
  public:
    explicit FolderLock(const fs::path&) {}
    // Never held, so RemoveLeftoverTemporaries goes by the age of a file in this build.
    bool held() const { return false; }
};

bool WriteReplacing(const fs::path& target, std::string_view bytes, const FolderLock&,
                    std::string& why) {
    static unsigned counter = 0;
    fs::path tmp;
    FILE* f = nullptr;
    for (int attempt = 0; !f && attempt < 100; ++attempt) {
        tmp = target.string() + "." + std::to_string(counter++) + ".tmp";
        f = std::fopen(tmp.string().c_str(), "wbx");  // exclusive: never an existing file
    }
    if (!f) {
        why = "no temporary file could be made";
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The call stands before `&& ok` so that it runs even after a failure; in the next line this
    // is what closes the file every time.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) fs::rename(tmp, target, ec);
    if (!ok || ec) {
        // `why` is taken before the removal, which overwrites `ec`.
        why = ec ? ec.message() : "a write error";
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

#endif

// Removes the temporary files left by writers that died in the middle of a write. Under the
// folder lock no other writer can be in the middle of one, so all of them go; without it only
// those untouched for a minute, far longer than a write takes.
void RemoveLeftoverTemporaries(const fs::path& folder, const std::string& fileName, bool locked) {
    const auto before = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    std::error_code ec;
    // With error codes instead of exceptions, a folder that cannot be listed just ends the loop,
    // and the save goes on.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!IsTemporaryOf(it->path().filename().string(), fileName)) continue;
        std::error_code ignored;
        if (locked || it->last_write_time(ignored) < before) fs::remove(it->path(), ignored);
    }
}

std::string Count(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void Load() {
    // The old state goes first, so nothing of an earlier file remains when the new one is missing
    // or unreadable.
    g_values.clear();
    g_unreadable = false;
    g_damaged.reset();
    std::string text, why;
    switch (ReadFile(g_file, text, why)) {
        case ReadResult::Missing:
            return;  // a first run: defaults
        case ReadResult::Unreadable:
            g_unreadable = true;
            Log::Error("preferences file " + g_file.string() + " cannot be read (" + why +
                       "); playing with the defaults and leaving the file as it is");
            return;
        case ReadResult::Read:
            break;
    }
    const ParseReport report = Parse(text, g_values);
    if (report.dropped == 0) return;
    Log::Error("preferences file " + g_file.string() + " is damaged: line " +
               std::to_string(report.firstBad) + " does not read (" + report.why + "); kept " +
               Count(report.entries, "entry", "entries") + ", dropped " +
               Count(report.dropped, "line", "lines") + "; a copy is kept as " +
               DamagedCopy().string() + " before the file is written again");
    // The text is kept as it was read, dropped lines included, because the map now holds only the
    // entries that could be parsed and the next Save writes just those.
    g_damaged = std::move(text);
}
}  // namespace

int Prefs::GetInt(std::string_view key, int fallback) {
    auto it = g_values.find(key);
    if (it == g_values.end()) return fallback;
    const int* v = std::get_if<int>(&it->second);
    // A key that holds a string gives the fallback; nothing is converted. GetString treats
    // integers the same way.
    return v ? *v : fallback;
}

std::string Prefs::GetString(std::string_view key, const std::string& fallback) {
    auto it = g_values.find(key);
    if (it == g_values.end()) return fallback;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : fallback;
}

void Prefs::SetInt(std::string_view key, int value) {
    // Replaces a value of either type, so a key can change from string to integer.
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
    // With no file there is nothing to write, and that counts as success.
    if (g_file.empty()) return true;
    if (g_unreadable) return false;
    const std::string text = Serialise();
    const fs::path folder = Folder(g_file);
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Held until the function returns, so that it covers the clean-up and both writes. The folder
    // has to exist by now, as the lock is taken on it.
    const FolderLock lock(folder);
    RemoveLeftoverTemporaries(folder, g_file.filename().string(), lock.held());
    std::string why;
    if (g_damaged) {
        // The copy must be on the disk before the original is replaced; if it cannot be made, the
        // damaged file stays and a later Save tries again.
        if (!WriteReplacing(DamagedCopy(), *g_damaged, lock, why)) {
            Log::Error("could not keep the damaged preferences file as " + DamagedCopy().string() +
                       " (" + why + "); it is not replaced");
            return false;
        }
        // Cleared once the copy exists, so later saves do not write it again, even if the write
        // below fails.
        g_damaged.reset();
    }
    if (!WriteReplacing(g_file, text, lock, why)) {
        Log::Error("could not write preferences file " + g_file.string() + " (" + why + ")");
        return false;
    }
    Storage::Written();
    return true;
}

void Prefs::UseFile(const std::filesystem::path& file) {
    g_file = file;
    // Loading replaces the map, so changes not yet saved to the previous file are lost.
    Load();
}

void Prefs::UseMemory() {
    // The empty path makes Save succeed without writing, and clearing the other state keeps an
    // earlier unreadable file from making it fail.
    g_file.clear();
    g_values.clear();
    g_unreadable = false;
    g_damaged.reset();
}

std::filesystem::path Prefs::File() {
    return g_file;
}

}  // namespace vx
