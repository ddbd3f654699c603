#include "platform/headless/headless.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/ui.h"

namespace vx {

namespace {

// A running hash of what is shown, a word at a time. The words go round four lanes, each a
// hash of its own, so that a digest is not one long chain of multiplications.
class Digest {
  public:
    template <class T>
    void Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        uint64_t words[(sizeof(T) + 7) / 8] = {};
        std::memcpy(words, &value, sizeof(T));
        for (uint64_t w : words) Word(w);
    }
    void Add(std::string_view text) { Word(std::hash<std::string_view>{}(text)); }
    uint64_t value() const {
        uint64_t h = kSeed;
        for (uint64_t lane : lanes_) h = Mix(h, lane);
        return Mix(h, count_);
    }

  private:
    static constexpr uint64_t kSeed = 14695981039346656037ull;
    static uint64_t Mix(uint64_t h, uint64_t w) {
        h = (h ^ w) * 0x9e3779b97f4a7c15ull;
        return h ^ (h >> 29);
    }
    void Word(uint64_t w) {
        uint64_t& lane = lanes_[count_++ & 3];
        lane = Mix(lane, w);
    }
    uint64_t lanes_[4] = {kSeed, kSeed + 1, kSeed + 2, kSeed + 3};
    uint64_t count_ = 0;
};

void AddColor(Digest& d, Color c) {
    d.Add(c);
}

// What a digest reads, in tree order: a shown object's own placement, the drawn data of its
// images, labels, groups and buttons, and the count of its children (its world placement
// follows from those of the objects above it, which are in the digest too). Which objects and
// components are read depends on the tree alone, so the list is kept while the tree is the
// same and only the values are read again.
enum class Part : uint8_t { Object, Image, RawImage, Label, Group, Button, Count };
struct Read {
    Part part;
    const void* what;  // the object or the component
    uint64_t count = 0;
};

void Collect(std::vector<Read>& out, const Object& o) {
    if (!o.activeSelf() || o.removed()) return;
    out.push_back({Part::Object, &o});
    for (const auto& c : o.components()) {
        // Exact types first: most components draw nothing, and a cast per component would
        // cost more than the rest of the collection. (One program: a type's info has one
        // address.)
        const Component& component = *c;
        const std::type_info* type = &typeid(component);
        if (type != &typeid(Image) && type != &typeid(RawImage) && type != &typeid(Label) &&
            type != &typeid(RichLabel) && type != &typeid(WorldRichLabel) &&
            type != &typeid(CanvasGroup) && type != &typeid(Button))
            continue;
        if (const auto* image = dynamic_cast<const Image*>(c.get()))
            out.push_back({Part::Image, image});
        else if (const auto* raw = dynamic_cast<const RawImage*>(c.get()))
            out.push_back({Part::RawImage, raw});
        else if (const auto* label = dynamic_cast<const Label*>(c.get()))
            out.push_back({Part::Label, label});
        else if (const auto* group = dynamic_cast<const CanvasGroup*>(c.get()))
            out.push_back({Part::Group, group});
        else if (const auto* button = dynamic_cast<const Button*>(c.get()))
            out.push_back({Part::Button, button});
    }
    out.push_back({Part::Count, nullptr, o.children().size()});
    for (const auto& child : o.children()) Collect(out, *child);
}

void AddRead(Digest& d, const Read& r) {
    switch (r.part) {
        case Part::Object: {
            const auto& o = *static_cast<const Object*>(r.what);
            d.Add(&o);
            d.Add(o.localPosition);
            d.Add(o.localRotation);
            d.Add(o.size);
            d.Add(o.scale);
            d.Add(o.anchor);
            break;
        }
        case Part::Image: {
            const auto& image = *static_cast<const Image*>(r.what);
            d.Add(std::string_view(image.sprite));
            AddColor(d, image.color);
            d.Add(image.enabled);
            break;
        }
        case Part::RawImage: {
            const auto& raw = *static_cast<const RawImage*>(r.what);
            d.Add(std::string_view(raw.texture));
            d.Add(raw.uvRect);
            AddColor(d, raw.color);
            break;
        }
        case Part::Label: {
            const auto& label = *static_cast<const Label*>(r.what);
            d.Add(std::string_view(label.text));
            d.Add(label.fontSize);
            AddColor(d, label.color);
            d.Add(label.align);
            break;
        }
        case Part::Group:
            d.Add(static_cast<const CanvasGroup*>(r.what)->alpha);
            break;
        case Part::Button:
            d.Add(static_cast<const Button*>(r.what)->interactable);
            break;
        case Part::Count:
            d.Add(size_t(r.count));
            break;
    }
}

}  // namespace

// Kept by a backend between frames: the list of what is read, for one engine's tree.
struct ShownDigester::Reads {
    std::vector<Read> list;
};

