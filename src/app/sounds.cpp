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
        // The decay is kept as a running product: one multiplication a sample, not an exp.
        const double caida = std::exp(-double(decay) / (double(dur) * kSampleRate));
        double envolvente = 1;
        float fase = 0;
        for (size_t i = 0; i < n && a + i < s.size(); ++i, envolvente *= caida) {
            const float t = float(i) / kSampleRate;
            const float f = f0 + (f1 - f0) * (t / dur);
            fase += 2 * kPi * f / kSampleRate;
            if (fase >= 2 * kPi) fase -= 2 * kPi;
            // Square and triangle straight from the phase (the triangle is asin(sin) / (pi/2)).
            float w;
            if (forma == 1)
                w = fase < kPi ? 0.6f : -0.6f;
            else if (forma == 2)
                w = fase < kPi / 2       ? fase * (2 / kPi)
                    : fase < 3 * kPi / 2 ? 2 - fase * (2 / kPi)
                                         : fase * (2 / kPi) - 4;
            else
                w = std::sin(fase);
            const float ataque = std::min(1.0f, t / 0.004f);
            const float fin = std::min(1.0f, (dur - t) / 0.01f);
            s[a + i] += w * vol * ataque * fin * float(envolvente);
        }
    }

    // Noise through a one-pole low-pass whose `brillo` (0..1) glides to `brilloFin` (negative:
    // stays), swelling in over `ataque` seconds and then decaying exponentially.
    void Ruido(float inicio, float dur, float vol, float brillo, float decay = 5.0f,
               float brilloFin = -1.0f, float ataque = 0.0f) {
        Reservar(inicio + dur);
        if (brilloFin < 0) brilloFin = brillo;
        const size_t a = size_t(inicio * kSampleRate);
        const size_t n = size_t(dur * kSampleRate);
        const double caida = std::exp(-double(decay) / (double(dur) * kSampleRate));
        double envolvente = 1;
        uint32_t x = 0x9e3779b9u;  // fixed seed: every run makes the same sound
        float lp = 0;
        for (size_t i = 0; i < n && a + i < s.size(); ++i, envolvente *= caida) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            const float r = float(x) / 2147483648.0f - 1.0f;
            const float t = float(i) / kSampleRate;
            lp += (brillo + (brilloFin - brillo) * (t / dur)) * (r - lp);
            const float fin = std::min(1.0f, (dur - t) / 0.01f);
            const float entrada = ataque > 0 ? std::min(1.0f, t / ataque) : 1.0f;
            s[a + i] += lp * vol * entrada * fin * float(envolvente);
        }
    }

    // A voice-like tone: a sine bent by itself (`indice` sets how reedy it sounds), gliding
    // from `f0` to `f1` Hz with a vibrato of `vibrato` (a fraction of the pitch) at `vibHz`;
    // it fades in over `ataque` and out over `salida` seconds, so it begins and ends at zero.
    void Voz(float inicio, float dur, float f0, float f1, float vol, float indice, float vibrato,
             float vibHz, float ataque, float salida) {
        Reservar(inicio + dur);
        const size_t a = size_t(inicio * kSampleRate);
        const size_t n = size_t(dur * kSampleRate);
        float fase = 0;
        for (size_t i = 0; i < n && a + i < s.size(); ++i) {
            const float t = float(i) / kSampleRate;
            const float temblor = vibrato != 0 ? 1 + vibrato * std::sin(2 * kPi * vibHz * t) : 1;
            const float f = (f0 + (f1 - f0) * (t / dur)) * temblor;
            fase += 2 * kPi * f / kSampleRate;
            if (fase > 2 * kPi) fase -= 2 * kPi;
            const float entrada = ataque > 0 ? std::min(1.0f, t / ataque) : 1.0f;
            const float env = entrada * std::clamp((dur - t) / salida, 0.0f, 1.0f);
            s[a + i] += std::sin(fase + indice * std::sin(fase)) * vol * env;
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
// gives the root of a chord. The bass is played legato: each bar's note sustains into the
// next one's attack, so the tune never falls silent where the melody rests at a bar's end.
// The length is a whole number of steps and what rings past the end (the last bass note) is
// laid over the start, so the loop's end flows into its start.
void Melodia(Mezcla& m, const std::vector<int>& melodia, const std::vector<int>& bajo, float pulso,
             int forma) {
    constexpr float kLigado = 0.03f;  // how long a bass note overlaps the next
    const float total = float(melodia.size()) * pulso;
    m.Reservar(total);
    for (size_t i = 0; i < melodia.size(); ++i)
        if (melodia[i] > -100)
            m.Tono(float(i) * pulso, pulso * 0.9f, Nota(melodia[i]), Nota(melodia[i]), 0.22f, forma,
                   3);
    const float paso = total / float(bajo.size());
    for (size_t i = 0; i < bajo.size(); ++i) {
        m.Tono(float(i) * paso, paso + kLigado, Nota(bajo[i] - 24), Nota(bajo[i] - 24), 0.25f, 2,
               1.5f);
        for (int k = 0; k < int(paso / pulso); k += 2)
            m.Ruido(float(i) * paso + float(k) * pulso, 0.05f, 0.08f, 0.9f);
    }
    const size_t n = size_t(total * kSampleRate);
    for (size_t i = n; i < m.s.size(); ++i) m.s[i - n] += m.s[i];
    m.s.resize(n);
}

constexpr int R = -100;  // a rest

// A recipe mixes its sound into an empty mix, which then becomes the clip.
using Receta = void (*)(Mezcla& m);

struct Sonido {
    const char* nombre;
    Receta receta;
};

// Every sound a screen plays, in the order Nombres lists them.
const Sonido kSonidos[] = {
    {"click", [](Mezcla& m) { m.Tono(0, 0.05f, 1400, 1100, 0.5f, 0, 8); }},
    {"drop", [](Mezcla& m) { m.Tono(0, 0.18f, 900, 300, 0.45f, 0, 3); }},
    {"land",
     [](Mezcla& m) {
         m.Tono(0, 0.14f, 160, 90, 0.7f, 0, 5);
         m.Ruido(0, 0.08f, 0.35f, 0.3f);
     }},
    {"bomb",
     [](Mezcla& m) {
         // The explosion: a sharp crack, a deep boom, a rumble that darkens and a crackle.
         m.Ruido(0, 0.06f, 0.45f, 0.95f, 3);
         m.Tono(0, 0.9f, 110, 35, 0.5f, 0, 3.5f);
         m.Ruido(0.02f, 1.2f, 0.6f, 0.14f, 3.5f, 0.03f);
         for (int i = 0; i < 24; ++i) {
             const float t = 0.12f + 0.8f * std::fmod(float(i) * 0.618034f, 1.0f);
             m.Ruido(t, 0.004f, 0.5f * (1 - t), 0.9f, 1);
         }
     }},
    {"break",
     [](Mezcla& m) {
         // A piece shattering: a crack, a crunch and its shards tinkling down.
         m.Ruido(0, 0.04f, 0.7f, 0.95f, 4);
         m.Ruido(0, 0.18f, 0.45f, 0.35f, 6);
         const float tintineos[][3] = {{0.02f, 2600, 0.2f},  {0.06f, 3400, 0.16f},
                                       {0.11f, 2100, 0.18f}, {0.17f, 3900, 0.12f},
                                       {0.24f, 2900, 0.12f}, {0.32f, 3600, 0.08f}};
         for (const auto& [t, f, v] : tintineos) m.Tono(t, 0.12f, f, f * 0.97f, v, 0, 7);
     }},
    {"mark4",
     [](Mezcla& m) {
         for (int i = 0; i < 4; ++i)
             m.Tono(0.07f * float(i), 0.12f, Nota(3 + 4 * i), Nota(3 + 4 * i), 0.35f, 0, 4);
     }},
    {"win",
     [](Mezcla& m) {
         // The victory fanfare: three quick pick-up notes, then up the major chord to a held
         // top note over the chord, with sparkles.
         const float notas[][3] = {{0, -2, 0.09f},    {0.11f, -2, 0.09f}, {0.22f, -2, 0.09f},
                                   {0.33f, 3, 0.25f}, {0.6f, 7, 0.12f},   {0.74f, 10, 0.12f},
                                   {0.88f, 15, 0.55f}};
         for (const auto& [t, nota, dur] : notas) {
             m.Tono(t, dur, Nota(int(nota)), Nota(int(nota)), 0.26f, 1, dur > 0.3f ? 2.0f : 3.0f);
             m.Tono(t, dur, Nota(int(nota) - 12), Nota(int(nota) - 12), 0.2f, 2, 3);
         }
         for (int nota : {3, 7, 10}) m.Tono(0.88f, 0.55f, Nota(nota), Nota(nota), 0.12f, 2, 2);
         for (int i = 0; i < 4; ++i)
             m.Tono(0.92f + 0.1f * float(i), 0.09f, Nota(27 + 4 * (i % 3)), Nota(27 + 4 * (i % 3)),
                    0.1f, 0, 6);
     }},
    {"lose",
     [](Mezcla& m) {
         // The defeat phrase: four brassy notes falling by semitones, each sagging a little,
         // the last one long, wobbling and drooping away.
         for (int i = 0; i < 4; ++i) {
             const bool ultima = i == 3;
             const float f = Nota(-17 - i);
             m.Voz(0.34f * float(i), ultima ? 0.85f : 0.3f, f, f * (ultima ? 0.84f : 0.97f), 0.42f,
                   1.2f, ultima ? 0.025f : 0.0f, 5, 0.02f, ultima ? 0.4f : 0.08f);
         }
     }},
    {"cry",
     [](Mezcla& m) {
         // A crying loop: a long falling wail, three sobs and a shaky breath in. It starts
         // and ends in silence, so it loops without a click.
         m.Voz(0.05f, 1.0f, 640, 470, 0.4f, 0.9f, 0.03f, 7, 0.08f, 0.25f);
         for (int i = 0; i < 3; ++i)
             m.Voz(1.2f + 0.22f * float(i), 0.14f, 560, 490, 0.34f, 0.9f, 0.0f, 7, 0.02f, 0.08f);
         m.Ruido(1.95f, 0.45f, 0.2f, 0.5f, 1, -1, 0.3f);
         m.Reservar(2.6f);
     }},
    {"scare",
     [](Mezcla& m) {
         // The scare: a quick whoop up into a harsh, shaking stab of two clashing notes.
         m.Tono(0, 0.1f, 250, 1000, 0.3f, 1, 0.5f);
         m.Ruido(0.08f, 0.06f, 0.5f, 0.9f, 4);
         m.Voz(0.08f, 0.45f, Nota(13), Nota(12), 0.28f, 2.0f, 0.02f, 14, 0.005f, 0.2f);
         m.Voz(0.08f, 0.45f, Nota(19), Nota(18), 0.22f, 2.0f, 0.02f, 14, 0.005f, 0.2f);
     }},
    {"music_menu",
     [](Mezcla& m) {
         Melodia(m, {3, R, 7, 10, 12, R, 10, 7, 5, R, 8, 12, 15, 12, 8, R,
                     0, R, 3, 7,  10, R, 7,  3, 2, R, 5, 8,  10, R,  R, R},
                 {3, 8, 0, -2}, 0.22f, 0);
     }},
    {"music_game",
     [](Mezcla& m) {
         Melodia(m, {10, 12, 15, 12, 10, R, 7, R, 8, 10, 12, 10, 8, R, 5, R,
                     7,  8,  10, 8,  7,  R, 3, R, 5, 7,  8,  7,  5, 3, 2, R},
                 {3, 3, 8, 10}, 0.16f, 1);
     }},
    {"splash",
     [](Mezcla& m) {
         // The splash jingle: four pieces land a fourth apart, each a plucked note a step
         // higher, and the line they make rings out as a chord.
         const int notas[] = {3, 7, 10, 15};
         for (int i = 0; i < 4; ++i) {
             const float t = 0.25f * float(i);
             m.Tono(t, 0.2f, Nota(notas[i]), Nota(notas[i]), 0.3f, 2, 4);
             m.Tono(t, 0.06f, 180, 100, 0.3f, 0, 5);
         }
         for (int nota : {3, 7, 10, 15}) m.Tono(1.0f, 0.7f, Nota(nota), Nota(nota), 0.13f, 0, 2.5f);
         for (int i = 0; i < 3; ++i)
             m.Tono(1.05f + 0.09f * float(i), 0.08f, Nota(27 + 4 * i), Nota(27 + 4 * i), 0.08f, 0,
                    6);
     }},
};

vx::Clip Hacer(const std::string& n) {
    for (const Sonido& s : kSonidos) {
        if (n != s.nombre) continue;
        Mezcla m;
        s.receta(m);
        return m.Clip(n);
    }
    return nullptr;
}

}  // namespace

const std::vector<std::string>& Nombres() {
    static const std::vector<std::string> nombres = [] {
        std::vector<std::string> v;
        for (const Sonido& s : kSonidos) v.push_back(s.nombre);
        return v;
    }();
    return nombres;
}

vx::Clip Sintetizar(const std::string& nombre) {
    return Hacer(nombre);
}

vx::Clip Obt(const std::string& nombre) {
    static std::mutex mutex;
    static std::map<std::string, vx::Clip> hechos;
    std::lock_guard lock(mutex);
    auto it = hechos.find(nombre);
    if (it != hechos.end()) return it->second;
    vx::Clip c = Sintetizar(nombre);
    if (c) hechos[nombre] = c;
    return c;
}

}  // namespace vorlix::Sonidos
