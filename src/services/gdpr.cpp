/*
 * Decides when the component awakes whether a consent window appears, and fills it with text in
 * the current language. A stored flag is checked before the device country, and it is set only by
 * an acceptance or when the country is missing or outside the list, so a user who quits with the
 * window open is asked again at the next start. The window is shown and hidden through
 * EnableGDPRWindow alone. The analytics manager must exist before the window is shown or accepted,
 * and the game manager before it is shown.
 */
#include "services/gdpr.h"

#include <algorithm>

#include "app/game_manager.h"
#include "app/pref_keys.h"
#include "core/log.h"
#include "core/prefs.h"
#include "core/settings.h"
#include "engine/device.h"
#include "services/firebase_manager.h"

namespace vorlix {
namespace {

// The linked words are kept apart from the sentence before them so that SetGDPRTexts can wrap
// markup around those words alone.
struct TextosGDPR {
    const char* boton;
    const char* antesDelEnlace;  // ends in a space
    const char* enlace;
};

constexpr TextosGDPR kEspanol = {
    "Aceptar",
    "Nos tomamos muy en serio la protección de tus datos personales, por lo que no recopilamos "
    "datos confidenciales. Puedes jugar y divertirte de forma segura.<br><br>Usamos "
    "identificadores para proporcionar soporte técnico, analizar errores, ofrecer estadísticas "
    "del juego y mostrar anuncios relevantes.<br><br>Para continuar, por favor acepta nuestra ",
    "Política de Uso de datos."};
constexpr TextosGDPR kFrances = {
    "Acceptez",
    "Nous prenons très au sérieux la protection de vos données personnelles et ne collectons "
    "pas de données sensibles. Vous pouvez jouer et vous amuser en toute sécurité.<br><br>Nous "
    "utilisons des identifiants pour fournir un support technique, analyser les erreurs, "
    "proposer des statistiques de jeu et diffuser des annonces pertinentes.<br><br>Pour "
    "continuer, acceptez notre ",
    "politique d'utilisation des données."};
constexpr TextosGDPR kPortugues = {
    "Aceite",
    "Nós levamos a proteção dos seus dados pessoais muito a sério, por isso, não coletamos "
    "dados confidenciais. Você pode jogar e se divertir de uma maneira segura.<br><br>Usamos "
    "identificadores para fornecer suporte técnico, analisar erros, oferecer estatísticas de "
    "jogos e exibir anúncios relevantes.<br><br>Para continuar, aceite nossa ",
    "Política de uso de dados."};
constexpr TextosGDPR kItaliano = {
    "Accettare",
    "Prendiamo molto sul serio la protezione dei dati personali, quindi non raccogliamo dati "
    "riservati. Puoi giocare e divertirti in sicurezza.<br><br>Utilizziamo gli identificatori "
    "per fornire supporto tecnico, analizzare errori, offrire statistiche sui giochi e mostrare "
    "annunci pertinenti.<br><br>Per continuare, si prega di accettare la nostra ",
    "politica di utilizzo dei dati."};
// "don’t" with the right single quotation mark (U+2019).
constexpr TextosGDPR kIngles = {
    "Accept",
    "We take the protection of your personal data very seriously so we don\u2019t collect any "
    "sensitive data. You can play and have fun in a safe way.<br><br>We use identifiers to "
    "provide product support, analyze errors, offer game statistics and serve relevant "
    "ads.<br><br>To continue, please accept our ",
    "Usage Data Policy."};

// The result refers to a constant that lives as long as the program, so callers may keep the
// reference.
const TextosGDPR& TextosPara(Texts::LanguageCode idioma) {
    switch (idioma) {
        case Texts::LanguageCode::ES:
            return kEspanol;
        case Texts::LanguageCode::FR:
            return kFrances;
        case Texts::LanguageCode::PT:
            return kPortugues;
        case Texts::LanguageCode::IT:
            return kItaliano;
        default:
            return kIngles;
    }
}

// The address inside the link element. It is written into the text's markup, so anything
// that could close the element early, or is not a web address, is left out.
std::string DireccionEnlace() {
    const std::string url =
        vx::Settings::Get("privacy_link_url", "https://vorlix.example/privacy/");
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!web || url.find_first_of("\"<>") != std::string::npos) {
        vx::Log::Error("privacy_link_url '" + url + "' is not a web address fit for a link");
        return "";
    }
    return url;
}

}  // namespace

void GDPR::Awake() {
    if (vx::Prefs::GetInt(PrefKeys::GdprShown, 0) != 0) {
        EnableGDPRWindow(false);
        return;
    }
    if (IsUserInEurope()) {
        EnableGDPRWindow(true);
        return;
    }
    // Storing the flag here settles the question for good: a device whose country later changes to
    // one in the list is not asked.
    EnableGDPRWindow(false);
    vx::Prefs::SetInt(PrefKeys::GdprShown, 1);
    vx::Prefs::Save();
}

bool GDPR::IsUserInEurope() {
    // Must be filled before the search, since isEu dereferences it; without a locale the search is
    // never reached.
    localeCountry = GetLocaleCode();
    if (!localeCountry) return false;
    return std::any_of(kPaises.begin(), kPaises.end(), [this](const char* i) { return isEu(i); });
}

// Needs localeCountry to hold a value. The match is exact, so "es" would not equal "ES".
bool GDPR::isEu(const std::string& i) const {
    return i == *localeCountry;
}

std::optional<std::string> GDPR::GetLocaleCode() {
    if (!vx::Device::HasLocale()) return std::nullopt;
    return vx::Device::CountryCode();
}

void GDPR::EnableGDPRWindow(bool enable) {
    if (enable) {
        // Done before activation, so the window appears with its text ready; a language picked
        // while it is open does not rewrite it.
        SetGDPRTexts();
        FirebaseManager::Instance->FirebaseEvent("GDPR", "Mostrar");
    }
    if (blackCurtain) blackCurtain->enabled = enable;
    if (GDPRWindow) GDPRWindow->SetActive(enable);
}

void GDPR::AcceptGDPR() {
    // Ctrl_Menu::Update waits for this flag before it enters a linked room, so storing it also
    // releases that jump.
    vx::Prefs::SetInt(PrefKeys::GdprShown, 1);
    vx::Prefs::Save();
    EnableGDPRWindow(false);
    FirebaseManager::Instance->FirebaseEvent("GDPR", "Aceptar");
}

void GDPR::OpenPrivacyPolicy() {
    vx::Device::OpenURL(
        vx::Settings::Get("privacy_page_url", "https://vorlix.example/privacy.html"));
}

void GDPR::SetGDPRTexts() {
    const TextosGDPR& t = TextosPara(GameManager::Instance->language_);
    if (acceptButtonText) acceptButtonText->text = t.boton;
    if (!GDPRText) return;
    const std::string url = DireccionEnlace();
    std::string texto = t.antesDelEnlace;
    // Without a usable address the words stay in blue, so the sentence is still complete, but they
    // carry no link.
    if (url.empty())
        texto += std::string("<color=blue>") + t.enlace + "</color>";
    else
        texto += "<link=\"" + url + "\"><color=blue>" + t.enlace + "</color></link>";
    GDPRText->text = texto;
}

}  // namespace vorlix
