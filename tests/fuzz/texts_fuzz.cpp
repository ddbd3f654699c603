// The texts file's reader: the table is built from the input as the game builds it, every
// code is looked up in every language, and the file is written as JSON as `vorlix texts
// dump` does. A lookup never gives an empty text nor leaves a "<br>" in it.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "core/log.h"
#include "texts/csv_reader.h"
#include "texts/game_texts_container.h"
#include "texts/texts.h"
#include "texts/texts_json.h"

using vorlix::Texts::Texts;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vx::Log::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    Texts texts;
    const auto error = vorlix::GameTextsContainer::BuildTable(file, texts.texts_);
    if (error && error->line < 1) std::abort();
    std::set<std::string> codes = {"", "<br>", "<br><br>", "<<br>br>", "tu_turno"};
    for (const auto& [language, map] : texts.texts_)
        for (const auto& [code, text] : map) codes.insert(code);
    for (const auto language : vorlix::Texts::kAllLanguages)
        for (const auto& code : codes) {
            const std::string text = texts.GetText(language, code);
            if (text.empty() || text.find("<br>") != std::string::npos) std::abort();
        }
    std::string json;
    const auto jsonError = vorlix::Texts::TextsToJson(file, json);
    if (bool(jsonError) != bool(error)) std::abort();
    if (!jsonError && (json.size() < 2 || json.front() != '{' || json.back() != '}')) std::abort();
    return 0;
}
