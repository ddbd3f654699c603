#include <gtest/gtest.h>

#include <thread>

#include "app/entorno.h"
#include "app/game_manager.h"
#include "platform/local/local_analytics.h"
#include "platform/local/local_push.h"
#include "services/firebase_manager.h"
#include "services/firebase_notif_controller.h"

using vorlix::FirebaseManager;
using Evento = prueba::AnaliticaManual::Evento;
using vx::AnalyticsStatus;

namespace {

class FirebaseTest : public prueba::Entorno {
  protected:
    void SetUp() override {
        Entorno::SetUp();
        analitica = &UsarAnaliticaManual();
        Arrancar();  // the manager's first active frame starts the check
        fm = FirebaseManager::Instance.get();
        captura->Clear();
    }
    prueba::AnaliticaManual* analitica = nullptr;
    FirebaseManager* fm = nullptr;
};

TEST_F(FirebaseTest, TheCheckStartsOnceWhenTheManagerFirstBecomesActive) {
    EXPECT_EQ(analitica->comprobaciones, 1);
    h->StepFrames(3);
    EXPECT_EQ(analitica->comprobaciones, 1);
    EXPECT_FALSE(fm->IsFireBaseReady());
}

TEST_F(FirebaseTest, ATwoStringEventBeforeReadinessIsQueuedAndSentOnceTheCheckSucceeds) {
    fm->FirebaseEvent("GDPR", "Mostrar");
    EXPECT_EQ(captura->texts(), (std::vector<std::string>{
                                    "Debug ->Enviando Evento Firebase: 'GDPR, Mostrar'",
                                    "Debug ->FIREBASE EVENT: NO ENVIADO (FIREBASE NO INICIALIZADO)",
                                    "Debug ->FIREBASE: Guardando evento para enviar después",
                                }));
    EXPECT_EQ(fm->EventosPendientes(),
              (std::vector<vorlix::FirebaseEvent>{{true, "GDPR", "Mostrar"}}));
    EXPECT_TRUE(analitica->eventos.empty());

    captura->Clear();
    analitica->Completar(AnalyticsStatus::Available);
    EXPECT_TRUE(fm->IsFireBaseReady());
    EXPECT_TRUE(fm->EventosPendientes().empty());
    EXPECT_EQ(analitica->eventos, (std::vector<Evento>{{"select_content", {{"GDPR", "Mostrar"}}}}));
    const auto t = captura->texts();
    const std::vector<std::string> esperadas = {
        "Debug ->Firebase correctly initialized: Available",
        "Debug ->Enviando Evento Firebase: 'GDPR, Mostrar'",
        "Debug ->FIREBASE EVENT: ENVIADO",
    };
    std::vector<std::string> debug;
    for (const auto& l : t)
        if (l.rfind("Debug ->", 0) == 0) debug.push_back(l);
    EXPECT_EQ(debug, esperadas);
}

TEST_F(FirebaseTest, EventFormsBeforeAndAfterReadiness) {
    struct Caso {
        const char* nombre;
        bool selectContent;
        void (*enviar)(FirebaseManager&);
        std::vector<Evento> alEstarListo;  // what reaches the client once ready
        std::vector<Evento> yaListo;       // what reaches it when sent while ready
    };
    const Caso casos[] = {
        {"three strings are dropped before readiness",
         true,
         [](FirebaseManager& m) { m.FirebaseEvent("vorlix", "jugar_vs", "vscpu"); },
         {},
         {{"vorlix", {{"jugar_vs", "vscpu"}}}}},
        {"two strings as select-content",
         true,
         [](FirebaseManager& m) { m.FirebaseEvent("GDPR", "Aceptar"); },
         {{"select_content", {{"GDPR", "Aceptar"}}}},
         {{"select_content", {{"GDPR", "Aceptar"}}}}},
        {"two strings joined into a name",
         false,
         [](FirebaseManager& m) { m.FirebaseEvent("GDPR", "Aceptar"); },
         {{"GDPR_Aceptar", {}}},
         {{"GDPR_Aceptar", {}}}},
        {"one string",
         true,
         [](FirebaseManager& m) { m.FirebaseEvent("abierto"); },
         {{"abierto", {}}},
         {{"abierto", {}}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Parar();
        analitica = &UsarAnaliticaManual();
        Arrancar();
        fm = FirebaseManager::Instance.get();
        fm->USE_SELECT_CONTENT_EVENTS = c.selectContent;
        captura->Clear();
        c.enviar(*fm);
        if (c.alEstarListo.empty()) {
            EXPECT_TRUE(captura->lines().empty());
        }
        analitica->Completar(AnalyticsStatus::Available);
        EXPECT_EQ(analitica->eventos, c.alEstarListo);
        analitica->eventos.clear();
        c.enviar(*fm);
        EXPECT_EQ(analitica->eventos, c.yaListo);
    }
}

TEST_F(FirebaseTest, AQueuedEventIsSentInTheFormChosenWhenItGoesOut) {
    fm->FirebaseEvent("GDPR", "Mostrar");
    fm->USE_SELECT_CONTENT_EVENTS = false;
    analitica->Completar(AnalyticsStatus::Available);
    EXPECT_EQ(analitica->eventos, (std::vector<Evento>{{"GDPR_Mostrar", {}}}));
}

TEST_F(FirebaseTest, AFailedCheckLeavesEverythingQueuedForGoodWithoutRetry) {
    fm->FirebaseEvent("GDPR", "Mostrar");
    analitica->Completar(AnalyticsStatus::Unavailable);
    EXPECT_FALSE(fm->IsFireBaseReady());
    bool error = false;
    for (const auto& l : captura->lines())
        if (l.level == vx::LogLevel::Error &&
            l.text == "Could not resolve all Firebase dependencies: Unavailable")
            error = true;
    EXPECT_TRUE(error);
    EXPECT_TRUE(
        captura->Contains("Debug ->Could not resolve all Firebase dependencies: Unavailable"));
    EXPECT_FALSE(captura->Contains("Recieved registration Token"));

    fm->FirebaseEvent("GDPR", "Aceptar");
    fm->FirebaseEvent("vorlix", "jugar_modo", "loco");
    h->StepFrames(10);
    EXPECT_EQ(fm->EventosPendientes().size(), 2u);
    EXPECT_TRUE(analitica->eventos.empty());
    EXPECT_EQ(analitica->comprobaciones, 1);
}

TEST_F(FirebaseTest, ReadinessAttachesThePushHandlersWhichLogButNeverShowTheToken) {
    auto push = std::make_unique<vx::LocalPush>();
    vx::LocalPush& p = *push;
    vx::Services::SetPush(std::move(push));
    analitica->Completar(AnalyticsStatus::Available);
    EXPECT_EQ(captura->Count("Recieved registration Token"), 1u);
    p.Deliver({"remitente-7", "mensaje-42", {{"k", "v"}}});
    EXPECT_TRUE(captura->Contains("From: remitente-7"));
    EXPECT_TRUE(captura->Contains("Message ID: mensaje-42"));
    for (const auto& l : captura->lines())
        for (size_t i = 0; i + 16 <= l.text.size(); ++i)
            EXPECT_FALSE(p.IsToken(l.text.substr(i))) << l.text;
}

// A push client that notes, as each handler is attached, how many events the analytics
// client has received by then.
struct PushAnotado : vx::PushService {
    const prueba::AnaliticaManual* analitica = nullptr;
    std::vector<size_t> eventosAlAnadir;
    void AddTokenReceived(TokenHandler) override {
        eventosAlAnadir.push_back(analitica->eventos.size());
    }
    void AddMessageReceived(MessageHandler) override {
        eventosAlAnadir.push_back(analitica->eventos.size());
    }
};

TEST_F(FirebaseTest, ThePushHandlersAreAttachedBeforeTheQueuedEventsGoOut) {
    auto push = std::make_unique<PushAnotado>();
    PushAnotado& p = *push;
    p.analitica = analitica;
    vx::Services::SetPush(std::move(push));
    fm->FirebaseEvent("GDPR", "Mostrar");
    fm->FirebaseEvent("abierto");
    EXPECT_TRUE(p.eventosAlAnadir.empty());
    analitica->Completar(AnalyticsStatus::Available);
    EXPECT_EQ(p.eventosAlAnadir, (std::vector<size_t>{0, 0}));
    EXPECT_EQ(analitica->eventos.size(), 2u);
}

// The check completes on the analytics client's own worker thread while the main thread
// keeps sending and stepping frames, from before the check is done until well after it.
// Whatever the interleaving: every event reaches the client once, in the order sent, so the
// queued ones go out before any that came after readiness. The tsan preset runs it under
// ThreadSanitizer.
TEST(FirebaseConcurrency, QueuedEventsAreNeitherLostNorDoubledAndGoOutBeforeLaterOnes) {
    const auto datos = prueba::CarpetaTemporal("concurrencia");
    vx::Log::Capture silencio;
    vx::Prefs::UseMemory();
    vx::Settings::Clear();
    vx::Resources::SetRoot(VORLIX_SOURCE_DIR "/assets");
    constexpr int kRepeticiones = 500;
    constexpr int kDespuesDeListo = 10;  // events sent once readiness has been seen
    constexpr int kTope = 100000;
    for (int r = 0; r < kRepeticiones; ++r) {
        auto local = std::make_unique<vx::LocalAnalytics>(datos / "analytics.jsonl");
        vx::LocalAnalytics& analitica = *local;
        analitica.KeepEvents();
        vx::Services::Reset();
        vx::Services::SetAnalytics(std::move(local));
        int enviados = 0;
        {
            vx::Headless h;
            vorlix::CrearObjetoPersistente(h.engine());
            h.Step();  // starts the check on the worker
            FirebaseManager& fm = *FirebaseManager::Instance;
            for (int despues = 0; despues < kDespuesDeListo && enviados < kTope; ++enviados) {
                if (fm.IsFireBaseReady()) ++despues;
                fm.FirebaseEvent("e", std::to_string(enviados));
                std::this_thread::yield();        // lets the worker in at any point of the stream
                if (enviados % 3 == 2) h.Step();  // where the completion is taken up
            }
            analitica.Join();
            ASSERT_TRUE(fm.IsFireBaseReady());
            EXPECT_TRUE(fm.EventosPendientes().empty());
            silencio.Clear();
        }
        const auto eventos = analitica.Events();
        ASSERT_EQ(eventos.size(), size_t(enviados)) << "repetition " << r;
        for (int i = 0; i < enviados; ++i) {
            ASSERT_EQ(eventos[size_t(i)].name, "select_content");
            ASSERT_EQ(eventos[size_t(i)].parameters.size(), 1u);
            ASSERT_EQ(eventos[size_t(i)].parameters[0].value, std::to_string(i))
                << "repetition " << r;
        }
    }
    vx::Services::Reset();
}

// A completion on a worker thread touches nothing of the game: it is taken up by the
// manager's next Update, on the main thread, which then makes the push client (reading its
// settings), attaches the handlers and sends the queue, however the main thread was writing
// settings meanwhile. The tsan preset runs this under ThreadSanitizer.
TEST_F(FirebaseTest, ACompletionOnAWorkerIsTakenUpByTheNextFrameOnTheMainThread) {
    fm->FirebaseEvent("GDPR", "Mostrar");
    std::thread worker([this] { analitica->Completar(AnalyticsStatus::Available); });
    for (int i = 0; i < 500; ++i) vx::Settings::Set("push_message", "antes|" + std::to_string(i));
    worker.join();
    EXPECT_FALSE(fm->IsFireBaseReady());
    EXPECT_TRUE(analitica->eventos.empty());
    EXPECT_FALSE(captura->Contains("Recieved registration Token"));
    vx::Settings::Set("push_message", "consola|7");
    h->Step();
    EXPECT_TRUE(fm->IsFireBaseReady());
    EXPECT_EQ(analitica->eventos, (std::vector<Evento>{{"select_content", {{"GDPR", "Mostrar"}}}}));
    EXPECT_EQ(captura->Count("Recieved registration Token"), 1u);
    EXPECT_EQ(captura->Count("From: "), 1u);
    EXPECT_TRUE(captura->Contains("From: consola"));
    EXPECT_TRUE(captura->Contains("Message ID: 7"));
    h->StepFrames(3);
    EXPECT_EQ(captura->Count("Firebase correctly initialized"), 1u);  // taken up once
}

// The game may end while the check is still running: the completion then finds no manager
// and does nothing, and nothing it touches has gone.
TEST(FirebaseConcurrency, EndingTheEngineWhileTheCheckRunsIsSafe) {
    const auto datos = prueba::CarpetaTemporal("final");
    vx::Log::Capture silencio;
    vx::Prefs::UseMemory();
    vx::Settings::Clear();
    vx::Resources::SetRoot(VORLIX_SOURCE_DIR "/assets");
    for (int r = 0; r < 200; ++r) {
        auto local = std::make_unique<vx::LocalAnalytics>(datos / "analytics.jsonl");
        vx::LocalAnalytics& analitica = *local;
        analitica.KeepEvents();
        vx::Services::Reset();
        vx::Services::SetAnalytics(std::move(local));
        {
            vx::Headless h;
            vorlix::CrearObjetoPersistente(h.engine());
            h.Step();
            FirebaseManager::Instance->FirebaseEvent("e", "antes");
        }
        analitica.Join();
        EXPECT_FALSE(FirebaseManager::Instance);
        const auto eventos = analitica.Events();
        ASSERT_LE(eventos.size(), 1u);  // sent if the check won the race, else never
    }
    vx::Services::Reset();
}

}  // namespace
