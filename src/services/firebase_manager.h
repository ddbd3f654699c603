#pragma once
// The one entry point for analytics events, on the persistent object.
//
// When it first becomes active it starts the analytics client's dependency check, which
// completes on a worker thread. Until the check has succeeded:
//   FirebaseEvent(name, parameter, value)   is dropped;
//   FirebaseEvent(name, value)              is queued, and
//   FirebaseEvent(name)                     is queued,
// and once it has, the queue is sent, oldest first, before any later event. A failed check
// leaves the manager not ready for good (queued events are never sent).
//
// The check's completion is handled on the main thread: one that arrives on the thread that
// started the check is handled at once; one from a worker only leaves its status, under the
// lock, for the manager's next Update, which handles it before anything else of that frame.
// So setting the flag, attaching the push handlers (which creates the push client and reads
// its settings) and sending the queue never run beside the game. The ready flag, the queue
// and the status left by a worker are guarded by one lock, which every event call holds too.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/services.h"
#include "services/firebase_event.h"

namespace vorlix {

class FirebaseManager : public vx::Component {
  public:
    static vx::Ref<FirebaseManager> Instance;

    // Name-and-value events go out as the client's select-content event (true) or as a
    // parameterless event named name + "_" + value (false).
    bool USE_SELECT_CONTENT_EVENTS = true;

    void FirebaseEvent(const std::string& s1, const std::string& eventName,
                       const std::string& eventValue);
    void FirebaseEvent(const std::string& eventName, const std::string& eventValue);
    void FirebaseEvent(const std::string& eventName);
    void FirebaseEvent(const vorlix::FirebaseEvent& eventFB);
    bool IsFireBaseReady() const;

    // A copy of the events waiting for readiness, oldest first.
    std::vector<vorlix::FirebaseEvent> EventosPendientes() const;

    FirebaseManager();
    ~FirebaseManager() override;
    void Awake() override;
    void Start() override;
    void Update() override;
    vx::Motion NextUpdate() const override;

  private:
    // What the check's completion needs; it may outlive the manager, so the completion finds
    // the manager through it and does nothing once the manager is gone.
    struct Compartido {
        std::recursive_mutex lock;
        FirebaseManager* manager = nullptr;
        std::thread::id hiloPrincipal;                    // the thread that started the check
        std::optional<vx::AnalyticsStatus> comprobacion;  // left by a worker for Update
    };

    void AlCompletarComprobacion(vx::AnalyticsStatus status);

    bool isFirebaseReady_ = false;
    std::vector<vorlix::FirebaseEvent> eventList;
    std::shared_ptr<Compartido> compartido_;
    bool comprobacionIniciada_ = false;
};

}  // namespace vorlix
