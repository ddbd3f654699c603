/*
 * Sends analytics events once the client's dependency check has succeeded, and keeps the queueable
 * ones until then. Start launches the check; its completion either runs the handler directly or
 * leaves a status that Update picks up. The handler sets the ready flag, attaches the push
 * handlers and replays the queue through the same FirebaseEvent overloads that callers use. That
 * replay happens with the lock already held, which is why the lock is recursive.
 */
#include "services/firebase_manager.h"

#include <utility>

#include "app/game_manager.h"
#include "core/json.h"
#include "core/log.h"
#include "core/trace.h"
#include "services/firebase_notif_controller.h"

namespace vorlix {

vx::Ref<FirebaseManager> FirebaseManager::Instance;

namespace {
void Debug(const std::string& text) {
    GameManager::DebugPrint(text);
}

// The timeline trace's record of an event handed to the analytics client.
void Trazar(const std::string& name, const std::string& parameter = {},
            const std::string& value = {}) {
    if (!vx::Trace::On()) return;
    // Builds a JSON object by hand: parameter a with value b gives {"a":"b"}, and an event without
    // a parameter gives {}.
    std::string params = "{";
    if (!parameter.empty()) {
        vx::AppendJsonString(params, parameter);
        params += ':';
        vx::AppendJsonString(params, value);
    }
    params += '}';
    vx::Trace::Emit(vx::ev::Analytics{name, params});
}
}  // namespace

FirebaseManager::FirebaseManager() : compartido_(std::make_shared<Compartido>()) {
    compartido_->manager = this;
}

FirebaseManager::~FirebaseManager() {
    {
        // Taking the lock waits for a completion that is still using the manager; a later one
        // finds null and returns.
        std::lock_guard guard(compartido_->lock);
        compartido_->manager = nullptr;
    }
    // A second manager that never became Instance must not clear the reference to the first.
    if (Instance.raw() == this) Instance = nullptr;
}

void FirebaseManager::Awake() {
    if (!Instance) Instance = this;
}

void FirebaseManager::Start() {
    if (comprobacionIniciada_) return;
    comprobacionIniciada_ = true;
    {
        // Stored before the check starts, because the completion may come at once and compares its
        // thread with this id. The inner scope releases the lock before the client is called.
        std::lock_guard guard(compartido_->lock);
        compartido_->hiloPrincipal = std::this_thread::get_id();
    }
    // The lambda captures the shared state and not this, so the state stays valid even if the
    // manager is destroyed before the check ends.
    vx::Services::Analytics().CheckAndFixDependencies(
        [compartido = compartido_](vx::AnalyticsStatus status) {
            std::lock_guard guard(compartido->lock);
            if (!compartido->manager) return;
            if (std::this_thread::get_id() == compartido->hiloPrincipal)
                compartido->manager->AlCompletarComprobacion(status);
            else
                compartido->comprobacion = status;  // for the main thread's next Update
        });
}

void FirebaseManager::Update() {
    std::lock_guard guard(compartido_->lock);
    // The exchange empties the slot as it reads it, so a status is handled once.
    if (const auto status = std::exchange(compartido_->comprobacion, std::nullopt))
        AlCompletarComprobacion(*status);
}

// A waiting status asks for another Update; otherwise the manager gives the loop no reason to stay
// awake.
vx::Motion FirebaseManager::NextUpdate() const {
    std::lock_guard guard(compartido_->lock);
    return compartido_->comprobacion ? vx::Motion::Moving : vx::Motion::Still;
}

// Runs on the main thread with the lock held.
void FirebaseManager::AlCompletarComprobacion(vx::AnalyticsStatus status) {
    const std::string nombre = vx::StatusName(status);
    if (status != vx::AnalyticsStatus::Available) {
        vx::Log::Error("Could not resolve all Firebase dependencies: " + nombre);
        Debug("Could not resolve all Firebase dependencies: " + nombre);
        isFirebaseReady_ = false;
        return;
    }
    // Must come before the replay: with the flag still false, FirebaseEvent would put each event
    // back in the queue.
    isFirebaseReady_ = true;
    Debug("Firebase correctly initialized: " + nombre);
    FirebaseNotifController::InitFirebaseNotif();
    if (!eventList.empty()) {
        // The queue is moved to a local first, so the loop does not walk the member that
        // FirebaseEvent can append to. The type is qualified because inside the class the plain
        // name means the member functions.
        const std::vector<vorlix::FirebaseEvent> pendientes = std::move(eventList);
        eventList.clear();
        for (const auto& e : pendientes) FirebaseEvent(e);
    }
}

bool FirebaseManager::IsFireBaseReady() const {
    std::lock_guard guard(compartido_->lock);
    return isFirebaseReady_;
}

std::vector<vorlix::FirebaseEvent> FirebaseManager::EventosPendientes() const {
    std::lock_guard guard(compartido_->lock);
    return eventList;
}

void FirebaseManager::FirebaseEvent(const std::string& s1, const std::string& eventName,
                                    const std::string& eventValue) {
    std::lock_guard guard(compartido_->lock);
    if (!isFirebaseReady_) return;
    Trazar(s1, eventName, eventValue);
    vx::Services::Analytics().LogEvent(s1, eventName, eventValue);
}

void FirebaseManager::FirebaseEvent(const std::string& eventName, const std::string& eventValue) {
    std::lock_guard guard(compartido_->lock);
    Debug("Enviando Evento Firebase: '" + eventName + ", " + eventValue + "'");
    if (isFirebaseReady_) {
        vx::AnalyticsService& analytics = vx::Services::Analytics();
        // For the name "level" and the value "3", the true branch logs the select-content event
        // with parameter level = 3, and the false branch logs "level_3" with no parameter.
        if (USE_SELECT_CONTENT_EVENTS) {
            Trazar(analytics.SelectContentEvent(), eventName, eventValue);
            analytics.LogEvent(analytics.SelectContentEvent(), eventName, eventValue);
        } else {
            Trazar(eventName + "_" + eventValue);
            analytics.LogEvent(eventName + "_" + eventValue);
        }
        Debug("FIREBASE EVENT: ENVIADO");
    } else {
        Debug("FIREBASE EVENT: NO ENVIADO (FIREBASE NO INICIALIZADO)");
        Debug("FIREBASE: Guardando evento para enviar después");
        // The true flag sends the replay back to this overload, where USE_SELECT_CONTENT_EVENTS is
        // read at that moment, not when the event was queued.
        eventList.emplace_back(true, eventName, eventValue);
    }
}

void FirebaseManager::FirebaseEvent(const std::string& eventName) {
    std::lock_guard guard(compartido_->lock);
    Debug("Enviando Evento Firebase: '" + eventName + "'");
    if (isFirebaseReady_) {
        Trazar(eventName);
        vx::Services::Analytics().LogEvent(eventName);
        Debug("FIREBASE EVENT: ENVIADO");
    } else {
        Debug("FIREBASE EVENT: NO ENVIADO (FIREBASE NO INICIALIZADO)");
        Debug("FIREBASE: Guardando evento para enviar después");
        eventList.emplace_back(false, eventName, std::string());
    }
}

// Chooses by the stored flag and not by an empty value, so a name-and-value event whose value is
// empty keeps its form.
void FirebaseManager::FirebaseEvent(const vorlix::FirebaseEvent& eventFB) {
    if (eventFB.isSelectContent())
        FirebaseEvent(eventFB.GetStr1(), eventFB.GetStr2());
    else
        FirebaseEvent(eventFB.GetStr1());
}

}  // namespace vorlix
