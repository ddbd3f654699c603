#pragma once
// Settings of the build and the installation: addresses, identifiers, switches. They come
// from assets/settings.ini (key = value lines, # comments) and from the command line
// (--key value).
//
// Every setting the program reads is listed in kKnown below; the command line refuses any
// other (a test holds the list to the Settings::Get and Settings::Has calls in src/). Settings
// that name a file or a folder the program writes are taken from the command line only: an
// installed settings file cannot make the game write where it pleases.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace vx {

struct SettingInfo {
    std::string_view key;
    std::string_view about;  // one line for --help
    bool commandLineOnly = false;
    bool folder = false;  // it names a folder (for the refusal's words)
};

class Settings {
  public:
    static constexpr std::array kKnown = {
        SettingInfo{"first_screen", "the screen the game starts at"},
        SettingInfo{"package_id", "the application's package identifier"},
        SettingInfo{"store_url", "the store's page address, completed by the package identifier"},
        SettingInfo{"ads_load_seconds", "game seconds until an advert is ready"},
        SettingInfo{"analytics_fail", "1: the analytics check fails"},
        SettingInfo{"push_message", "\"sender|message id\": one push message at start"},
        SettingInfo{"data_dir", "the folder of preferences and analytics (as --data-dir)", true,
                    true},
        SettingInfo{"font", "the font file (TrueType)"},
        SettingInfo{"window_size", "WIDTHxHEIGHT of the window"},
        SettingInfo{"renderer", "the SDL renderer to use, such as software"},
        SettingInfo{"debug_players", "1 or 2 players in a match started directly"},
        SettingInfo{"debug_crazy", "1: a match started directly uses the crazy rules"},
        SettingInfo{"debug_moves", "columns the human plays at the start, such as 3,2,4"},
        SettingInfo{"more_games_url", "the maker's other-games page"},
        SettingInfo{"privacy_link_url", "the privacy address linked in the consent text"},
        SettingInfo{"privacy_page_url", "the privacy-policy page of the consent window"},
        SettingInfo{"country", "the device's country code, such as ES (for one run)"},
        SettingInfo{"debug_open_settings", "1: the menu opens with its settings panel"},
        SettingInfo{"debug_sound", "0 or 1: the sound switch for this run"},
        SettingInfo{"log_file", "append the engine log to this file", true},
        SettingInfo{"trace", "write the timeline of the run (JSON Lines) to this file", true},
        SettingInfo{"screenshot", "save the last frame to this PNG file", true},
        SettingInfo{"online_server", "ws://HOST:PORT of the online server (as --server)"},
        SettingInfo{"room", "the code of an online room to join at start (as a shared link)"},
    };
    // The entry of a known setting; none for any other key.
    static const SettingInfo* Find(std::string_view key);

    static std::string Get(const std::string& key, const std::string& fallback = "");
    static bool Has(const std::string& key);
    static void Set(const std::string& key, const std::string& value);
    // Reads a settings file of at most 1 MB; a missing file leaves the settings as they are.
    // A file that cannot be read is reported in the log. Returns whether the file was read.
    static bool Load(const std::filesystem::path& file);
    // The lines of a settings file (`fileName` names it in the log). A key that is unknown or
    // that only the command line may give is left out, with one log line.
    static void LoadText(std::string_view text, std::string_view fileName);
    static void Clear();
};

}  // namespace vx
