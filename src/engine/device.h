#pragma once
// Facts about the device and the application, and opening addresses.
#include <functional>
#include <string>

namespace vx {

class Device {
  public:
    // The system language as an English word ("Spanish"), from the locale.
    static std::string SystemLanguage();
    // The country code of the default locale: its territory ("de_DE.UTF-8" -> "DE",
    // "zh_Hans_CN" -> "CN"), or empty when the locale names none. The setting "country"
    // (--country XX for one run) stands in for it, exactly as given.
    static std::string CountryCode();
    // Whether the platform reports a default locale at all (or the "country" setting is given).
    static bool HasLocale();
    // Sets the locale ("es_ES.UTF-8", "pt-BR"); by default it comes from the environment
    // (LC_ALL, LC_MESSAGES, LANG) or from the backend.
    static void SetLocale(const std::string& locale);
    // Forgets a locale set by SetLocale: it comes from the environment again.
    static void UseEnvironmentLocale();
    static std::string Locale();

    static std::string Version();
    // The package identifier, from the setting "package_id".
    static std::string PackageId();

    // Opens an http or https address in the system browser; anything else is refused and
    // logged. Returns whether it was handed on.
    static bool OpenURL(const std::string& url);
    // Whether OpenURL hands `url` on: "http://" or "https://" and more, in the characters an
    // address is written with (printable ASCII without spaces, quotes, "<>\^`{|}"), so that
    // whatever opens it sees one plain address.
    static bool IsWebAddress(const std::string& url);
    // How addresses are opened (the backend's browser call); tests record them.
    static void SetOpener(std::function<void(const std::string&)> opener);

    // English name of an ISO 639 language code ("es" -> "Spanish"); "Unknown" otherwise.
    static std::string LanguageName(const std::string& code);
};

}  // namespace vx
