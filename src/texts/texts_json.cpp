/*
 * Serialises a texts file by combining two readings of it: BuildTable accepts or rejects the
 * resource and supplies the texts by language and code, and a second read of the rows supplies the
 * order in which they are written.
 */
#include "texts/texts_json.h"

#include <cstdio>
#include <variant>

#include "core/json.h"
#include "texts/csv_reader.h"
#include "texts/game_texts_container.h"

namespace vorlix::Texts {
std::optional<BuildError> TextsToJson(std::string_view resource, std::string& json) {
    json.clear();
    Texts texts;
    if (auto error = GameTextsContainer::BuildTable(resource, texts.texts_)) return error;
    // The table keeps no order; the file gives it.
    const std::vector<CSVReader::Row> rows = CSVReader::Read(resource);
    json.push_back('{');
    // The lookups below rely on BuildTable having accepted the same resource, so they must stay
    // after its early return.
    const auto& columns = rows[0].values;
    // Column 0 is not read as a language, so the languages start at 1.
    for (size_t c = 1; c < columns.size(); ++c) {
        const LanguageCode language = *ParseLanguageCode(columns[c].first);
        const Texts::TextMap& map = texts.texts_.at(language);
        if (c > 1) json += ", ";
        vx::AppendJsonString(json, LanguageName(language));
        json += ": {";
        for (size_t r = 0; r < rows.size(); ++r) {
            const std::string& code = std::get<std::string>(*rows[r].Find("Code"));
            if (r > 0) json += ", ";
            vx::AppendJsonString(json, code);
            json += ": ";
            vx::AppendJsonString(json, map.find(code)->second);
        }
        json.push_back('}');
    }
    json.push_back('}');
    return std::nullopt;
}

}  // namespace vorlix::Texts
