#pragma once
// The one random source of the game. Range(min, max) is uniform in [min, max), max excluded.
// The generator is our own (xoshiro256**), so a seed gives the same game on every platform.
// Tests may script the next values: each scripted value is returned by the next Range call and
// must lie inside that call's bounds.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>

namespace vx {

class Random {
  public:
    static int Range(int min, int max);
    static void Seed(uint64_t seed);
    // The seed a process starts with.
    static constexpr uint64_t kStartSeed = 0x5eed;
    // Queue values for the next Range calls, in order.
    static void Script(std::initializer_list<int> values);
    static void ClearScript();
    static size_t ScriptedLeft();
    // Seed taken from the clock, for normal play.
    static void SeedFromClock();
};

// A seedable generator object, for code that needs its own stream (benchmarks, simulations).
class Rng {
  public:
    explicit Rng(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t Next();
    // Uniform in [min, max); min when max <= min.
    int Range(int min, int max);

  private:
    uint64_t s_[4];
};

}  // namespace vx
