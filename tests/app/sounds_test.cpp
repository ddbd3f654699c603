// The synthesised clips of the end of the match and of the crazy rules: each is listed, heard,
// of a sensible length and never clipped; the crying loop joins its end to its start without a
// click; the defeat phrase falls and the fanfare rises; the tunes never fall silent, not even
// where the loop starts again.
#include "app/sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

namespace Sonidos = vorlix::Sonidos;

// Full scale of the clips: samples are clamped to it, so a sample there was clipped.
constexpr int kTope = 32000;

size_t Muestra(const vx::AudioClip& c, float segundos) {
    return std::min(c.samples.size(), size_t(std::max(0.0f, segundos) * float(c.sampleRate)));
}

int Pico(const vx::AudioClip& c, float desde, float hasta) {
    int pico = 0;
    for (size_t i = Muestra(c, desde); i < Muestra(c, hasta); ++i)
        pico = std::max(pico, std::abs(int(c.samples[i])));
    return pico;
}

double Rms(const vx::AudioClip& c) {
    double suma = 0;
    for (int16_t s : c.samples) suma += double(s) * double(s);
    return c.samples.empty() ? 0 : std::sqrt(suma / double(c.samples.size()));
}

// Zero crossings per second over a stretch: it follows the pitch of one timbre.
double Cruces(const vx::AudioClip& c, float desde, float hasta) {
    int n = 0;
    for (size_t i = Muestra(c, desde) + 1; i < Muestra(c, hasta); ++i)
        n += (c.samples[i - 1] < 0) != (c.samples[i] < 0);
    return double(n) / double(hasta - desde);
}

struct Caso {
    const char* nombre;
    float minSeg, maxSeg;
};

const Caso kClips[] = {
    {"win", 0.8f, 2.5f},     // victory fanfare
    {"lose", 0.8f, 2.5f},    // falling defeat phrase
    {"cry", 1.5f, 4.0f},     // crying, looped after a defeat
    {"scare", 0.2f, 1.0f},   // scare sting
    {"bomb", 0.5f, 2.0f},    // explosion
    {"break", 0.15f, 1.0f},  // a piece shatters
    {"splash", 1.2f, 2.2f},  // the splash jingle, over before the menu comes
};

TEST(Sonidos, EndOfMatchAndCrazyRuleClipsAreListedHeardAndOfASaneLength) {
    const auto& nombres = Sonidos::Nombres();
    for (const auto& caso : kClips) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_NE(std::find(nombres.begin(), nombres.end(), caso.nombre), nombres.end());
        vx::Clip c = Sonidos::Obt(caso.nombre);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->name, caso.nombre);
        EXPECT_EQ(c->sampleRate, Sonidos::kSampleRate);
        EXPECT_GE(c->length(), caso.minSeg);
        EXPECT_LE(c->length(), caso.maxSeg);
        const int pico = Pico(*c, 0, c->length());
        EXPECT_GT(pico, kTope / 5);
        EXPECT_LT(pico, kTope);
        EXPECT_GT(Rms(*c), kTope * 0.03);
    }
}

TEST(Sonidos, TheCryingLoopStartsAndEndsInSilence) {
    vx::Clip c = Sonidos::Obt("cry");
    ASSERT_TRUE(c);
    const float fin = c->length();
    // Within a hundredth of full scale for 10 ms at either end, so the loop's seam is silent.
    EXPECT_LT(Pico(*c, 0, 0.01f), kTope / 100);
    EXPECT_LT(Pico(*c, fin - 0.01f, fin), kTope / 100);
    EXPECT_LT(std::abs(int(c->samples.back()) - int(c->samples.front())), kTope / 200);
    EXPECT_GT(Pico(*c, 0.2f, fin - 0.2f), kTope / 5);
}

TEST(Sonidos, TheDefeatPhraseFallsAndTheFanfareRises) {
    vx::Clip lose = Sonidos::Obt("lose");
    vx::Clip win = Sonidos::Obt("win");
    ASSERT_TRUE(lose && win);
    const float l = lose->length(), w = win->length();
    EXPECT_LT(Cruces(*lose, 3 * l / 4, l), 0.9 * Cruces(*lose, 0, l / 4));
    EXPECT_GT(Cruces(*win, 3 * w / 4, w), 1.5 * Cruces(*win, 0, w / 4));
}

// The loudness of a looping clip in windows of `ventana` seconds, the window that straddles
// the loop's seam included (it takes the end and then the start).
std::vector<double> EnvolventeEnBucle(const vx::AudioClip& c, float ventana) {
    const size_t n = c.samples.size();
    const size_t w = std::max<size_t>(1, size_t(ventana * float(c.sampleRate)));
    std::vector<double> rms;
    for (size_t a = 0; a < n; a += w / 2) {  // half-overlapping windows
        double suma = 0;
        for (size_t i = a; i < a + w; ++i) {
            const double v = c.samples[i % n];
            suma += v * v;
        }
        rms.push_back(std::sqrt(suma / double(w)));
    }
    return rms;
}

TEST(Sonidos, TheTunesFlowWithoutAGapAcrossBarsAndTheirLoop) {
    for (const char* nombre : {"music_menu", "music_game"}) {
        SCOPED_TRACE(nombre);
        vx::Clip c = Sonidos::Obt(nombre);
        ASSERT_TRUE(c);
        ASSERT_GT(c->length(), 2.0f);
        EXPECT_LT(Pico(*c, 0, c->length()), kTope);
        const std::vector<double> rms = EnvolventeEnBucle(*c, 0.01f);
        std::vector<double> orden = rms;
        std::nth_element(orden.begin(), orden.begin() + long(orden.size() / 2), orden.end());
        const double mediana = orden[orden.size() / 2];
        EXPECT_GT(mediana, kTope * 0.03);
        // The quietest 10 ms keeps a voice sounding: a tenth of the usual loudness at least.
        const auto minimo = std::min_element(rms.begin(), rms.end());
        const double segundo = double(minimo - rms.begin()) * 0.005;  // about
        EXPECT_GT(*minimo, 0.1 * mediana)
            << "quietest at " << segundo << " s of " << c->length() << " s";
    }
}

TEST(Sonidos, ObtKeepsWhatItMakesAndMakingAgainGivesTheSameClip) {
    for (const auto& caso : kClips) {
        SCOPED_TRACE(caso.nombre);
        vx::Clip guardado = Sonidos::Obt(caso.nombre);
        EXPECT_EQ(Sonidos::Obt(caso.nombre), guardado);
        vx::Clip nuevo = Sonidos::Sintetizar(caso.nombre);
        ASSERT_TRUE(nuevo && guardado);
        EXPECT_NE(nuevo, guardado);
        EXPECT_EQ(nuevo->samples, guardado->samples);
    }
    EXPECT_FALSE(Sonidos::Sintetizar("no_such_sound"));
}

}  // namespace
