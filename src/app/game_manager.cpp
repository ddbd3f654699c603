#include "app/game_manager.h"

#include "app/pref_keys.h"
#include "core/log.h"
#include "core/prefs.h"
#include "engine/services.h"
#include "texts/game_texts_container.h"
#include "texts/text_codes.h"

namespace vorlix {

vx::Ref<GameManager> GameManager::Instance;
const std::string GameManager::PP_audioOnOff{PrefKeys::AudioOn};
const std::string GameManager::PP_language{PrefKeys::Idioma};

namespace {
// The stored language, or the device's when nothing valid is stored. The game itself only
// stores enumerator names, but a hand-edited or damaged store must not decide the language.
Texts::LanguageCode RestoredLanguage() {
    const Texts::LanguageCode system = Texts::Texts::GetSystemLanguage();
    const std::string stored =
        vx::Prefs::GetString(GameManager::PP_language, std::string(Texts::LanguageName(system)));
    return Texts::ParseLanguageCode(stored).value_or(system);
}

// The texts of the adverts the game draws itself, in the current language. The adverts are
// built before the text table is loaded, and they ask again whenever they are shown.
std::string AdvertText(vx::AdText text) {
    const GameManager* gm = GameManager::Instance.get();
    if (!gm || !gm->textsContainer_) return "";
    switch (text) {
        case vx::AdText::Banner:
            return gm->GetTraduccion(text_codes::AD_BANNER);
        case vx::AdText::Interstitial:
            return gm->GetTraduccion(text_codes::AD_INTERSTITIAL);
        case vx::AdText::Rewarded:
            return gm->GetTraduccion(text_codes::AD_REWARDED);
    }
    return "";
}
}  // namespace

void GameManager::Awake() {
    if (Instance) {
        // The first manager lives on; this copy goes with its whole object.
        engine().Remove(&object());
        return;
    }
    Instance = this;
    engine().MakePersistent(&object());

    vx::Services::SetAdTexts(&AdvertText);
    vx::AdsService& ads = vx::Services::Ads();
    if (!ads.IsInitialized()) {
        ads.Initialize();
        ads.GrantConsent();
    }
    // Language and text container do not depend on the adverts: they are set up even when
    // the ads service was started before this manager (another engine of the same process).
    language_ = RestoredLanguage();
    textsContainer_ = object().Get<GameTextsContainer>();
}

GameManager::~GameManager() {
    if (Instance.raw() == this) Instance = nullptr;
}

std::string GameManager::GetTraduccion(const std::string& sCode) const {
    return textsContainer_->texts_.GetText(language_, sCode);
}

void GameManager::DebugPrint(const std::string& v) {
    vx::Log::Line("Debug ->" + v);
}

}  // namespace vorlix
