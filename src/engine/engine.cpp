#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "core/log.h"
#include "core/trace.h"
#include "engine/audio.h"

namespace vx {

namespace {
Engine* g_current = nullptr;
// Set by the UI code at start-up; constant-initialised, so the order of start-up does not matter.
constinit Engine::TapTargets g_tapTargets{};
using FocusKeysHandler = bool (*)(Engine&, const KeyPress&);
constinit FocusKeysHandler g_focusKeys = nullptr;
// Game time compares with a little slack, so that 60 frames of 1/60 s make one second.
constexpr double kTimeSlack = 1e-6;

// The trace's `t`: game time on the current screen of the running engine.
[[maybe_unused]] const bool g_traceClock = [] {
    Trace::SetClock([] {
        const Engine* e = g_current;
        return e ? e->time() - e->screenLoadedAt() : 0.0;
    });
    return true;
}();

std::map<std::string, Engine::ScreenBuilder, std::less<>>& ScreenRegistry() {
    static std::map<std::string, Engine::ScreenBuilder, std::less<>> screens;
    return screens;
}
}  // namespace

// ---------------------------------------------------------------- Component

Engine& Component::engine() const {
    return object_->engine();
}
bool Component::removed() const {
    return object_->removed();
}

void Component::StartSequence(Sequence sequence) {
    if (sequence.Done() || removed() || stopped_) return;
    Engine& e = engine();
    auto h = sequence.handle();
    h.promise().clock = &e.clock_;
    e.sequences_.push_back({this, object_->token(), std::move(sequence)});
    h.resume();
    if (h.promise().error) e.StopFailed(*this, "a sequence", h.promise().error);
}

void Component::StopSequences() {
    for (auto& s : engine().sequences_)
        if (s.owner == this) s.cancelled = true;
}

// ---------------------------------------------------------------- Object

Object::Object(Engine& engine, std::string name)
    : engine_(&engine),
      name_(std::move(name)),
      alive_(std::make_shared<bool>(true)),
      aliveConst_(alive_) {}

// References outlive the engine that owns their objects (class-level instances, services):
// a freed object reads as none too.
Object::~Object() {
    *alive_ = false;
}

bool Object::activeInHierarchy() const {
    for (const Object* o = this; o; o = o->parent_)
        if (!o->active_ || !*o->alive_) return false;
    return true;
}

float Object::WorldScale() const {
    return parent_ ? parent_->WorldScale() * scale : scale;
}

float Object::WorldRotationZ() const {
    return parent_ ? parent_->WorldRotationZ() + localRotation.z : localRotation.z;
}

Vec3 Object::position() const {
    if (parent_) return parent_->position() + localPosition * parent_->WorldScale();
    const Vec2 half = engine_->camera().VisibleHalfSize();
    Vec3 base{};
    switch (anchor) {
        case Anchor::Center:
            break;
        case Anchor::Top:
            base = {0, half.y, 0};
            break;
        case Anchor::Bottom:
            base = {0, -half.y, 0};
            break;
        case Anchor::Left:
            base = {-half.x, 0, 0};
            break;
        case Anchor::Right:
            base = {half.x, 0, 0};
            break;
        case Anchor::TopLeft:
            base = {-half.x, half.y, 0};
            break;
        case Anchor::TopRight:
            base = {half.x, half.y, 0};
            break;
        case Anchor::BottomLeft:
            base = {-half.x, -half.y, 0};
            break;
        case Anchor::BottomRight:
            base = {half.x, -half.y, 0};
            break;
    }
    return base + engine_->camera().position + localPosition;
}

void Object::SetPosition(Vec3 world) {
    const Vec3 origin = [&] {
        Vec3 saved = localPosition;
        localPosition = {};
        Vec3 o = position();
        localPosition = saved;
        return o;
    }();
    const float s = parent_ ? parent_->WorldScale() : 1.0f;
    localPosition = (world - origin) * (s != 0 ? 1.0f / s : 1.0f);
}

void Object::SetParent(Object* parent) {
    if (parent == parent_) return;
    auto& from = parent_ ? parent_->children_ : engine_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == this; });
    std::unique_ptr<Object> self = std::move(*it);
    from.erase(it);
    engine_->Reshaped();
    parent_ = parent;
    // A removed object is freed from the list it is in now.
    if (removed()) engine_->removedFrom_.push_back(parent);
    (parent ? parent->children_ : engine_->roots_).push_back(std::move(self));
}

