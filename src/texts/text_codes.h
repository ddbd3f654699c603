/*
 * Names the text codes as compile-time strings, so that code asking the text table for a text need
 * not spell the key by hand. Each value has to equal a cell of the "Code" column exactly, because
 * the table compares keys byte by byte. A value that matches no row is not an error when the table
 * is built; it shows up at lookup as the code followed by " Key Not Found".
 */
#pragma once

namespace vorlix::text_codes {

/* These first codes are lower case in the data while their constants are upper case. The value is
   what gets looked up, so "TU_TURNO" in place of "tu_turno" would miss its row. */
inline constexpr char TU_TURNO[] = "tu_turno";
inline constexpr char JUGADOR[] = "jugador";
inline constexpr char HAS_GANADO[] = "has_ganado";
inline constexpr char HAS_PERDIDO[] = "has_perdido";
inline constexpr char GANA_PLAYER1[] = "gana_player1";
inline constexpr char GANA_PLAYER2[] = "gana_player2";
inline constexpr char TTT_DRAW[] = "ttt_draw";
/* From here down each value repeats the constant's name, so renaming one means renaming the other
   and the row in the texts file together. */
inline constexpr char TURN_CPU[] = "TURN_CPU";
inline constexpr char MENU_CHOOSE_RULES[] = "MENU_CHOOSE_RULES";
inline constexpr char MENU_CLASSIC[] = "MENU_CLASSIC";
inline constexpr char MENU_CRAZY[] = "MENU_CRAZY";
inline constexpr char MENU_CHOOSE_RIVAL[] = "MENU_CHOOSE_RIVAL";
inline constexpr char MENU_VS_CPU[] = "MENU_VS_CPU";
inline constexpr char MENU_TWO_PLAYERS[] = "MENU_TWO_PLAYERS";
inline constexpr char MENU_BACK[] = "MENU_BACK";
inline constexpr char MENU_SETTINGS[] = "MENU_SETTINGS";
inline constexpr char MENU_TUTORIAL[] = "MENU_TUTORIAL";
inline constexpr char MENU_RATE[] = "MENU_RATE";
inline constexpr char SPLASH_TAGLINE[] = "SPLASH_TAGLINE";
/* Each hint is a key of its own, the matching menu code plus "_HINT"; nothing derives one from the
   other, so both need a row. */
inline constexpr char MENU_CLASSIC_HINT[] = "MENU_CLASSIC_HINT";
inline constexpr char MENU_CRAZY_HINT[] = "MENU_CRAZY_HINT";
inline constexpr char MENU_VS_CPU_HINT[] = "MENU_VS_CPU_HINT";
inline constexpr char MENU_TWO_PLAYERS_HINT[] = "MENU_TWO_PLAYERS_HINT";
inline constexpr char SETTINGS_TITLE[] = "SETTINGS_TITLE";
inline constexpr char SETTINGS_LANGUAGE[] = "SETTINGS_LANGUAGE";
inline constexpr char SETTINGS_SOUND[] = "SETTINGS_SOUND";
inline constexpr char SETTINGS_SOUND_ON[] = "SETTINGS_SOUND_ON";
inline constexpr char SETTINGS_SOUND_OFF[] = "SETTINGS_SOUND_OFF";
inline constexpr char SETTINGS_VERSION[] = "SETTINGS_VERSION";
inline constexpr char SETTINGS_RATE_US[] = "SETTINGS_RATE_US";
inline constexpr char SETTINGS_MORE_GAMES[] = "SETTINGS_MORE_GAMES";
inline constexpr char CLOSE[] = "CLOSE";
inline constexpr char TUTORIAL_TITLE[] = "TUTORIAL_TITLE";
/* The tutorial topics come in pairs, a "_TITLE" code and the same code without it. The table knows
   nothing of the pairing: a missing half gives its own not-found text while the other half still
   reads normally. */
inline constexpr char TUTORIAL_QUEUE_TITLE[] = "TUTORIAL_QUEUE_TITLE";
inline constexpr char TUTORIAL_QUEUE[] = "TUTORIAL_QUEUE";
inline constexpr char TUTORIAL_BOMB_TITLE[] = "TUTORIAL_BOMB_TITLE";
inline constexpr char TUTORIAL_BOMB[] = "TUTORIAL_BOMB";
inline constexpr char TUTORIAL_HAMMER_TITLE[] = "TUTORIAL_HAMMER_TITLE";
inline constexpr char TUTORIAL_HAMMER[] = "TUTORIAL_HAMMER";
inline constexpr char TUTORIAL_PULL_OUT_TITLE[] = "TUTORIAL_PULL_OUT_TITLE";
inline constexpr char TUTORIAL_PULL_OUT[] = "TUTORIAL_PULL_OUT";
inline constexpr char TUTORIAL_PLAN_TITLE[] = "TUTORIAL_PLAN_TITLE";
inline constexpr char TUTORIAL_PLAN[] = "TUTORIAL_PLAN";
inline constexpr char TUTORIAL_NEXT[] = "TUTORIAL_NEXT";
inline constexpr char TUTORIAL_PREVIOUS[] = "TUTORIAL_PREVIOUS";
inline constexpr char MATCH_RESTART[] = "MATCH_RESTART";
inline constexpr char MATCH_PULL_OUT_HINT[] = "MATCH_PULL_OUT_HINT";
inline constexpr char END_REPLAY[] = "END_REPLAY";
inline constexpr char END_RESTART[] = "END_RESTART";
inline constexpr char END_MENU[] = "END_MENU";
inline constexpr char RATE_QUESTION[] = "RATE_QUESTION";
inline constexpr char RATE_YES[] = "RATE_YES";
inline constexpr char RATE_NO[] = "RATE_NO";
inline constexpr char AD_BANNER[] = "AD_BANNER";
inline constexpr char AD_INTERSTITIAL[] = "AD_INTERSTITIAL";
inline constexpr char AD_REWARDED[] = "AD_REWARDED";

}
