#pragma once
// Reading a file that comes from outside the program: the texts file, the settings file, a
// font, a picture. Only a regular file is read, and only up to a size limit, so a folder, a
// device (/dev/zero), a FIFO or a huge file gives a short reason instead of an exception, a
// hang or a memory blow-up. A FIFO is opened without waiting for a writer.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// The size limits of what the program reads.
namespace file_limits {
inline constexpr std::size_t kTexts = std::size_t(16) << 20;    // a texts file
inline constexpr std::size_t kSettings = std::size_t(1) << 20;  // the settings file
inline constexpr std::size_t kFont = std::size_t(64) << 20;     // a font file
inline constexpr std::size_t kArt = std::size_t(8) << 20;       // one SVG picture
}  // namespace file_limits

struct FileContent {
    std::optional<std::string> bytes;  // the whole file, when it could be read
    bool missing = false;              // nothing at all at that path
    std::string error;                 // why not, in a few words: "it is a folder", ...
};

// Reads the whole of `path` when it is a regular file of at most `maxBytes` bytes.
FileContent ReadFileLimited(const std::filesystem::path& path, std::size_t maxBytes);

// "16 MB", "512 bytes": a size limit for messages.
std::string SizeText(std::size_t bytes);

// ---- Files of the data folder (preferences, analytics log) ----
// They are the program's own, so nothing else is taken in their place: a symbolic link is not
// followed (it could lead out of the folder, or to a file of someone else), a FIFO is not
// waited on and a device is not written to.

struct DataFile {
    int fd = -1;           // open, blocking, when the path is a regular file
    bool missing = false;  // nothing at that path (and the flags did not create it)
    bool foreign = false;  // something that is no regular file: a link, a FIFO, a device, ...
    std::string why;       // when fd is -1: "it is a symbolic link", "it is a FIFO", ...
    int openErrno = 0;     // when fd is -1: the errno of the open, or 0 when it was refused
    unsigned mode = 0;     // the file's permission bits
    std::uintmax_t size = 0;
};

// Opens `path` with `flags` (O_RDONLY, or O_WRONLY with O_APPEND / O_CREAT / O_EXCL) and keeps
// it open only when it is a regular file; `mode` is that of a file it creates.
DataFile OpenDataFile(const std::filesystem::path& path, int flags, unsigned mode = 0666);

}  // namespace vx

// Writing a file that the command line names (--log_file, --trace, --screenshot). Only a
// regular file is written, or a new one made: a FIFO would block the program on its open or
// its first write, a device swallows or refuses what it is given (/dev/null, /dev/full), so
// either is refused when the file is opened, with a short reason, before the run does any
// work. The file is opened without waiting (O_NONBLOCK) and looked at before it is emptied.
// A write that fails later (a full disk, a size limit) is kept as the file's error; what
// follows it is dropped.
namespace vx {

class OutputFile {
  public:
    enum class Mode { Replace, Append };

    // Opens `path` for writing (made with mode 0666 less the umask when it does not exist);
    // when it cannot be, `isOpen()` is false, `error()` says why and nothing was changed.
    static OutputFile Open(const std::filesystem::path& path, Mode mode);
    // Why `path` could not be written, or empty when it could: what Open would say, without
    // making, emptying or keeping the file (for a file that is written at the end of a run).
    static std::string CheckWritable(const std::filesystem::path& path);

    OutputFile() = default;
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    bool isOpen() const { return fd_ >= 0; }
    // Buffered; false once a write has failed (or the file is not open).
    bool Write(std::string_view bytes);
    // Writes out what is buffered.
    bool Flush();
    // Flushes and closes; false when anything written since the open was lost.
    bool Close();
    // The first failure ("it is a folder", "it could not be written: No space left on
    // device"); empty while all is well.
    const std::string& error() const { return error_; }

  private:
    void Fail(const std::string& why);
    int fd_ = -1;
    std::string buffer_;
    std::string error_;
};

}  // namespace vx
