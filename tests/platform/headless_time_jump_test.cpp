// The headless time jump: frames in which nothing would happen are skipped, and everything
// that happens does so at the game time and in the frame order it has frame by frame. Also
// the engine's queue of work for the main thread, through which a headless run gets a
// service's answer at a fixed frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "engine/ui.h"
#include "platform/headless/headless.h"
#include "platform/local/local_analytics.h"

namespace {

// A sequence waits, then gives the object a target; Update glides it there at a fixed speed.
// The frame that sets the target shows nothing new yet: only the next frames move.
class Deslizador : public vx::Component {
  public:
    double espera = 1.0;
    double llegada = -1;  // game time at which it reached the target
    double objetivo = 0;

    void Start() override { StartSequence(Esperar()); }
    void Update() override {
        const float paso = 60.0f * engine().deltaTime();
        float& x = object().localPosition.x;
        if (x < objetivo) x = std::min(float(objetivo), x + paso);
        if (objetivo > 0 && x >= objetivo && llegada < 0) llegada = engine().time();
    }

  private:
    vx::Sequence Esperar() {
        co_await vx::Wait(float(espera));
        objetivo = 30;
        co_await vx::Wait(2.0f);
        objetivo = 60;
    }
};

// The same glide, saying what its next Update does: the jump then takes its word and looks at
// nothing drawn. `miente` makes it call itself still while it moves.
class DeslizadorQueDice : public Deslizador {
  public:
    bool miente = false;
    vx::Motion NextUpdate() const override {
        const bool quieto = object().localPosition.x >= float(objetivo);
        return quieto || miente ? vx::Motion::Still : vx::Motion::Moving;
    }
};

struct Resultado {
    double llegada;
    double final;
    float x;
    long long saltados;
};

template <class D = Deslizador>
Resultado Jugar(bool salto, double espera, long long* saltosDeSuPalabra = nullptr) {
    vx::Headless h;
    h.SetTimeJump(salto);
    vx::Object& o = h.engine().Create("deslizador");
    auto& d = o.Add<D>();
    d.espera = espera;
    long long saltados = 0;
    while (h.engine().time() < 5.0) saltados += h.Advance();
    if (saltosDeSuPalabra) *saltosDeSuPalabra = h.stillJumps();
    return {d.llegada, h.engine().time(), o.localPosition.x, saltados};
}

TEST(TimeJump, SkipsIdleFramesAndKeepsEveryMomentOfTheTimeline) {
    for (double espera : {0.5, 1.0, 1.7}) {
        const Resultado paso = Jugar(false, espera), salto = Jugar(true, espera);
        EXPECT_EQ(paso.saltados, 0);
        EXPECT_GT(salto.saltados, 30) << espera;  // the waits are skipped, not stepped
        // The same sums of the same frame times: equal to the last bit.
        EXPECT_EQ(salto.llegada, paso.llegada) << espera;
        EXPECT_EQ(salto.final, paso.final) << espera;
        EXPECT_EQ(salto.x, paso.x) << espera;
        EXPECT_GT(paso.llegada, espera) << espera;
    }
}

TEST(TimeJump, OnTheComponentsWordTheSameMomentsWithoutALookAtWhatIsShown) {
    for (double espera : {0.5, 1.0, 1.7}) {
        long long deSuPalabra = 0, sinPalabra = 0;
        const Resultado paso = Jugar<DeslizadorQueDice>(false, espera);
        const Resultado salto = Jugar<DeslizadorQueDice>(true, espera, &deSuPalabra);
        const Resultado mirando = Jugar(true, espera, &sinPalabra);
        EXPECT_EQ(sinPalabra, 0) << espera;   // a component that says nothing: the digest's turn
        EXPECT_EQ(deSuPalabra, 2) << espera;  // the wait before each target, nothing after
        // Taken at the frame that ends the glide, not one later after a look: more is skipped.
        EXPECT_GT(salto.saltados, mirando.saltados) << espera;
        EXPECT_EQ(salto.llegada, paso.llegada) << espera;
        EXPECT_EQ(salto.final, paso.final) << espera;
        EXPECT_EQ(salto.x, paso.x) << espera;
    }
}

// Wakes every second and does nothing else; says so.
struct Despertador : vx::Component {
    int despertares = 0;
    void Start() override { StartSequence(Bucle()); }
    void Update() override {}
    vx::Motion NextUpdate() const override { return vx::Motion::Still; }
    vx::Sequence Bucle() {
        for (;;) {
            co_await vx::Wait(1.0f);
            ++despertares;
        }
    }
};

TEST(TimeJump, OnTheComponentsWordTheFrameThatWaitsAgainIsFollowedByAJump) {
    vx::Headless h;
    h.SetTimeJump(true);
    auto& d = h.engine().Create("despertador").Add<Despertador>();
    while (d.despertares == 0) h.Advance();
    // The frame that woke the sequence did more than its Update calls; the frames after it
    // up to the next second are skipped at once, not after a quiet frame, and the one frame
    // stepped is the next waking.
    const double antes = h.engine().time();
    EXPECT_EQ(h.Advance(), 59);
    EXPECT_EQ(d.despertares, 2);
    EXPECT_NEAR(h.engine().time() - antes, 1.0, 1e-6);
}

// A puff: grows a little every frame from the frame time alone and hides itself when grown;
// it keeps the clock of each of its Updates. A sequence wakes the scene every second.
struct Soplo : vx::Component {
    std::vector<double> veces;
    std::vector<long long> frames;
    void Start() override { StartSequence(Latido()); }
    void Update() override {
        object().scale += engine().deltaTime() * 0.37f;
        veces.push_back(engine().time());
        frames.push_back(engine().frame());
        if (object().scale > 1.5f) object().SetActive(false);
    }
    vx::Motion NextUpdate() const override { return vx::Motion::Alone; }
    vx::Sequence Latido() {
        for (;;) co_await vx::Wait(1.0f);
    }
};

TEST(TimeJump, WhatMovesAloneIsCalledForEverySkippedFrameAndEndsAsFrameByFrame) {
    struct Visto {
        float escala;
        bool activo;
        std::vector<double> veces;
        std::vector<long long> frames;
        long long saltados;
    };
    auto jugar = [](bool salto) {
        vx::Headless h;
        h.SetTimeJump(salto);
        vx::Object& o = h.engine().Create("soplo");
        auto& s = o.Add<Soplo>();
        long long saltados = 0;
        while (h.engine().time() < 4.0) saltados += h.Advance();
        return Visto{o.scale, o.activeSelf(), s.veces, s.frames, saltados};
    };
    const Visto paso = jugar(false), salto = jugar(true);
    EXPECT_GT(salto.saltados, 100);  // the puff took a skip, not a frame of its own each time
    EXPECT_EQ(salto.escala, paso.escala);
    EXPECT_FALSE(salto.activo);
    EXPECT_EQ(salto.veces, paso.veces);  // each Update with the clock of its frame
    EXPECT_EQ(salto.frames, paso.frames);
    EXPECT_GT(paso.veces.size(), 60u);  // it grew over more than a second
}

TEST(TimeJump, TheCheckCatchesAComponentThatCallsItselfStillWhileItMoves) {
    for (bool miente : {false, true}) {
        vx::Headless h;
        h.SetTimeJump(true);
        h.SetCheckStill(true);
        auto& d = h.engine().Create("deslizador").Add<DeslizadorQueDice>();
        d.miente = miente;
        while (h.engine().time() < 5.0) h.Advance();
        EXPECT_EQ(h.stillFramesThatChanged() > 0, miente);
        EXPECT_GT(h.stillJumps(), 0);
    }
}

TEST(TimeJump, NothingIsSkippedWhileInputIsQueuedOrSomethingMoves) {
    vx::Headless h;
    h.SetTimeJump(true);
    vx::Object& o = h.engine().Create("deslizador");
    auto& d = o.Add<Deslizador>();
    d.espera = 0.1;
    while (d.objetivo == 0) h.Advance();
    // From the frame that set the target until the glide arrives, every frame is stepped.
    while (d.llegada < 0) ASSERT_EQ(h.Advance(), 0) << h.engine().time();
    h.Advance();  // a frame that changes nothing: the next one could be skipped but for the press
    h.Press(vx::Vec2{1, 1});
    EXPECT_EQ(h.Advance(), 0);  // the press is taken in a frame of its own
}

// The digest kept between frames lists what it reads once per shape of the tree: after any
// change it must give what a digest made afresh gives, and tell the change.
TEST(ShownDigest, TheKeptDigestFollowsEveryChangeOfWhatIsShown) {
    vx::Headless h;
    vx::Engine& e = h.engine();
    vx::Object& root = e.Create("root");
    vx::Object& a = e.Create("a", &root);
    vx::Object& b = e.Create("b", &root);
    auto& image = a.Add<vx::Image>();
    auto& label = b.Add<vx::Label>();
    vx::ShownDigester kept;
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"an object moved", [&] { a.localPosition.x += 1; }},
        {"a sprite changed", [&] { image.sprite = "other"; }},
        {"a colour changed", [&] { image.color.a = 0.5f; }},
        {"a text changed", [&] { label.text = "text"; }},
        {"a child hidden", [&] { a.SetActive(false); }},
        {"it shown again", [&] { a.SetActive(true); }},
        {"the children's order changed", [&] { a.SetAsLastSibling(); }},
        {"an empty object added", [&] { e.Create("c", &b); }},
        {"an image added", [&] { b.Add<vx::Image>().sprite = "new"; }},
        {"an object moved under another", [&] { a.SetParent(&b); }},
        {"an object removed", [&] { e.Remove(&a); }},
    };
    uint64_t before = kept(e);
    EXPECT_EQ(before, vx::ShownDigest(e));
    for (const Change& c : changes) {
        c.apply();
        const uint64_t now = kept(e);
        EXPECT_EQ(now, vx::ShownDigest(e)) << c.what;
        EXPECT_NE(now, before) << c.what;
        EXPECT_EQ(kept(e), now) << c.what;  // nothing changed: the same digest
        before = now;
    }
}

