#pragma once
// Every key the game keeps in the preferences store (vx::Prefs), with its reader's default.
//
//   key              type    default           written by                       flushed at once
//   "idioma"         string  system language   settings screen, on a pick       no
//   "audio_on"       int     1 (sound on)      AudioManager, on every change    yes
//   "GDPR_SHOWN"     int     0                 consent window                   yes
//   "rate_mostrado"  int     0                 RateSi, RateNo                   yes
//   "tutorial_visto" int     0                 tutorial, when closed            no
//   "IA_nivel"       int     2                 computer opponent, after a match no
//   "Launched"       int     0                 nothing (read by the splash)     -
//   "SoundAndMusic"  int     0                 nothing (read by the splash)     -
//
// "audio_on" is the sound switch of the settings: the audio manager starts each run with it
// (0 is off, anything else on). "Launched" and "SoundAndMusic" are an older pair that only
// the splash reads, and only while "audio_on" has never been stored: once the player has
// used the switch, it alone decides whether the splash is heard.
//
// No other key is used and none is ever deleted.
#include <string_view>

namespace vorlix::PrefKeys {

inline constexpr std::string_view Idioma = "idioma";
inline constexpr std::string_view AudioOn = "audio_on";
inline constexpr std::string_view GdprShown = "GDPR_SHOWN";
inline constexpr std::string_view RateMostrado = "rate_mostrado";
inline constexpr std::string_view TutorialVisto = "tutorial_visto";
inline constexpr std::string_view IaNivel = "IA_nivel";
inline constexpr std::string_view Launched = "Launched";
inline constexpr std::string_view SoundAndMusic = "SoundAndMusic";

// Defaults of the keys whose reader names one other than 0.
inline constexpr int IaNivelDefault = 2;

}  // namespace vorlix::PrefKeys
