#pragma once
// The engine layer's object model.
//
// Life of a component, in the order the engine calls it:
//   Awake    once, when its object tree has been built (end of a screen build or a template
//            copy; at once for a component added outside any build);
//   Start    once, before its first Update, in the first frame its object is shown;
//   Update   every frame while its object is shown (it and all its parents active);
//   removed  marked at once by Remove (hidden, no more calls, references read as none) and
//            freed at the end of that frame, together with its timed sequences.
//
// A frame (Engine::Step): clock advances, work posted to the main thread (Engine::Post), input
// snapshot (and the taps and keys it delivers to buttons and links), Start calls, Update calls,
// timed sequences whose wait has elapsed, removals due this frame, a requested screen load, then
// drawing.
//
// The frame is where the game's own failures stop: what an Awake, Start or Update or a timed
// sequence throws becomes one error line in the log and a stopped component (no more calls,
// its sequences end); the rest of the game goes on.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/math.h"
#include "engine/sequence.h"

namespace vx {

class Engine;
class Object;
class Component;
class AudioBackend;

// A reference that reads as none once its target has been removed.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p);  // defined below, needs the object's life token
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : alive_(o.token()), p_(o.raw()) {}

    T* get() const { return (p_ && *alive_) ? p_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

    const std::shared_ptr<const bool>& token() const { return alive_; }
    T* raw() const { return p_; }

  private:
    std::shared_ptr<const bool> alive_;
    T* p_ = nullptr;
};

// A template: a factory that builds an object tree under `parent` (none: a root) and returns
// its root. Copying a template calls it inside a build, so Awake comes after the whole copy.
using Template = std::function<Object&(Engine&, Object* parent)>;

// Where a root object's position is measured from: the centre of the visible canvas, or one
// of its edges or corners, so that layouts fit portrait and landscape windows alike.
enum class Anchor { Center, Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight };

// What a component's next Update would do if nothing else happened before it (no input, no
// timed sequence, no change of the tree): nothing at all, something (drawn or not), or the
// component does not say. `Alone`: it changes its own object's drawing (and may hide that
// object) from nothing but its own state and the clock, and nothing else reads what it
// changes: a puff, a spin. Frames skipped around it are made up by calling its Update once for
// each of them, with the clock each would have had.
enum class Motion { Unknown, Still, Moving, Alone };

class Component {
  public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual void Awake() {}
    virtual void Start() {}
    // A component that keeps this one is left out of the frame's Update calls after its first.
    virtual void Update() { noUpdate_ = true; }
    // True while its Update changes something from frame to frame that the drawing does not
    // show (a fade of sound, a count of frames): the window's loop then keeps running at the
    // display rate instead of sleeping. Movement that is drawn keeps the loop awake by itself,
    // but not across a still moment: a component whose clock brings the next change after
    // frames that changed nothing (with no timed sequence due then) says it is moving too.
    virtual bool Moving() const { return false; }
    // What the next Update would do (see Motion). Asked only of shown components with an
    // Update of their own, and only by a headless run deciding whether frames can be skipped:
    // a component that answers Still must change nothing, drawn or not, in that Update. One
    // that does not answer leaves the question to a look at what is drawn.
    virtual Motion NextUpdate() const { return Motion::Unknown; }

    Object& object() const { return *object_; }
    Engine& engine() const;
    bool removed() const;
    bool started() const { return started_; }
    // Stopped by the engine after it threw (see the frame above).
    bool stopped() const { return stopped_; }

    // Starts a timed sequence owned by this component: it runs up to its first wait here.
    void StartSequence(Sequence sequence);
    // Ends every sequence of this component (those running now end at their next wait).
    void StopSequences();

  private:
    friend class Object;
    friend class Engine;
    Object* object_ = nullptr;
    bool awake_ = false;
    bool started_ = false;
    bool stopped_ = false;
    bool noUpdate_ = false;  // its Update is the one above
};

class Object {
  public:
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    Object* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
    Engine& engine() const { return *engine_; }

    // Position relative to the parent (or to the anchor, for a root) and in the world.
    Vec3 localPosition{};
    // Rotation angles in degrees about x, y and z (z turns counter-clockwise on screen).
    Vec3 localRotation{};
    // Size of the object's rectangle in world units (images, labels, buttons).
    Vec2 size{100, 100};
    // Uniform scale of the object's own drawing and its children.
    float scale = 1.0f;
    Anchor anchor = Anchor::Center;

