// The online protocol's one reader (src/online/protocol.h), as the server meets what a
// connection sends: any bytes give a message or a short reason, and a message read is written
// back to a text that reads as the same message.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "online/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    auto read = vorlix::online::Read(input);
    if (auto* reason = std::get_if<std::string>(&read)) {
        if (reason->empty() || reason->size() > 64) std::abort();
        return 0;
    }
    const std::string written = vorlix::online::Write(std::get<vorlix::online::Message>(read));
    auto again = vorlix::online::Read(written);
    if (!std::holds_alternative<vorlix::online::Message>(again)) std::abort();
    if (vorlix::online::Write(std::get<vorlix::online::Message>(again)) != written) std::abort();
    return 0;
}
