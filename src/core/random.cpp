/*
 * Random::Range takes the front of the scripted queue first and turns to the shared generator only
 * when the queue is empty. A scripted value leaves the generator's state untouched. Seeding in
 * turn leaves the queue alone, so a script must be used up or cleared before seeded draws show.
 */
#include "core/random.h"

#include <chrono>
#include <stdexcept>
#include <string>

namespace vx {
namespace {
Rng g_rng(Random::kStartSeed);
std::deque<int> g_script;

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void Rng::Seed(uint64_t seed) {
    // SplitMix advances its argument, so the four words differ; were all of them zero, Next would
    // return zero forever.
    for (auto& s : s_) s = SplitMix(seed);
}

uint64_t Rng::Next() {
    const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

int Rng::Range(int min, int max) {
    if (max <= min) return min;
    // Widened before subtracting: INT_MAX - INT_MIN does not fit in an int.
    const uint64_t span = uint64_t(int64_t(max) - int64_t(min));
    // Rejection keeps the draw exactly uniform.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t v;
    // With span 6 the limit is UINT64_MAX - 3, a multiple of 6, so the top four values are drawn
    // again.
    do v = Next();
    while (v >= limit);
    return int(int64_t(min) + int64_t(v % span));
}

int Random::Range(int min, int max) {
    if (!g_script.empty()) {
        const int v = g_script.front();
        g_script.pop_front();
        // An empty range accepts only min, matching Rng::Range; a refused value is already off the
        // queue.
        if (v < min || (v >= max && max > min) || (max <= min && v != min))
            throw std::logic_error("scripted random value " + std::to_string(v) + " outside [" +
                                   std::to_string(min) + ", " + std::to_string(max) + ")");
        return v;
    }
    return g_rng.Range(min, max);
}

void Random::Seed(uint64_t seed) {
    g_rng.Seed(seed);
}
void Random::Script(std::initializer_list<int> values) {
    g_script.insert(g_script.end(), values.begin(), values.end());
}
void Random::ClearScript() {
    g_script.clear();
}
size_t Random::ScriptedLeft() {
    return g_script.size();
}
void Random::SeedFromClock() {
    g_rng.Seed(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               uint64_t(std::chrono::system_clock::now().time_since_epoch().count()));
}

}  // namespace vx