ShownDigester::ShownDigester() : reads_(std::make_unique<Reads>()) {}
ShownDigester::~ShownDigester() = default;

uint64_t ShownDigester::operator()(const Engine& engine) {
    if (engine_ != &engine || shape_ != engine.shapeVersion()) {
        reads_->list.clear();
        for (const auto& root : engine.roots()) Collect(reads_->list, *root);
        engine_ = &engine;
        shape_ = engine.shapeVersion();
    }
    Digest d;
    const Camera& cam = engine.camera();
    d.Add(cam.referenceSize);
    d.Add(cam.screenSize);
    d.Add(cam.position);
    d.Add(engine.focus().get());
    d.Add(engine.keyboardActive());
    for (const Read& r : reads_->list) AddRead(d, r);
    return d.value();
}

uint64_t ShownDigest(const Engine& engine) {
    return ShownDigester{}(engine);
}

WorkOnEngine::WorkOnEngine(Engine& engine) : previous_(Poster()) {
    SetWorkPoster([&engine](std::function<void()> task) { engine.Post(std::move(task)); });
}

WorkOnEngine::~WorkOnEngine() {
    SetWorkPoster(std::move(previous_));
}

long long Headless::Advance(long long maxSkip) {
    long long skipped = 0;
    // Only a frame with nothing busy and something due later can be followed by idle ones;
    // the cheap questions first.
    const double due = engine_.NextDueTime();
    if (timeJump_ && !std::isinf(due) && due > engine_.time() + 2.0 * double(frameTime_)) {
        const Motion motion = engine_.UpdatesMotion();
        if (motion == Motion::Still || motion == Motion::Alone) {
            // SkipIdleFrames itself asks whether anything is busy.
            if (checkStill_ && motion == Motion::Still && !engine_.Busy()) CheckStillFrame();
            skipped = engine_.SkipIdleFrames(frameTime_, maxSkip);
            if (skipped > 0) ++stillJumps_;
        } else if (motion == Motion::Unknown) {
            skipped = SkipAfterUnchangedFrame(maxSkip);
        }
    }
    Step();
    return skipped;
}

long long Headless::SkipAfterUnchangedFrame(long long maxSkip) {
    // A component that does not say what its Update does: the digest, a walk of the shown
    // tree, is compared with the one taken before the last frame, which must have been quiet
    // and changed nothing shown. While things keep changing (a piece falling, a puff of dust)
    // digests are taken less and less often, which only leaves a few idle frames stepped.
    if (!engine_.lastFrameQuiet() || engine_.frame() < nextDigest_ || engine_.Busy()) return 0;
    long long skipped = 0;
    const uint64_t digest = digester_(engine_);
    const bool same = digestFrame_ == engine_.frame() - 1 && digest == lastDigest_;
    if (same) skipped = engine_.SkipIdleFrames(frameTime_, maxSkip);
    // A change: the next digest pair is taken a little later.
    if (!same && digestFrame_ == engine_.frame() - 1) {
        pause_ = std::min(2 * pause_ + 1, kMaxPause);
        nextDigest_ = engine_.frame() + pause_;
    } else if (same) {
        pause_ = 0;
    }
    lastDigest_ = digest;
    digestFrame_ = engine_.frame();
    return skipped;
}

void Headless::CheckStillFrame() {
    // The frame the components call still is run instead of skipped, between two digests.
    const uint64_t before = digester_(engine_);
    Step();
    if (!engine_.lastFrameQuiet() || digester_(engine_) != before) ++stillFramesThatChanged_;
}

int RecordedAudio::Play(const Clip& clip, float volume, bool loop) {
    const int voice = SilentAudio::Play(clip, volume, loop);
    const double now = Engine::Current() ? Engine::Current()->time() : 0.0;
    played_.push_back({clip ? clip->name : std::string(), volume, loop, now, voice});
    Trim();
    return voice;
}

void RecordedAudio::SetLimit(std::size_t limit) {
    limit_ = limit;
    Trim();
}

void RecordedAudio::Trim() {
    while (played_.size() > limit_) {
        played_.pop_front();
        ++dropped_;
    }
}

Headless::Headless(float frameTime) : frameTime_(frameTime) {
    engine_.SetAudio(&audio_);
}

void Headless::StepFrames(int n) {
    for (int i = 0; i < n; ++i) Step();
}

void Headless::StepSeconds(double seconds) {
    const double end = engine_.time() + seconds - 1e-6;
    while (engine_.time() < end) Step();
}

void Headless::Tap(Vec2 screen) {
    Press(screen);
    Release(screen);
}

void Headless::Type(std::string_view text) {
    for (char c : text) {
        Key key{};
        if (c == '\b')
            Press(Key::Backspace);
        else if (c == '\n')
            Press(Key::Enter);
        else if (KeyOf(c, key))
            Press(key);
    }
}

}  // namespace vx
