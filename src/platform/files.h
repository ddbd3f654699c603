#pragma once
// Reading a file that comes from outside the program: the texts file, the settings file, a
// font, a picture. Only a regular file is read, and only up to a size limit, so a folder, a
// device (/dev/zero), a FIFO or a huge file gives a short reason instead of an exception, a
// hang or a memory blow-up. A FIFO is opened without waiting for a writer.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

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

}  // namespace vx
