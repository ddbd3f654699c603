/*
 * Finds the label on this component's object and keeps it filled with the text of a code. Awake
 * picks the label, blanks it and makes the first lookup; Update repeats the lookup until one
 * succeeds, then whenever the game manager's language differs from the remembered one. Refresh
 * looks up and Apply writes, while textChanged and language_ record what the label was last given.
 */
#include "texts/set_text.h"

#include <typeinfo>

#include "app/game_manager.h"
#include "core/log.h"

namespace vorlix {

void SetText::Awake() {
    // Exact kinds: a rich label is also a vx::Label, and a world one also a vx::RichLabel.
    for (const auto& c : object().components()) {
        const vx::Component& component = *c;
        const std::type_info& t = typeid(component);
        if (!textComponent && t == typeid(vx::Label))
            textComponent = static_cast<vx::Label*>(c.get());
        else if (!textProUGUIComponent && t == typeid(vx::RichLabel))
            textProUGUIComponent = static_cast<vx::RichLabel*>(c.get());
        else if (!textProComponent)
            textProComponent = dynamic_cast<vx::WorldRichLabel*>(c.get());
    }
    // Blanked first, so a label whose lookup has to wait for the manager shows nothing meanwhile.
    Apply("");
    if (!textCode.empty()) {
        Refresh();
    } else {
        Apply("Missing");
        textChanged = true;
    }
}

void SetText::Update() {
    // A label without a code keeps showing "Missing" in every language.
    if (textCode.empty()) return;
    GameManager* gm = GameManager::Instance.get();
    if (!textChanged || (gm && language_ != gm->language_)) Refresh();
}

vx::Motion SetText::NextUpdate() const {
    const GameManager* gm = GameManager::Instance.get();
    // The test of Update, except that a manager is required: without one Refresh would change
    // nothing.
    const bool refresh = !textCode.empty() && gm && (!textChanged || language_ != gm->language_);
    return refresh ? vx::Motion::Moving : vx::Motion::Still;
}

void SetText::Refresh() {
    GameManager* gm = GameManager::Instance.get();
    if (!gm) return;  // tried again next frame
    language_ = gm->language_;
    text_ = gm->GetTraduccion(textCode);
    Apply(text_);
    // Set only after a completed lookup; the early return above leaves it false, which keeps
    // Update trying.
    textChanged = true;
}

void SetText::Apply(const std::string& text) {
    if (textComponent)
        textComponent->text = text;
    else if (textProUGUIComponent)
        textProUGUIComponent->text = text;
    else if (textProComponent)
        textProComponent->text = text;
    else
        vx::Log::Error("label binding on '" + object().name() + "' has no label to fill");
}

}  // namespace vorlix
