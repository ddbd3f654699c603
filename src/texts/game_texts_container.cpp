#include "texts/game_texts_container.h"

#include "platform/resources.h"

namespace vorlix {

void GameTextsContainer::Awake() {
    // A missing resource has been reported by the loader; the table then stays empty.
    if (auto resource = vx::Resources::LoadText("Texts")) texts_ = Texts::Texts(*resource, "Texts");
}

}  // namespace vorlix
