#pragma once
// Small value types of the engine layer.
//
// World coordinates are the reference canvas' units: the origin at the canvas centre, x to the
// right, y up. Screen coordinates are window pixels: the origin at the top-left, y down.
#include <cmath>

namespace vx {

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3, Vec3) = default;
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
};

inline float Distance(Vec3 a, Vec3 b) {
    return (a - b).Length();
}

// Red, green, blue, opacity; each 0 to 1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color, Color) = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
};

// The glide step: moves `current` toward `target` along the straight line by at most
// `maxStep`, landing exactly on the target when it is that close or closer.
inline Vec3 MoveTowards(Vec3 current, Vec3 target, float maxStep) {
    const Vec3 d = target - current;
    const float dist = d.Length();
    if (dist <= maxStep || dist == 0.0f) return target;
    if (maxStep <= 0.0f) return current;
    return current + d * (maxStep / dist);
}

}  // namespace vx