void Object::SetAsLastSibling() {
    auto& list = parent_ ? parent_->children_ : engine_->roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == this; });
    std::rotate(it, it + 1, list.end());
    engine_->Reshaped();
}

void Object::Attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    engine_->Reshaped();
    engine_->toAwake_.push_back({token(), raw});
    engine_->toStart_.push_back({token(), raw});
    if (engine_->buildDepth_ == 0) engine_->AwakePending();
}

Object* Object::Find(std::string_view name) const {
    for (const auto& c : children_) {
        if (c->removed()) continue;
        if (c->name_ == name) return c.get();
        if (Object* f = c->Find(name)) return f;
    }
    return nullptr;
}

void Object::MarkRemoved() {
    *alive_ = false;
    engine_->Reshaped();
    for (auto& c : children_) c->MarkRemoved();
}

// ---------------------------------------------------------------- Camera

float Camera::PixelsPerUnit() const {
    return std::min(screenSize.x / referenceSize.x, screenSize.y / referenceSize.y);
}

Vec2 Camera::VisibleHalfSize() const {
    const float ppu = PixelsPerUnit();
    return {screenSize.x / ppu * 0.5f, screenSize.y / ppu * 0.5f};
}

Vec2 Camera::WorldToScreen(Vec3 w) const {
    const float ppu = PixelsPerUnit();
    return {screenSize.x * 0.5f + (w.x - position.x) * ppu,
            screenSize.y * 0.5f - (w.y - position.y) * ppu};
}

Vec3 Camera::ScreenToWorld(Vec2 s) const {
    const float ppu = PixelsPerUnit();
    return {position.x + (s.x - screenSize.x * 0.5f) / ppu,
            position.y - (s.y - screenSize.y * 0.5f) / ppu, position.z};
}

// ---------------------------------------------------------------- Engine

Engine::Engine() : ownAudio_(std::make_unique<SilentAudio>()), audio_(ownAudio_.get()) {
    g_current = this;
}

Engine::~Engine() {
    // Sequences first: their frames may refer to the components they belong to.
    sequences_.clear();
    roots_.clear();
    if (g_current == this) g_current = nullptr;
}

Engine* Engine::Current() {
    return g_current;
}

void Engine::SetAudio(AudioBackend* backend) {
    audio_ = backend ? backend : ownAudio_.get();
}

Object& Engine::Create(std::string name, Object* parent) {
    auto o = std::unique_ptr<Object>(new Object(*this, std::move(name)));
    Object& ref = *o;
    ++activity_;
    Reshaped();
    ref.parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(std::move(o));
    return ref;
}

void Engine::Build(const std::function<void()>& build) {
    ++buildDepth_;
    build();
    --buildDepth_;
    if (buildDepth_ == 0) AwakePending();
}

Object& Engine::Copy(const Template& t, Object* parent) {
    Object* made = nullptr;
    Build([&] { made = &t(*this, parent); });
    return *made;
}

Object& Engine::CopyAt(const Template& t, Vec3 worldPosition, Object* parent) {
    Object* made = nullptr;
    Build([&] {
        made = &t(*this, parent);
        made->SetPosition(worldPosition);
    });
    return *made;
}

template <class F>
void Engine::Guarded(Component& c, const char* what, F&& call) {
    try {
        call();
    } catch (...) {
        StopFailed(c, what, std::current_exception());
    }
}

void Engine::StopFailed(Component& c, const char* what, std::exception_ptr error) {
    std::string why = "an unknown failure";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
    }
    const bool first = !c.stopped_;
    c.stopped_ = true;
    c.StopSequences();
    // A component's sequences may fail one after another; the component is reported once.
    if (first)
        Log::Error("stopped a component of '" + c.object().name() + "' after " + what +
                   " failed: " + why);
}

