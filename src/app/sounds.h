#pragma once
// The game's sounds, made by the program itself: short envelopes of tones and noise, and two
// looping tunes. Clips are made on first use and kept.
//
//   click drop land bomb hammer pull mark4 win lose draw     effects
//   music_menu music_game                                     tunes, meant to loop
#include <string>
#include <vector>

#include "platform/audio.h"

namespace vorlix::Sonidos {

inline constexpr int kSampleRate = 22050;

// The clip of that name; none for an unknown name.
vx::Clip Obt(const std::string& nombre);
const std::vector<std::string>& Nombres();

}  // namespace vorlix::Sonidos
