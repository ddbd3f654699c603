// The preferences file's reader. The input is the file; the store is read from it, changed
// and saved, and what was saved must read back without a complaint and with the change.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/pref_keys.h"
#include "core/log.h"
#include "core/prefs.h"

namespace {
namespace fs = std::filesystem;

// A folder of the run's own, in memory when the system has /dev/shm; removed at exit.
fs::path g_dir;
pid_t g_owner = 0;

void RemoveFolder() {
    std::error_code ec;
    if (::getpid() == g_owner) fs::remove_all(g_dir, ec);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vx::Log::SetEcho(false);
    std::error_code ec;
    const fs::path base =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "vorlix-fuzz-prefs-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    g_dir = pattern;
    g_owner = ::getpid();
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(g_dir, ec)) fs::remove_all(e.path(), ec);
    const fs::path file = g_dir / "prefs.txt";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), long(size));
    {
        vx::Log::Capture log;
        vx::Prefs::UseFile(file);
        for (const auto key : {vorlix::PrefKeys::Idioma, vorlix::PrefKeys::IaNivel,
                               vorlix::PrefKeys::AudioOn, vorlix::PrefKeys::GdprShown}) {
            (void)vx::Prefs::GetInt(key);
            (void)vx::Prefs::GetString(key);
        }
        vx::Prefs::SetInt(vorlix::PrefKeys::IaNivel, 4);
        vx::Prefs::SetString("fuzz_key", "a\\b\nc\td\r");
        if (!vx::Prefs::Save()) {
            vx::Prefs::UseMemory();
            return 0;  // a file that could not be read is not overwritten
        }
    }
    vx::Log::Capture again;
    vx::Prefs::UseFile(file);
    for (const auto& line : again.lines())
        if (line.level == vx::LogLevel::Error) std::abort();  // it wrote what it cannot read
    if (vx::Prefs::GetInt(vorlix::PrefKeys::IaNivel) != 4) std::abort();
    if (vx::Prefs::GetString("fuzz_key") != "a\\b\nc\td\r") std::abort();
    vx::Prefs::UseMemory();
    return 0;
}
