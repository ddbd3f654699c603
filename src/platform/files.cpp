#include "platform/files.h"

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