    Vec3 position() const;
    void SetPosition(Vec3 world);
    float WorldScale() const;
    float WorldRotationZ() const;

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    bool removed() const { return !*alive_; }
    bool persistent() const { return persistent_; }

    void SetParent(Object* parent);
    // Moves the object behind its siblings: it is drawn after them, on top, and takes taps first.
    void SetAsLastSibling();

    template <class T, class... Args>
    T& Add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    template <class T>
    T* Get() const {
        for (const auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get())) return p;
        return nullptr;
    }
    template <class T>
    T* GetInChildren() const {
        if (auto* p = Get<T>()) return p;
        for (const auto& ch : children_)
            if (auto* p = ch->GetInChildren<T>()) return p;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // The first descendant with this name, in tree order.
    Object* Find(std::string_view name) const;

    const std::shared_ptr<const bool>& token() const { return aliveConst_; }

  private:
    friend class Engine;
    Object(Engine& engine, std::string name);
    void Attach(std::unique_ptr<Component> c);
    void MarkRemoved();

    Engine* engine_;
    std::string name_;
    Object* parent_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool active_ = true;
    bool persistent_ = false;
    std::shared_ptr<bool> alive_;
    std::shared_ptr<const bool> aliveConst_;
};

template <class T>
Ref<T>::Ref(T* p) : p_(p) {
    if (!p) return;
    if constexpr (std::is_base_of_v<Object, T>)
        alive_ = p->token();
    else
        alive_ = p->object().token();
}

// A key of the keyboard, as the game knows it; the backend maps its own codes to these.
enum class Key {
    Tab,
    Enter,
    Space,
    Escape,
    Left,
    Right,
    Up,
    Down,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Backspace,
    // The letter keys; a letter is one key in either case.
    // clang-format off
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    // clang-format on
};
// The number of a number key (0 to 9), -1 for any other key.
constexpr int DigitOf(Key key) {
    return key >= Key::Digit0 && key <= Key::Digit9 ? int(key) - int(Key::Digit0) : -1;
}
// The key of a letter of either case, or of a digit; none (false) for any other character.
constexpr bool KeyOf(char c, Key& key) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') {
        key = Key(int(Key::A) + (c - 'A'));
        return true;
    }
    if (c >= '0' && c <= '9') {
        key = Key(int(Key::Digit0) + (c - '0'));
        return true;
    }
    return false;
}
// The character a key types: '0' to '9', 'A' to 'Z'; 0 for a key that types none.
constexpr char CharOf(Key key) {
    if (key >= Key::A && key <= Key::Z) return char('A' + (int(key) - int(Key::A)));
    const int digit = DigitOf(key);
    return digit >= 0 ? char('0' + digit) : 0;
}
// Letters and Backspace only type: a screen that takes no text lets them pass unseen.
constexpr bool TypesText(Key key) {
    return key == Key::Backspace || (key >= Key::A && key <= Key::Z);
}
struct KeyPress {
    Key key;
    bool shift = false;
};

// The primary pointer (first finger or the mouse), as seen by this frame.
struct Pointer {
    Vec2 position{};        // screen pixels
    bool held = false;      // down at the end of the input snapshot
    bool pressed = false;   // went down this frame
    bool released = false;  // went up this frame
};

// Maps world positions to screen pixels and back. The backend sets the screen size; the
// reference canvas is fitted inside it without distortion.
struct Camera {
    Vec2 referenceSize{1080, 1920};
    Vec2 screenSize{1080, 1920};
    Vec3 position{};  // world point shown at the screen's centre