void Engine::AwakePending() {
    // Awake may create objects, which adds to the list; take it in rounds.
    while (!toAwake_.empty()) {
        auto batch = std::move(toAwake_);
        toAwake_.clear();
        for (auto& [alive, c] : batch) {
            if (!*alive || c->awake_) continue;
            c->awake_ = true;
            Reshaped();
            Component* awaking = c;  // a structured binding cannot be captured in C++20
            Guarded(*awaking, "Awake", [awaking] { awaking->Awake(); });
        }
    }
}

void Engine::Remove(Object* object, float delay) {
    if (!object || object->removed()) return;
    if (delay > 0) {
        delayed_.push_back({object->token(), object, time_ + double(delay)});
        return;
    }
    object->MarkRemoved();
    removedFrom_.push_back(object->parent_);
    anyRemoved_ = true;
    ++activity_;
    if (!inFrame_) RunRemovals();
}

void Engine::MakePersistent(Object* root) {
    while (root->parent_) root = root->parent_;
    root->persistent_ = true;
}

Object* Engine::Find(std::string_view name) const {
    for (const auto& r : roots_) {
        if (r->removed()) continue;
        if (r->name() == name) return r.get();
        if (Object* f = r->Find(name)) return f;
    }
    return nullptr;
}

void Engine::RegisterScreen(std::string name, ScreenBuilder builder) {
    ScreenRegistry()[std::move(name)] = std::move(builder);
}

bool Engine::HasScreen(std::string_view name) {
    return ScreenRegistry().find(name) != ScreenRegistry().end();
}

std::vector<std::string> Engine::ScreenNames() {
    std::vector<std::string> names;
    for (const auto& [n, b] : ScreenRegistry()) names.push_back(n);
    return names;
}

void Engine::LoadScreen(std::string name) {
    if (Trace::On()) Trace::Emit(ev::Screen{name});
    pendingScreen_ = std::move(name);
    if (!inFrame_ && frame_ == 0) RunScreenLoad();
}

void Engine::OnScreenLoaded(Component* owner, std::function<void(const std::string&)> handler) {
    screenLoaded_.push_back({owner->object().token(), std::move(handler)});
}

void Engine::OnBack(Component* owner, std::function<bool()> handler) {
    backHandlers_.push_back({owner->object().token(), std::move(handler)});
}

void Engine::OnKey(Component* owner, std::function<bool(const KeyPress&)> handler) {
    keyHandlers_.push_back({owner->object().token(), std::move(handler)});
}

void Engine::KeyDown(Key key, bool shift) {
    pointerEvents_.push_back({3, {}, {key, shift}});
}

void Engine::SetFocusKeys(bool (*handler)(Engine&, const KeyPress&)) {
    g_focusKeys = handler;
}

void Engine::HandleKey(const KeyPress& key) {
    const bool typing = TypesText(key.key);
    if (!typing) keyboardActive_ = true;
    if (key.key == Key::Escape) {
        backPressed_ = true;
        return;
    }
    // By index, on a copy of the handler: a handler may add handlers (a click builds objects).
    for (size_t i = keyHandlers_.size(); i-- > 0;) {
        if (!*keyHandlers_[i].alive) continue;
        auto handler = keyHandlers_[i].fn;
        if (handler(key)) {
            keyboardActive_ = true;
            return;
        }
    }
    if (g_focusKeys && !typing) g_focusKeys(*this, key);
}

void Engine::PointerDown(Vec2 s) {
    pointerEvents_.push_back({0, s});
}
void Engine::PointerMove(Vec2 s) {
    pointerEvents_.push_back({1, s});
}
void Engine::PointerUp(Vec2 s) {
    pointerEvents_.push_back({2, s});
}

