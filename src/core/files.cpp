#include "core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vx {

std::string SizeText(std::size_t bytes) {
    constexpr std::size_t kMB = std::size_t(1) << 20;
    if (bytes >= kMB && bytes % kMB == 0) return std::to_string(bytes / kMB) + " MB";
    return std::to_string(bytes) + " bytes";
}

FileContent ReadFileLimited(const std::filesystem::path& path, std::size_t maxBytes) {
    FileContent out;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        out.missing = errno == ENOENT;
        out.error = out.missing ? "there is no such file"
                                : std::string("it cannot be opened: ") + std::strerror(errno);
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        out.error = std::string("it cannot be read: ") + std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        out.error = "it is a folder";
    } else if (!S_ISREG(st.st_mode)) {
        out.error = "it is not a regular file";
    } else if (std::uintmax_t(st.st_size) > maxBytes) {
        out.error = "it is larger than " + SizeText(maxBytes);
    } else {
        // The size is read again as the file is read: it may grow meanwhile, and some files
        // (under /proc) report no size at all.
        std::string bytes;
        bytes.reserve(std::size_t(st.st_size));
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                out.error = std::string("it cannot be read: ") + std::strerror(errno);
                break;
            }
            if (n == 0) {
                out.bytes = std::move(bytes);
                break;
            }
            if (bytes.size() + std::size_t(n) > maxBytes) {
                out.error = "it is larger than " + SizeText(maxBytes);
                break;
            }
            bytes.append(buffer, std::size_t(n));
        }
    }
    ::close(fd);
    return out;
}

// ---- Files of the data folder ----

namespace {
// What stands at a path that is no regular file, in a few words.
const char* NotARegularFile(mode_t mode) {
    if (S_ISLNK(mode)) return "it is a symbolic link";
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
    return "it is not a regular file";
}
}  // namespace

DataFile OpenDataFile(const std::filesystem::path& path, int flags, unsigned mode) {
    DataFile out;
    // Looked at first, so that a device is never even opened; the open below checks again,
    // since something else may stand there by then.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        out.foreign = true;
        out.openErrno = (flags & O_EXCL) ? EEXIST : 0;
        out.why = NotARegularFile(st.st_mode);
        return out;
    }
    // O_NOFOLLOW: a link put there meanwhile fails the open; O_NONBLOCK: a FIFO put there
    // does not wait for the other end; O_NOCTTY: a terminal never becomes ours.
    const int fd =
        ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode_t(mode));
    if (fd < 0) {
        out.openErrno = errno;
        out.why = std::strerror(errno);
        const bool there = ::lstat(path.c_str(), &st) == 0;
        out.missing = out.openErrno == ENOENT && !there;
        if (there && !S_ISREG(st.st_mode)) {
            out.foreign = true;
            out.why = NotARegularFile(st.st_mode);
        }
        return out;
    }
    if (::fstat(fd, &st) != 0) {
        out.why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        out.foreign = true;
        out.why = NotARegularFile(st.st_mode);
    } else {
        // A regular file never blocks; the flag goes so that no write comes back half done.
        const int fl = ::fcntl(fd, F_GETFL);
        if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
        out.fd = fd;
        out.mode = unsigned(st.st_mode) & 07777u;
        out.size = std::uintmax_t(st.st_size);
        return out;
    }
    ::close(fd);
    return out;
}

}  // namespace vx

// ---- OutputFile -------------------------------------------------------------------------

namespace vx {
namespace {
constexpr std::size_t kOutputBuffer = std::size_t(64) << 10;

// What stands at `path`, in the words of the messages; empty for a regular file or nothing.
std::string WhatStandsThere(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    return {};
}

std::string WhyNotOpened(int error) {
    switch (error) {
        case ENOENT:
            return "its folder does not exist";
        case EISDIR:
            return "it is a folder";
        case ENOTDIR:
            return "a part of its path is not a folder";
        case ENXIO:
            return "it is not a regular file";  // a FIFO that nobody reads
        default:
            return std::string("it cannot be opened: ") + std::strerror(error);
    }
}
}  // namespace

OutputFile OutputFile::Open(const std::filesystem::path& path, Mode mode) {
    OutputFile out;
    // A FIFO or a device is refused before it is opened, where it can be seen: opening some
    // devices does something. The check is made again on what was opened.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        out.error_ = WhatStandsThere(st);
        if (!out.error_.empty()) return out;
    }
    // No O_TRUNC here: a file is emptied only once it is known to be a regular one.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                      (mode == Mode::Append ? O_APPEND : 0);
    int fd = -1;
    do fd = ::open(path.c_str(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        out.error_ = WhyNotOpened(errno);
        return out;
    }
    if (::fstat(fd, &st) != 0) {
        out.error_ = std::string("it cannot be opened: ") + std::strerror(errno);
    } else {
        out.error_ = WhatStandsThere(st);
        if (out.error_.empty() && mode == Mode::Replace && ::ftruncate(fd, 0) != 0)
            out.error_ = std::string("it cannot be emptied: ") + std::strerror(errno);
    }
    if (!out.error_.empty()) {
        ::close(fd);
        return out;
    }
    out.fd_ = fd;
    return out;
}

std::string OutputFile::CheckWritable(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (std::string what = WhatStandsThere(st); !what.empty()) return what;
        int fd = -1;
        do fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) return WhyNotOpened(errno);
        ::close(fd);
        return {};
    }
    if (errno != ENOENT) return WhyNotOpened(errno);
    // Nothing there yet: its folder must exist and take a new file.
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    if (::stat(folder.c_str(), &st) != 0) return WhyNotOpened(errno);
    if (!S_ISDIR(st.st_mode)) return WhyNotOpened(ENOTDIR);
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return std::string("it cannot be opened: ") + std::strerror(errno);
    return {};
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(other.fd_), buffer_(std::move(other.buffer_)), error_(std::move(other.error_)) {
    other.fd_ = -1;
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        buffer_ = std::move(other.buffer_);
        error_ = std::move(other.error_);
        other.fd_ = -1;
    }
    return *this;
}

OutputFile::~OutputFile() {
    Close();
}

void OutputFile::Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    buffer_.clear();
}

bool OutputFile::Write(std::string_view bytes) {
    if (fd_ < 0 || !error_.empty()) return false;
    buffer_.append(bytes);
    return buffer_.size() < kOutputBuffer || Flush();
}

bool OutputFile::Flush() {
    if (fd_ < 0 || !error_.empty()) return false;
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail(std::string("it could not be written: ") + std::strerror(n < 0 ? errno : EIO));
            return false;
        }
        done += std::size_t(n);
    }
    buffer_.clear();
    return true;
}

bool OutputFile::Close() {
    if (fd_ < 0) return error_.empty();
    Flush();
    // Some file systems (NFS, quotas) say only here that the data did not arrive.
    if (::close(fd_) != 0 && errno != EINTR)
        Fail(std::string("it could not be written: ") + std::strerror(errno));
    fd_ = -1;
    return error_.empty();
}

}  // namespace vx