TEST(EngineQueue, PostedWorkRunsOnceInTheNextFrameOnTheMainThread) {
    vx::Headless h;
    std::vector<long long> frames;
    h.engine().Post([&] { frames.push_back(h.engine().frame()); });
    EXPECT_TRUE(h.engine().Busy());
    EXPECT_TRUE(frames.empty());
    h.Step();
    h.Step();
    EXPECT_EQ(frames, std::vector<long long>{1});
    EXPECT_FALSE(h.engine().Busy());
}

TEST(EngineQueue, AHeadlessRunGetsTheAnalyticsAnswerInTheFrameAfterTheCheck) {
    vx::Headless h;
    vx::WorkOnEngine trabajo(h.engine());
    vx::LocalAnalytics analytics(std::filesystem::temp_directory_path() / "unused.jsonl");
    std::vector<std::thread::id> hilos;
    long long frame = -1;
    analytics.CheckAndFixDependencies([&](vx::AnalyticsStatus) {
        hilos.push_back(std::this_thread::get_id());
        frame = h.engine().frame();
    });
    analytics.Join();  // a thread, had one been started, would have answered by now
    EXPECT_TRUE(hilos.empty());
    h.Step();
    ASSERT_EQ(hilos.size(), 1u);
    EXPECT_EQ(hilos[0], std::this_thread::get_id());
    EXPECT_EQ(frame, 1);
}

}  // namespace