void Engine::Step(float deltaTime) {
    inFrame_ = true;
    const long long activityBefore = activity_;
    AwakePending();
    ++frame_;
    deltaTime_ = std::max(0.0f, deltaTime);
    time_ += double(deltaTime_);
    clock_ = {time_, frame_, deltaTime_};

    RunPosted();
    HandleInput();
    RunStarts();
    RunUpdates();
    RunSequences();
    RunRemovals();
    RunScreenLoad();
    inFrame_ = false;
    quiet_ = activity_ == activityBefore;
    if (drawer_) drawer_(*this);
}

void Engine::Post(std::function<void()> task) {
    posted_.push_back(std::move(task));
}

void Engine::RunPosted() {
    if (posted_.empty()) return;
    ++activity_;
    // What a task posts runs in the next frame.
    std::vector<std::function<void()>> tasks;
    tasks.swap(posted_);
    for (auto& task : tasks) task();
}

long long Engine::SkipIdleFrames(float deltaTime, long long maxFrames) {
    if (Busy()) return 0;
    const Motion motion = UpdatesMotion();
    // A component that does not say: the caller's quiet frame that changed nothing shown.
    if (motion == Motion::Moving || (motion == Motion::Unknown && !quiet_)) return 0;
    const double due = NextDueTime();
    const float frameTime = std::max(0.0f, deltaTime);
    const double dt = double(frameTime);
    // Nothing due: only input can bring the next change, and a headless run has none to wait
    // for.
    if (!(dt > 0) || std::isinf(due)) return 0;
    std::vector<Component*>& alone = alone_;
    alone.clear();
    if (motion == Motion::Alone)
        for (Component* c : UpdateList())
            if (c->started_ && !c->stopped_ && !c->noUpdate_ && c->NextUpdate() == Motion::Alone)
                alone.push_back(c);
    // The same sums as frames of `dt` make, so that the frame run next has the clock it would
    // have had; it is the first whose time reaches the due time.
    long long skipped = 0;
    while (skipped < maxFrames && time_ + dt + kTimeSlack < due) {
        time_ += dt;
        ++frame_;
        ++skipped;
        if (alone.empty()) continue;
        deltaTime_ = frameTime;
        clock_ = {time_, frame_, deltaTime_};
        inFrame_ = true;
        // In tree order, as the frame's Update calls; one that hid itself gets no more.
        for (Component* c : alone)
            if (!c->stopped_ && c->object().activeInHierarchy())
                Guarded(*c, "Update", [c] { c->Update(); });
        inFrame_ = false;
    }
    alone.clear();
    return skipped;
}

void Engine::SetTapTargets(TapTargets targets) {
    g_tapTargets = targets;
}

void Engine::HandleInput() {
    pointer_.pressed = pointer_.released = false;
    if (!pointerEvents_.empty() || backPressed_) ++activity_;
    // By index, each event copied: what a key presses may queue more input.
    for (size_t i = 0; i < pointerEvents_.size(); ++i) {
        const PointerEvent e = pointerEvents_[i];
        if (e.kind == 3) {
            HandleKey(e.key);
            continue;
        }
        pointer_.position = e.position;
        if (e.kind == 0) {
            keyboardActive_ = false;
            pointer_.held = pointer_.pressed = true;
            const Vec3 w = camera_.ScreenToWorld(e.position);
            pressedTarget_ =
                g_tapTargets.pressedAt ? g_tapTargets.pressedAt(*this, {w.x, w.y}) : nullptr;
        } else if (e.kind == 2) {
            pointer_.held = false;
            pointer_.released = true;
            Object* target = pressedTarget_.get();
            pressedTarget_ = nullptr;
            if (!target || !target->activeInHierarchy() || !g_tapTargets.released) continue;
            const Vec3 w = camera_.ScreenToWorld(e.position);
            g_tapTargets.released(*target, {w.x, w.y});
        }
    }
    pointerEvents_.clear();
    if (backPressed_) {
        backPressed_ = false;
        for (auto it = backHandlers_.rbegin(); it != backHandlers_.rend(); ++it)
            if (*it->alive && it->fn()) break;
    }
}