    float PixelsPerUnit() const;
    // Half the visible world width and height.
    Vec2 VisibleHalfSize() const;
    Vec2 WorldToScreen(Vec3 world) const;
    Vec3 ScreenToWorld(Vec2 screen) const;
};

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine; the game has one at a time.
    static Engine* Current();

    // --- objects
    Object& Create(std::string name, Object* parent = nullptr);
    // Runs `build` as one construction: Awake calls come after it, in creation order.
    void Build(const std::function<void()>& build);
    Object& Copy(const Template& t, Object* parent);
    Object& CopyAt(const Template& t, Vec3 worldPosition, Object* parent = nullptr);
    // Removes at once (delay 0) or at the first frame `delay` seconds later.
    void Remove(Object* object, float delay = 0);
    void MakePersistent(Object* root);
    const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
    Object* Find(std::string_view name) const;
    template <class T>
    T* FindComponent() const {
        for (const auto& r : roots_)
            if (!r->removed())
                if (auto* p = r->GetInChildren<T>()) return p;
        return nullptr;
    }

    // --- screens
    using ScreenBuilder = std::function<void(Engine&)>;
    static void RegisterScreen(std::string name, ScreenBuilder builder);
    static bool HasScreen(std::string_view name);
    static std::vector<std::string> ScreenNames();
    // Loads after the current frame (or at the next Step when called outside a frame).
    void LoadScreen(std::string name);
    const std::string& activeScreen() const { return activeScreen_; }
    // Game time at which the active screen was loaded.
    double screenLoadedAt() const { return screenLoadedAt_; }
    // Called after each screen load, after the new objects' Awake and before their Start.
    void OnScreenLoaded(Component* owner, std::function<void(const std::string&)> handler);

    // --- the frame
    void Step(float deltaTime);
    float deltaTime() const { return deltaTime_; }
    double time() const { return time_; }
    long long frame() const { return frame_; }

    // Input: the backend queues pointer events; Step takes a snapshot of them.
    void PointerDown(Vec2 screen);
    void PointerMove(Vec2 screen);
    void PointerUp(Vec2 screen);
    const Pointer& pointer() const { return pointer_; }
    // What a tap reaches is the UI elements' business, so that the object model knows no
    // widget: at a press the engine asks `pressedAt` for the object under the pointer and keeps
    // it; at the release it hands that object, if it is still shown, to `released`. The UI
    // code (ui.cpp) registers itself when the program starts.
    struct TapTargets {
        Object* (*pressedAt)(Engine& engine, Vec2 world) = nullptr;
        void (*released)(Object& target, Vec2 world) = nullptr;
    };
    static void SetTapTargets(TapTargets targets);
    // Back (Escape, Android back): handlers run in the input step, newest first, until one
    // returns true.
    void PressBack() { backPressed_ = true; }
    void OnBack(Component* owner, std::function<bool()> handler);

    // Keys: the backend queues presses in the pointer's queue, so that they keep their order
    // among its events. In the input step a press of Escape is the back press; any other key
    // goes to the key handlers, newest first, until one returns true, and then, if none took
    // it, to the UI code's focus (ui.cpp registers it), which moves between buttons and
    // presses the focused one. A letter or Backspace that no handler takes goes no further
    // and leaves the keyboard as it was (TypesText).
    void KeyDown(Key key, bool shift = false);
    void OnKey(Component* owner, std::function<bool(const KeyPress&)> handler);
    static void SetFocusKeys(bool (*handler)(Engine& engine, const KeyPress& key));
    // The keyboard is in use: a key was pressed after the last pointer press.
    bool keyboardActive() const { return keyboardActive_; }
    // The object the keyboard's focus is on, kept for the UI code. A reference to an object
    // that is gone or hidden tells the UI code that the focus was lost; none means the screen
    // itself has the keys.
    const Ref<Object>& focus() const { return focus_; }
    void SetFocus(Object* object) { focus_ = object; }

    Camera& camera() { return camera_; }
    const Camera& camera() const { return camera_; }

    AudioBackend& audio() const { return *audio_; }
    void SetAudio(AudioBackend* backend);

    // Drawing, done by the backend at the end of each frame.
    void SetDrawer(std::function<void(Engine&)> drawer) { drawer_ = std::move(drawer); }

    // --- what the coming frames hold, for a loop that sleeps while nothing moves
    // True when the next frame has work whatever the clock says: a shown component is moving
    // (Component::Moving), a component waits for its Awake or Start, input is queued, or a
    // screen load is pending.
    bool Busy() const;
    // Counts the changes to what the tree holds and shows: objects and components added,
    // removed, shown, hidden, moved to another parent or place among their siblings, and
    // components woken. Equal counts mean the same tree, so what was collected from it
    // (the components to update, a list of what is drawn) still holds.
    unsigned long long shapeVersion() const { return shape_; }
    // What the shown components' next Update calls would do together: Moving when one moves
    // (its NextUpdate or Moving says so), else Unknown when one does not say, else Alone when
    // one moves alone, else Still.
    Motion UpdatesMotion() const;
    // Game time of the earliest wait of a timed sequence or delayed removal still to come;
    // infinity when there is none. A wait begun in the frame just run may already be due.
    double NextDueTime() const;

    // --- work handed to the main thread, and frames in which nothing happens
    // Runs `task` in the next frame, right after the clock advances: how a service's answer
    // reaches the game at a fixed point of game time instead of from another thread.
    void Post(std::function<void()> task);
    // The last frame ran Update calls and nothing else: no posted task, input, Start call,
    // timed sequence, new object, removal or screen load.
    bool lastFrameQuiet() const { return quiet_; }
    // While nothing is Busy, after a quiet frame that changed nothing shown or whenever every
    // Update says it is still or moves alone (UpdatesMotion), the frames up to the next due
    // time would do nothing else: advances the clock over them as frames of `deltaTime` would
    // (the same sums), calling only the Updates of the components that move alone, so that
    // the next Step is the first frame whose time reaches the due time. At most `maxFrames`;
    // returns how many. Whether a quiet frame changed what is shown is the caller's to know (a
    // backend compares what it draws).
    long long SkipIdleFrames(float deltaTime, long long maxFrames);

  private:
    friend class Component;
    friend class Object;
    struct SequenceEntry {
        Component* owner;
        std::shared_ptr<const bool> alive;
        Sequence sequence;
        bool cancelled = false;
    };
    struct Delayed {
        std::shared_ptr<const bool> alive;
        Object* object;
        double due;
    };
    template <class F>
    struct Owned {
        std::shared_ptr<const bool> alive;
        F fn;
    };

    void Adopt(Object* o);  // registers new components of `o` for Awake/Start
    void AwakePending();
    // Runs one call of a component's life at the frame boundary: what it throws stops the
    // component, with one log line naming `what` and the component's object.
    template <class F>
    void Guarded(Component& c, const char* what, F&& call);
    void StopFailed(Component& c, const char* what, std::exception_ptr error);
    void RunStarts();
    void RunUpdates();
    void RunSequences();
    void RunRemovals();
    void RunScreenLoad();
    void RunPosted();
    void HandleInput();
    void FreeRemoved();
    // The shown components in tree order, collected again when the tree changed.
    const std::vector<Component*>& ShownComponents() const;
    // The shown components with an Update of their own, collected again when the tree changed.
    const std::vector<Component*>& UpdateList() const;
    void Reshaped() { ++shape_; }

    std::vector<std::unique_ptr<Object>> roots_;
    std::vector<std::pair<std::shared_ptr<const bool>, Component*>> toAwake_;
    std::vector<std::pair<std::shared_ptr<const bool>, Component*>> toStart_;
    std::vector<SequenceEntry> sequences_;
    // The shown components with an Update of their own, kept like shown_; a component whose
    // Update turns out to be the default one leaves it at the next frame.
    mutable std::vector<Component*> updateList_;
    mutable unsigned long long updateShape_ = ~0ull;
    // Where UpdatesMotion last found a mover in updateList_, and the tree it was found in.
    mutable size_t lastMover_ = 0;
    mutable unsigned long long lastMoverShape_ = ~0ull;
    std::vector<Component*> alone_;  // SkipIdleFrames' list, kept for its storage
    mutable std::vector<Component*> shown_;
    mutable unsigned long long shownShape_ = ~0ull;  // the tree shown_ was collected from
    unsigned long long shape_ = 0;
    // The tree as the last RunStarts began: while it is unchanged, no pending Start can run.
    unsigned long long startsShape_ = ~0ull;
    std::vector<Delayed> delayed_;
    std::vector<Owned<std::function<void(const std::string&)>>> screenLoaded_;
    std::vector<Owned<std::function<bool()>>> backHandlers_;
    std::vector<Owned<std::function<bool(const KeyPress&)>>> keyHandlers_;
    int buildDepth_ = 0;
    bool anyRemoved_ = false;
    // The parents (none: the roots) of the objects removed since the last free.
    std::vector<Object*> removedFrom_;
    std::string pendingScreen_;
    std::string activeScreen_;
    std::function<void(Engine&)> drawer_;

    float deltaTime_ = 0;
    double time_ = 0;
    double screenLoadedAt_ = 0;
    long long frame_ = 0;
    bool inFrame_ = false;
    std::vector<std::function<void()>> posted_;
    long long activity_ = 0;  // counts what makes a frame more than its Update calls
    bool quiet_ = false;
    // What this engine's sequences read.
    SequenceClock clock_;

    struct PointerEvent {
        int kind;  // 0 down, 1 move, 2 up, 3 key
        Vec2 position;
        KeyPress key{Key::Escape};
    };
    void HandleKey(const KeyPress& key);
    std::vector<PointerEvent> pointerEvents_;
    Pointer pointer_;
    bool backPressed_ = false;
    Ref<Object> pressedTarget_;
    bool keyboardActive_ = false;
    Ref<Object> focus_;

    Camera camera_;
    std::unique_ptr<AudioBackend> ownAudio_;
    AudioBackend* audio_;
};

inline void Object::SetActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    engine_->Reshaped();
}

}  // namespace vx
