#include "texts/game_texts_container.h"

#include "core/log.h"
#include "engine/resources.h"

namespace vorlix {
namespace {
// A header of one cell (a binary file in the texts file's place, say) builds an empty table,
// and every label would then read "... Key Not Found" without a word.
Texts::BuildError NoLanguageColumn() {
    return {1, "the header names no language column (EN, ES, FR, PT, RU, DE, IT, ID)"};
}
}  // namespace

std::optional<Texts::BuildError> GameTextsContainer::BuildTable(std::string_view resource,
                                                                Texts::Texts::Table& table) {
    if (auto error = Texts::Texts::Build(resource, table)) return error;
    if (table.empty()) return NoLanguageColumn();
    return std::nullopt;
}

void GameTextsContainer::Awake() {
    // A missing or unreadable resource has been reported by the loader; the table then stays
    // empty.
    std::filesystem::path file;
    const auto resource = vx::Resources::LoadText("Texts", &file);
    if (!resource) return;
    // The table logs the error of a file that cannot be built; one that builds empty is told
    // apart by building it again (only ever for a file that is of no use).
    texts_ = Texts::Texts(*resource, file.string());
    Texts::Texts::Table again;
    if (texts_.texts_.empty() && !Texts::Texts::Build(*resource, again))
        vx::Log::Error(NoLanguageColumn().Describe(file.string()));
}

}  // namespace vorlix
