#pragma once
// The game's sounds, made by the program itself: short envelopes of tones and noise, and
// looping tunes. Clips are made on first use and kept.
//
// Only the sounds a screen plays are made:
//
//   click            a button                 mark4        a piece of the winning line lights up
//   drop  land       a piece falls, lands     win  lose    victory fanfare, falling defeat phrase
//   bomb             the bomb's explosion     cry          crying, meant to loop (after a defeat)
//   break            a piece shatters (the    scare        a short scare sting (special turns)
//                    hammer's smash and the pull-out too)
//   music_menu music_game                     tunes, meant to loop
//   splash           the splash screen's jingle
#include <string>
#include <vector>

#include "engine/audio.h"

namespace vorlix::Sonidos {

inline constexpr int kSampleRate = 22050;

// The clip of that name, made on first use and kept; none for an unknown name.
vx::Clip Obt(const std::string& nombre);
// The clip of that name made anew and not kept (what Obt costs the first time).
vx::Clip Sintetizar(const std::string& nombre);
const std::vector<std::string>& Nombres();

}  // namespace vorlix::Sonidos
