#pragma once
// The privacy-consent window. When it is created (with its screen) it settles, once per
// installation, whether the user must be asked:
//
//   "GDPR_SHOWN" not 0                      window hidden, the country is not read
//   device country in the consent region    window shown, in the current language, with a
//                                           link to the privacy address; ("GDPR", "Mostrar")
//   anywhere else, or no locale at all      window hidden, "GDPR_SHOWN" = 1, flushed
//
// Accepting writes "GDPR_SHOWN" = 1 (flushed), hides the window and its backdrop and reports
// ("GDPR", "Aceptar"). There is nothing to refuse: the adverts' consent is granted by the
// game manager at every start, whatever this window does.
//
// The two addresses are settings: "privacy_link_url" (the link inside the text, ".../privacy/")
// and "privacy_page_url" (the page OpenPrivacyPolicy opens, ".../privacy.html").
#include <array>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"

namespace vorlix {

class GDPR : public vx::Component {
  public:
    // The consent region, in the order the check walks it.
    static constexpr std::array<const char*, 27> kPaises = {
        "AT", "BE", "BG", "HR", "CY", "DK", "EE", "FI", "FR", "DE", "GR", "HU", "IE", "IT",
        "LV", "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", "GB"};

    // Drawn behind the window while it is shown: its drawing is switched, its object stays.
    vx::Ref<vx::Image> blackCurtain;
    vx::Ref<vx::Object> GDPRWindow;
    vx::Ref<vx::Label> acceptButtonText;
    vx::Ref<vx::RichLabel> GDPRText;

    void AcceptGDPR();
    void OpenPrivacyPolicy();

    // The country as the last region check read it; none until a check ran.
    const std::optional<std::string>& ObtLocaleCountry() const { return localeCountry; }

    void Awake() override;

  private:
    bool IsUserInEurope();
    bool isEu(const std::string& i) const;
    static std::optional<std::string> GetLocaleCode();
    void EnableGDPRWindow(bool enable);
    void SetGDPRTexts();

    std::optional<std::string> localeCountry;
};

}  // namespace vorlix
