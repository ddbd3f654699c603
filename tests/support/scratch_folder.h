#pragma once
// Folders for tests in the system's temporary folder, never left behind.
//
//   vx::test::ScratchFolder f("texts");   a fresh folder of its own, removed with everything in
//                                         it when `f` goes
//   vx::test::ScratchPath("prefs")        a fresh folder under the test program's own folder,
//                                         which is removed when the program ends (for helpers
//                                         that hand out a path)
//   vx::test::ReadBytes(file), WriteBytes(file, bytes)   a whole file as it is on disk
//
// The test command points TMPDIR at a folder of the build and fails when anything is left in
// it after the tests.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace vx::test {

class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& name) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("vorlix-" + name + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder: " + pattern);
        path_ = pattern;
        owner_ = ::getpid();
    }
    ~ScratchFolder() {
        // A child process made by fork() leaves its parent's folder alone.
        if (::getpid() != owner_) return;
        std::error_code ec;
        // Tests take permissions away; they are given back so that everything can go.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code ignored;
            if (it->symlink_status(ignored).type() == std::filesystem::file_type::directory)
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
    pid_t owner_;
};

// A fresh, empty folder `name` inside the program's scratch folder.
inline std::filesystem::path ScratchPath(const std::string& name) {
    static ScratchFolder program("tests");
    const std::filesystem::path p = program / name;
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace vx::test
