// The timeline: each kind's line as the trace has always written it, delivery to observers,
// and a worker thread's events while the main thread opens and closes the writer.
#include "core/trace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/timeline.h"

namespace {

using vx::EventKind;
using vx::Trace;
namespace ev = vx::ev;

TEST(TraceJson, EveryKindWritesItsFieldsInTheirOrder) {
    struct Caso {
        vx::EventData data;
        const char* linea;
    };
    // Each linea is the end of the line, from the event's kind to the closing brace; the loop puts
    // the same head before it. Analytics params go in as JSON, not as a quoted text, while the
    // name in Show is escaped. A Button without an index writes no index field, but index 0 is
    // written, so 0 does not mean none.
    const Caso casos[] = {
        {ev::Screen{"Menu"}, R"("ev":"screen","name":"Menu"})"},
        {ev::Turn{2, "bomba"}, R"("ev":"turn","player":2,"kind":"bomba"})"},
        {ev::Input{false}, R"("ev":"input","open":false})"},
        {ev::Drop{1, 6, "martillo"}, R"("ev":"drop","player":1,"column":6,"kind":"martillo"})"},
        {ev::Land{3, 5, "normal"}, R"("ev":"land","column":3,"row":5,"kind":"normal"})"},
        {ev::Check{-1}, R"("ev":"check","result":-1})"},
        {ev::End{3}, R"("ev":"end","result":3})"},
        {ev::Remove{0, 2, "bomb"}, R"("ev":"remove","column":0,"row":2,"how":"bomb"})"},
        {ev::Pullout{2, 4}, R"("ev":"pullout","player":2,"column":4})"},
        {ev::Show{"vFin"}, R"("ev":"show","object":"vFin"})"},
        // The name the game plays it under, not the clip's own.
        {ev::Sound{"audio_win", "win"}, R"("ev":"sound","clip":"audio_win"})"},
        {ev::Level{3, 2}, R"("ev":"level","from":3,"to":2})"},
        {ev::Analytics{"vorlix", R"({"a":"b"})"},
         R"("ev":"analytics","name":"vorlix","params":{"a":"b"}})"},
        {ev::Button{"vs_cpu"}, R"("ev":"button","name":"vs_cpu"})"},
        {ev::Button{"language", 0}, R"("ev":"button","name":"language","index":0})"},
        // Texts are quoted as JSON.
        {ev::Show{"a\"b"}, R"("ev":"show","object":"a\"b"})"},
    };
    for (const Caso& c : casos) {
        const vx::TraceEvent e{1, 0.0, c.data};
        EXPECT_EQ(vx::ToJson(e), std::string(R"({"match":1,"t":0.000,)") + c.linea);
    }
}

TEST(TraceJson, TheTimeIsWrittenInWholeMilliseconds) {
    // Times are rounded, not cut: 0.0004 falls to 0.000, 0.0005 rises to 0.001, and 2.9999 carries
    // over into 3.000.
    const struct {
        double t;
        const char* texto;
    } casos[] = {{0.0, "0.000"},  {0.0004, "0.000"},   {0.0005, "0.001"},
                 {1.05, "1.050"}, {12.3456, "12.346"}, {2.9999, "3.000"}};
    for (const auto& c : casos) {
        const std::string l = vx::ToJson({0, c.t, ev::Check{1}});
        EXPECT_EQ(l, std::string(R"({"match":0,"t":)") + c.texto + R"(,"ev":"check","result":1})")
            << c.t;
    }
}

TEST(TraceObservers, EveryObserverSeesEachEventOnceUntilItIsForgotten) {
    // A listener that an earlier test left behind shows up here, before the checks below.
    EXPECT_FALSE(Trace::On());
    std::vector<std::string> escritas;
    int vistas = 0;
    {
        vx::test::TimelineRecorder a;
        const int b = Trace::Observe([&](const vx::TraceEvent&) { ++vistas; });
        Trace::Open([&](const std::string& l) { escritas.push_back(l); });
        Trace::SetMatch(4);
        // Three listeners are on at this point: the recorder, b and the writer. Check reaches all
        // three, End comes after Close and reaches the recorder and b, and Level comes after
        // Forget and reaches only the recorder. Hence 3 events seen, 2 counted and 1 line written.
        Trace::Emit(ev::Check{2});
        // Closing the writer leaves the other observers listening.
        Trace::Close();
        EXPECT_TRUE(Trace::On());
        Trace::Emit(ev::End{2});
        Trace::Forget(b);
        Trace::Emit(ev::Level{1, 2});
        // Puts the shared match number back for the tests that follow.
        Trace::SetMatch(0);
        ASSERT_EQ(a.seen.size(), 3u);
        EXPECT_EQ(a.seen[0].kind, EventKind::Check);
        EXPECT_EQ(a.seen[1].kind, EventKind::End);
        EXPECT_EQ(a.seen[2].kind, EventKind::Level);
    }
    EXPECT_EQ(vistas, 2);
    EXPECT_EQ(escritas,
              std::vector<std::string>{R"({"match":4,"t":0.000,"ev":"check","result":2})"});
    // The recorder went out of scope with the block above, and it was the last listener.
    EXPECT_FALSE(Trace::On());
    Trace::Emit(ev::Check{1});  // nobody listens: nothing happens
}

TEST(TraceObservers, AnObserverReadsTheTypedFields) {
    // The event emitted below has neither of these starting values, so an observer that is never
    // called fails the checks at the end.
    int columna = -1;
    std::string tipo;
    const int id = Trace::Observe([&](const vx::TraceEvent& e) {
        if (const auto* d = e.as<ev::Drop>()) {
            columna = d->column;
            tipo = d->kind;
        }
        EXPECT_EQ(e.as<ev::Land>(), nullptr);
    });
    Trace::Emit(ev::Drop{1, 5, "bomba"});
    Trace::Forget(id);
    EXPECT_EQ(columna, 5);
    EXPECT_EQ(tipo, "bomba");
}

// A service's worker thread emits while the main thread opens and closes the writer: every
// event reaches the observer that listens throughout, and every written line is whole.
TEST(TraceThreads, AWorkerEmitsWhileTheMainThreadOpensAndClosesTheWriter) {
    constexpr int kEventos = 2000;
    std::atomic<int> vistas{0};
    // Registered before the worker starts and forgotten only after it is joined, so Trace::On()
    // stays true for the worker whatever the writer does. That is why all 2000 events must be
    // counted.
    const int id = Trace::Observe([&](const vx::TraceEvent&) { ++vistas; });
    std::vector<std::string> lineas;  // written under the trace's lock
    std::atomic<bool> listo{false};
    std::thread trabajador([&] {
        for (int i = 0; i < kEventos; ++i)
            if (Trace::On()) Trace::Emit(ev::Analytics{"vorlix", "{}"});
        listo = true;
    });
    for (int i = 0; i < 100000 && !listo; ++i) {
        Trace::Open([&](const std::string& l) { lineas.push_back(l); });
        Trace::Close();
    }
    trabajador.join();
    Trace::Forget(id);
    EXPECT_EQ(vistas.load(), kEventos);
    // How many events meet an open writer depends on timing and may be none, so only the form of
    // each line is checked. The text searched for runs to the closing brace, so a line cut short
    // fails.
    for (const std::string& l : lineas)
        EXPECT_NE(l.find(R"("ev":"analytics","name":"vorlix","params":{}})"), std::string::npos)
            << l;
    EXPECT_FALSE(Trace::On());
}

}  // namespace
