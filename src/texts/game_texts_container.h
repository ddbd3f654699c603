#pragma once
// Holds the text table for the whole run. It sits on the persistent object beside the game
// manager, which finds it at start-up; it loads the "Texts" resource when it is created, and
// an error naming the file goes to the log when the file cannot be read or built.
#include <optional>
#include <string_view>

#include "engine/engine.h"
#include "texts/texts.h"

namespace vorlix {

class GameTextsContainer : public vx::Component {
  public:
    // Empty until the container is created; empty for good when the file cannot be built.
    Texts::Texts texts_;

    // The table as the game takes it from a texts file: Texts::Build, and a file that names no
    // language column is refused too. On failure `table` is left empty.
    static std::optional<Texts::BuildError> BuildTable(std::string_view resource,
                                                       Texts::Texts::Table& table);

    void Awake() override;
};

}  // namespace vorlix