void Engine::RunStarts() {
    // Nothing pending can have become startable while the tree stayed as it was.
    if (startsShape_ == shape_) return;
    const unsigned long long shape = shape_;
    // Entries of hidden objects stay for a later frame. Start may add components (appended
    // to the list, started in a later frame), so the loop works by index and compacts in place.
    const size_t n = toStart_.size();
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        Component* c = toStart_[i].second;
        const bool alive = *toStart_[i].first;
        if (alive && !c->started_ && (!c->awake_ || !c->object().activeInHierarchy())) {
            if (kept != i) toStart_[kept] = std::move(toStart_[i]);
            ++kept;
            continue;
        }
        if (!alive || c->started_) continue;
        c->started_ = true;
        ++activity_;
        if (!c->stopped_) Guarded(*c, "Start", [c] { c->Start(); });
    }
    // Move what Start appended down behind the kept entries.
    for (size_t i = n; i < toStart_.size(); ++i) toStart_[kept++] = std::move(toStart_[i]);
    toStart_.resize(kept);
    // What Start changed (shown objects, new components) shows as a newer shape.
    startsShape_ = shape;
}

namespace {
void CollectShown(const Object& o, std::vector<Component*>& out) {
    if (!o.activeSelf() || o.removed()) return;
    for (auto& c : o.components()) out.push_back(c.get());
    for (auto& ch : o.children()) CollectShown(*ch, out);
}
}  // namespace

const std::vector<Component*>& Engine::ShownComponents() const {
    if (shownShape_ != shape_) {
        shown_.clear();
        for (auto& r : roots_) CollectShown(*r, shown_);
        shownShape_ = shape_;
    }
    return shown_;
}

const std::vector<Component*>& Engine::UpdateList() const {
    if (updateShape_ != shape_) {
        updateList_.clear();
        for (Component* c : ShownComponents())
            if (!c->noUpdate_) updateList_.push_back(c);
        updateShape_ = shape_;
    }
    return updateList_;
}

void Engine::RunUpdates() {
    // Collected before the calls: what an Update creates is updated from the next frame on.
    // Collected components stay allocated until the end of the frame, so the pointers hold.
    const unsigned long long shape = shape_;
    bool anyDefault = false;
    for (Component* c : UpdateList()) {
        // Every collected component was shown; only a change of the tree since can hide one.
        if (!c->started_ || c->stopped_ || (shape_ != shape && !c->object().activeInHierarchy()))
            continue;
        Guarded(*c, "Update", [c] { c->Update(); });
        anyDefault = anyDefault || c->noUpdate_;
    }
    // Those whose Update turned out to be the default one leave the list.
    if (anyDefault) updateShape_ = ~0ull;
}

bool Engine::Busy() const {
    if (!pointerEvents_.empty() || backPressed_ || !pendingScreen_.empty() || !toAwake_.empty() ||
        !posted_.empty())
        return true;
    if (startsShape_ != shape_)
        for (const auto& [alive, c] : toStart_)
            if (*alive && !c->started_ && c->awake_ && c->object().activeInHierarchy()) return true;
    for (const Component* c : ShownComponents())
        if (c->Moving()) return true;
    return false;
}

Motion Engine::UpdatesMotion() const {
    const std::vector<Component*>& list = UpdateList();
    auto moving = [](const Component* c) {
        // A component whose Update turned out to be the default one does nothing.
        if (c->noUpdate_ || c->stopped_ || !c->started_) return Motion::Still;
        const Motion m = c->NextUpdate();
        return c->Moving() ? Motion::Moving : m;
    };
    // What moved when last asked mostly moves still (a falling piece, a fading puff): asked
    // first, it spares the others' answers in every frame of the movement.
    if (lastMoverShape_ == shape_ && lastMover_ < list.size() &&
        moving(list[lastMover_]) == Motion::Moving)
        return Motion::Moving;
    bool unknown = false, alone = false;
    for (size_t i = 0; i < list.size(); ++i) {
        const Motion m = moving(list[i]);
        if (m == Motion::Moving) {
            lastMover_ = i;
            lastMoverShape_ = shape_;
            return Motion::Moving;
        }
        unknown = unknown || m == Motion::Unknown;
        alone = alone || m == Motion::Alone;
    }
    return unknown ? Motion::Unknown : alone ? Motion::Alone : Motion::Still;
}

