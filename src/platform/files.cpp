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

}  // namespace vx
