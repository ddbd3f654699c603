#include "app/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace vorlix::Sonidos {
namespace {

constexpr float kPi = 3.14159265358979f;

// A buffer of float samples in [-1, 1], mixed into and then turned into 16-bit samples.
struct Mezcla {
    std::vector<float> s;

    void Reservar(float segundos) {
        s.resize(std::max(s.size(), size_t(segundos * kSampleRate + 0.5f)), 0.0f);
    }

    // A tone from `f0` gliding to `f1` Hz, with a short attack and an exponential decay.
    // forma: 0 sine, 1 square, 2 triangle.
    void Tono(float inicio, float dur, float f0, float f1, float vol, int forma = 0,
              float decay = 6.0f) {
        Reservar(inicio + dur);
        const size_t a = size_t(inicio * kSampleRate);
        const size_t n = size_t(dur * kSampleRate);
        float fase = 0;
        for (size_t i = 0; i < n && a + i < s.size(); ++i) {
            const float t = float(i) / kSampleRate;
            const float f = f0 + (f1 - f0) * (t / dur);
            fase += 2 * kPi * f / kSampleRate;
            float w = std::sin(fase);
            if (forma == 1) w = w >= 0 ? 0.6f : -0.6f;
            if (forma == 2) w = 2.0f / kPi * std::asin(w);
            const float ataque = std::min(1.0f, t / 0.004f);
            const float fin = std::min(1.0f, (dur - t) / 0.01f);
            s[a + i] += w * vol * ataque * fin * std::exp(-decay * t / dur);
        }
    }

    // Noise through a one-pole low-pass (`brillo` 0..1), with an exponential decay.
    void Ruido(float inicio, float dur, float vol, float brillo, float decay = 5.0f) {
        Reservar(inicio + dur);
        const size_t a = size_t(inicio * kSampleRate);
        const size_t n = size_t(dur * kSampleRate);
        uint32_t x = 0x9e3779b9u;  // fixed seed: every run makes the same sound
        float lp = 0;
        for (size_t i = 0; i < n && a + i < s.size(); ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            const float r = float(x) / 2147483648.0f - 1.0f;
            lp += brillo * (r - lp);
            const float t = float(i) / kSampleRate;
            const float fin = std::min(1.0f, (dur - t) / 0.01f);
            s[a + i] += lp * vol * fin * std::exp(-decay * t / dur);
        }
    }

    vx::Clip Clip(const std::string& nombre) const {
        auto c = std::make_shared<vx::AudioClip>();
        c->name = nombre;
        c->sampleRate = kSampleRate;
        c->samples.reserve(s.size());
        for (float v : s)
            c->samples.push_back(int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32000.0f)));
        return c;
    }
};

float Nota(int semitonosDesdeLa) {
    return 440.0f * std::pow(2.0f, float(semitonosDesdeLa) / 12.0f);
}

// A looping tune: a melody over a bass line, `pulso` seconds a step; each bar of the bass
// gives the root of a chord. The length is a whole number of steps, so the loop is seamless.
vx::Clip Melodia(const std::string& nombre, const std::vector<int>& melodia,
                 const std::vector<int>& bajo, float pulso, int forma) {
    Mezcla m;
    const float total = float(melodia.size()) * pulso;
    m.Reservar(total);
    for (size_t i = 0; i < melodia.size(); ++i)
        if (melodia[i] > -100)
            m.Tono(float(i) * pulso, pulso * 0.9f, Nota(melodia[i]), Nota(melodia[i]), 0.22f, forma,
                   3);
    const float paso = total / float(bajo.size());
    for (size_t i = 0; i < bajo.size(); ++i) {
        m.Tono(float(i) * paso, paso * 0.95f, Nota(bajo[i] - 24), Nota(bajo[i] - 24), 0.25f, 2, 2);
        for (int k = 0; k < int(paso / pulso); k += 2)
            m.Ruido(float(i) * paso + float(k) * pulso, 0.05f, 0.08f, 0.9f);
    }
    m.s.resize(size_t(total * kSampleRate));
    return m.Clip(nombre);
}