double Engine::NextDueTime() const {
    double due = std::numeric_limits<double>::infinity();
    for (const auto& s : sequences_) {
        if (s.cancelled || !*s.alive || s.sequence.Done()) continue;
        const auto& p = s.sequence.handle().promise();
        if (p.waiting) due = std::min(due, p.wakeAt);
    }
    for (const auto& d : delayed_)
        if (*d.alive) due = std::min(due, d.due);
    return due;
}

void Engine::RunSequences() {
    const size_t n = sequences_.size();
    for (size_t i = 0; i < n; ++i) {
        auto& s = sequences_[i];
        if (s.cancelled || !*s.alive || s.sequence.Done()) continue;
        auto h = s.sequence.handle();
        auto& p = h.promise();
        if (!p.waiting || p.waitFrame >= frame_ || time_ + kTimeSlack < p.wakeAt) continue;
        p.waiting = false;
        ++activity_;
        Component* owner = s.owner;
        h.resume();  // may start or cancel sequences; `s` may move, `h` stays valid
        if (p.error) StopFailed(*owner, "a sequence", std::exchange(p.error, nullptr));
    }
}

void Engine::FreeRemoved() {
    Reshaped();
    // Only the lists that lost an object are searched, not the whole tree. A list whose object
    // is gone too (or lies under one that is) goes with it; the others are all still allocated
    // here, and freeing removed objects frees none of them.
    std::vector<Object*> from;
    from.swap(removedFrom_);
    std::sort(from.begin(), from.end());
    from.erase(std::unique(from.begin(), from.end()), from.end());
    std::erase_if(from, [](const Object* p) {
        for (; p; p = p->parent_)
            if (p->removed()) return true;
        return false;
    });
    for (Object* p : from)
        std::erase_if(p ? p->children_ : roots_, [](auto& o) { return o->removed(); });
}

void Engine::RunRemovals() {
    for (auto& d : delayed_) {
        if (*d.alive && time_ + kTimeSlack >= d.due) {
            d.object->MarkRemoved();
            removedFrom_.push_back(d.object->parent_);
            anyRemoved_ = true;
            ++activity_;
        }
    }
    std::erase_if(delayed_, [](const Delayed& d) { return !*d.alive; });
    // Finished and cancelled sequences, and those of removed components, end here, before
    // their components are freed.
    std::erase_if(sequences_, [](const SequenceEntry& s) {
        return s.cancelled || !*s.alive || s.sequence.Done();
    });
    if (!anyRemoved_) return;
    anyRemoved_ = false;
    std::erase_if(screenLoaded_, [](auto& h) { return !*h.alive; });
    std::erase_if(backHandlers_, [](auto& h) { return !*h.alive; });
    std::erase_if(keyHandlers_, [](auto& h) { return !*h.alive; });
    std::erase_if(toAwake_, [](auto& p) { return !*p.first; });
    std::erase_if(toStart_, [](auto& p) { return !*p.first; });
    if (pressedTarget_.raw() && !pressedTarget_) pressedTarget_ = nullptr;
    FreeRemoved();
}

void Engine::RunScreenLoad() {
    if (pendingScreen_.empty()) return;
    std::string name = std::move(pendingScreen_);
    pendingScreen_.clear();
    auto it = ScreenRegistry().find(name);
    if (it == ScreenRegistry().end()) {
        Log::Error("no screen named '" + name + "'");
        return;
    }
    for (auto& r : roots_)
        if (!r->persistent_) r->MarkRemoved();
    removedFrom_.push_back(nullptr);
    anyRemoved_ = true;
    ++activity_;
    const bool wasInFrame = inFrame_;
    inFrame_ = true;
    RunRemovals();
    activeScreen_ = name;
    screenLoadedAt_ = time_;
    auto builder = it->second;  // the builder may register screens
    Build([&] { builder(*this); });
    auto handlers = screenLoaded_;
    for (auto& h : handlers)
        if (*h.alive) h.fn(name);
    inFrame_ = wasInFrame;
}

}  // namespace vx
