#pragma once
// Binds a label to a text code: the label shows the code's text in the current language and
// follows a change of language on its next frame (each label compares its language with the
// game manager's every frame; there is no notification).
//
// The label is the first the object carries of: a plain vx::Label, a vx::RichLabel, a
// vx::WorldRichLabel. A label with no code shows "Missing".
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"
#include "texts/texts.h"

namespace vorlix {

class SetText : public vx::Component {
  public:
    std::string textCode;  // set per label by its screen

    // The last text obtained from the table; empty before the first lookup.
    const std::string& GetRawText() const { return text_; }

    void Awake() override;
    void Update() override;
    vx::Motion NextUpdate() const override;

  private:
    void Refresh();
    void Apply(const std::string& text);

    bool textChanged = false;
    vx::Label* textComponent = nullptr;
    vx::RichLabel* textProUGUIComponent = nullptr;
    vx::WorldRichLabel* textProComponent = nullptr;
    std::string text_;
    Texts::LanguageCode language_ = Texts::LanguageCode::EN;
};

}  // namespace vorlix
