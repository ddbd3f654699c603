// The settings file's reader. Whatever the file holds, only known settings are kept, the
// files the program writes are never named by it, and every value is one trimmed line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/log.h"
#include "core/settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vx::Log::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    vx::Settings::Clear();
    vx::Log::Capture log;
    vx::Settings::LoadText(file, "settings.ini");
    for (const auto& s : vx::Settings::kKnown) {
        const std::string key(s.key);
        if (s.commandLineOnly && vx::Settings::Has(key)) std::abort();
        const std::string value = vx::Settings::Get(key);
        if (value.find('\n') != std::string::npos) std::abort();
        if (!value.empty() && (value.front() == ' ' || value.back() == ' ')) std::abort();
    }
    for (const auto& line : log.lines())
        if (line.text.find('\n') != std::string::npos) std::abort();  // one line each
    return 0;
}
