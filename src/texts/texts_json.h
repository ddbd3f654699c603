#pragma once
// A texts file as one JSON object: {"EN": {"code": "text", ...}, ...}, languages in the order
// of the header, codes in the order of the file, texts as stored (no line-break replacement,
// empty texts stay empty).
#include <optional>
#include <string>
#include <string_view>

#include "texts/texts.h"

namespace vorlix::Texts {

// Builds the table from `resource` as the game does (GameTextsContainer::BuildTable) and
// writes its JSON to `json`; on failure gives the error and leaves `json` empty.
std::optional<BuildError> TextsToJson(std::string_view resource, std::string& json);

}  // namespace vorlix::Texts
