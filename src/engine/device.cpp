/*
 * Answers questions about locale, version and package, and hands web addresses to an opener. The
 * locale is the one given to SetLocale or, without it, the first one found in the environment.
 * SplitLocale cuts it into a language and a country, which SystemLanguage and CountryCode build
 * on. The override and the opener are plain globals without a lock.
 */
#include "engine/device.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/log.h"
#include "core/quote.h"
#include "core/settings.h"

#ifndef VORLIX_VERSION
// Used when the build does not define a version.
#define VORLIX_VERSION "0.0.0"
#endif

namespace vx {
namespace {
// Unset means the environment decides. An empty string given to SetLocale still counts as set and
// hides the environment.
std::optional<std::string> g_locale;
std::function<void(const std::string&)> g_opener;

std::string EnvLocale() {
    // In the order POSIX gives them: LC_ALL overrides LC_MESSAGES, which overrides LANG. A
    // variable that is set but empty is passed over.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return v;
    }
    return "";
}

// A territory subtag: two letters or three digits ("ES", "419"); a script ("Hans") is not.
bool IsTerritory(const std::string& part) {
    size_t letters = 0, digits = 0;
    for (char c : part) {
        letters += std::isalpha(static_cast<unsigned char>(c)) ? 1 : 0;
        digits += std::isdigit(static_cast<unsigned char>(c)) ? 1 : 0;
    }
    return (part.size() == 2 && letters == 2) || (part.size() == 3 && digits == 3);
}

// "es_ES.UTF-8@euro" -> language "es", country "ES"; "sr-Latn-RS" -> "sr", "RS".
void SplitLocale(const std::string& locale, std::string& lang, std::string& country) {
    // Drops the encoding and the modifier first, so that their letters and hyphens are not taken
    // for subtags.
    std::string s = locale.substr(0, locale.find_first_of(".@"));
    size_t sep = s.find_first_of("_-");
    lang = s.substr(0, sep);
    country.clear();
    // Goes through the subtags until one is a territory: in "zh_Hans_CN" the four letters of
    // "Hans" are passed over and "CN" is taken. With no territory the country stays empty.
    while (sep != std::string::npos && country.empty()) {
        const size_t next = s.find_first_of("_-", sep + 1);
        const std::string part =
            s.substr(sep + 1, next == std::string::npos ? next : next - sep - 1);
        if (IsTerritory(part)) country = part;
        sep = next;
    }
    // The cast matters: tolower and toupper are undefined for a negative char, which a byte above
    // 127 can be.
    for (auto& c : lang) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (auto& c : country) c = char(std::toupper(static_cast<unsigned char>(c)));
    // "C" and "POSIX" are locales without a language; they are in lower case by now.
    // SystemLanguage then answers "English".
    if (lang == "c" || lang == "posix") lang.clear();
}
}  // namespace

void Device::SetLocale(const std::string& locale) {
    g_locale = locale;
}
void Device::UseEnvironmentLocale() {
    g_locale.reset();
}
std::string Device::Locale() {
    return g_locale ? *g_locale : EnvLocale();
}

std::string Device::SystemLanguage() {
    std::string lang, country;
    SplitLocale(Locale(), lang, country);
    return lang.empty() ? "English" : LanguageName(lang);
}

std::string Device::CountryCode() {
    if (Settings::Has("country")) return Settings::Get("country");
    std::string lang, country;
    SplitLocale(Locale(), lang, country);
    return country;
}

bool Device::HasLocale() {
    return Settings::Has("country") || !Locale().empty();
}

std::string Device::Version() {
    return VORLIX_VERSION;
}

std::string Device::PackageId() {
    return Settings::Get("package_id", "com.vorlix.game");
}

bool Device::IsWebAddress(const std::string& url) {
    size_t scheme = 0;
    for (const char* p : {"http://", "https://"})
        if (url.rfind(p, 0) == 0) scheme = std::strlen(p);
    if (scheme == 0 || url.size() == scheme) return false;
    // Unsigned, so that bytes of non-ASCII text compare as 0x80 and above and are refused. The
    // test for control characters comes before strchr, which would also find a zero byte, the end
    // of its own string.
    for (unsigned char c : url)
        if (c <= ' ' || c >= 0x7f || std::strchr("\"<>\\^`{|}", c)) return false;
    return true;
}

bool Device::OpenURL(const std::string& url) {
    if (!IsWebAddress(url)) {
        Log::Error("refused to open " + Quote(url) +
                   ": only http and https addresses are opened, without spaces, quotes or "
                   "control characters");
        return false;
    }
    // Without an opener the address is only logged, and the call still returns true.
    if (g_opener)
        g_opener(url);
    else
        Log::Line("open address: " + url);
    return true;
}

void Device::SetOpener(std::function<void(const std::string&)> opener) {
    g_opener = std::move(opener);
}

std::string Device::LanguageName(const std::string& code) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},    {"be", "Belarusian"},
        {"bg", "Bulgarian"},     {"ca", "Catalan"},       {"zh", "Chinese"},   {"cs", "Czech"},
        {"da", "Danish"},        {"nl", "Dutch"},         {"en", "English"},   {"et", "Estonian"},
        {"fo", "Faroese"},       {"fi", "Finnish"},       {"fr", "French"},    {"de", "German"},
        {"el", "Greek"},         {"he", "Hebrew"},        {"hu", "Hungarian"}, {"is", "Icelandic"},
        {"id", "Indonesian"},    {"it", "Italian"},       {"ja", "Japanese"},  {"ko", "Korean"},
        {"lv", "Latvian"},       {"lt", "Lithuanian"},    {"nb", "Norwegian"}, {"no", "Norwegian"},
        {"pl", "Polish"},        {"pt", "Portuguese"},    {"ro", "Romanian"},  {"ru", "Russian"},
        {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"sk", "Slovak"},    {"sl", "Slovenian"},
        {"es", "Spanish"},       {"sv", "Swedish"},       {"th", "Thai"},      {"tr", "Turkish"},
        {"uk", "Ukrainian"},     {"vi", "Vietnamese"},    {"hi", "Hindi"},     {"ms", "Malay"},
    };
    // An exact comparison, so the code must be in lower case, as SplitLocale leaves it. Several
    // codes may share a name: "nb" and "no" both give "Norwegian".
    for (const auto& [c, n] : kNames)
        if (code == c) return n;
    return "Unknown";
}

}  // namespace vx