vx::Clip Hacer(const std::string& n) {
    Mezcla m;
    constexpr int R = -100;  // a rest
    if (n == "click") {
        m.Tono(0, 0.05f, 1400, 1100, 0.5f, 0, 8);
    } else if (n == "drop") {
        m.Tono(0, 0.18f, 900, 300, 0.45f, 0, 3);
    } else if (n == "land") {
        m.Tono(0, 0.14f, 160, 90, 0.7f, 0, 5);
        m.Ruido(0, 0.08f, 0.35f, 0.3f);
    } else if (n == "bomb") {
        m.Ruido(0, 0.9f, 0.9f, 0.15f, 4);
        m.Tono(0, 0.6f, 120, 40, 0.6f, 0, 4);
    } else if (n == "hammer") {
        m.Tono(0, 0.12f, 220, 110, 0.7f, 1, 6);
        m.Ruido(0, 0.3f, 0.6f, 0.6f, 6);
        m.Tono(0.05f, 0.4f, 1800, 1700, 0.15f, 0, 8);  // the ring of metal
    } else if (n == "pull") {
        m.Tono(0, 0.25f, 300, 900, 0.4f, 2, 2);
    } else if (n == "mark4") {
        for (int i = 0; i < 4; ++i)
            m.Tono(0.07f * float(i), 0.12f, Nota(3 + 4 * i), Nota(3 + 4 * i), 0.35f, 0, 4);
    } else if (n == "win") {
        const int notas[] = {3, 7, 10, 15};
        for (int i = 0; i < 4; ++i)
            m.Tono(0.13f * float(i), i == 3 ? 0.6f : 0.15f, Nota(notas[i]), Nota(notas[i]), 0.35f,
                   1, 3);
    } else if (n == "lose") {
        const int notas[] = {7, 6, 5, 4};
        for (int i = 0; i < 4; ++i)
            m.Tono(0.22f * float(i), i == 3 ? 0.7f : 0.22f, Nota(notas[i] - 12),
                   Nota(notas[i] - 12), 0.35f, 2, 2);
    } else if (n == "draw") {
        m.Tono(0, 0.25f, Nota(3), Nota(3), 0.3f, 0, 3);
        m.Tono(0.25f, 0.4f, Nota(3), Nota(3), 0.3f, 0, 3);
    } else if (n == "music_menu") {
        return Melodia(n, {3, R, 7, 10, 12, R, 10, 7, 5, R, 8, 12, 15, 12, 8, R,
                           0, R, 3, 7,  10, R, 7,  3, 2, R, 5, 8,  10, R,  R, R},
                       {3, 8, 0, -2}, 0.22f, 0);
    } else if (n == "music_game") {
        return Melodia(n, {10, 12, 15, 12, 10, R, 7, R, 8, 10, 12, 10, 8, R, 5, R,
                           7,  8,  10, 8,  7,  R, 3, R, 5, 7,  8,  7,  5, 3, 2, R},
                       {3, 3, 8, 10}, 0.16f, 1);
    } else {
        return nullptr;
    }
    return m.Clip(n);
}

}  // namespace

const std::vector<std::string>& Nombres() {
    static const std::vector<std::string> nombres = {"click",  "drop", "land",       "bomb",
                                                     "hammer", "pull", "mark4",      "win",
                                                     "lose",   "draw", "music_menu", "music_game"};
    return nombres;
}

vx::Clip Obt(const std::string& nombre) {
    static std::mutex mutex;
    static std::map<std::string, vx::Clip> hechos;
    std::lock_guard lock(mutex);
    auto it = hechos.find(nombre);
    if (it != hechos.end()) return it->second;
    vx::Clip c = Hacer(nombre);
    if (c) hechos[nombre] = c;
    return c;
}

}  // namespace vorlix::Sonidos
