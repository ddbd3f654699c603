#include "platform/headless/headless.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>
#include <typeinfo>

#include "engine/ui.h"

namespace vx {

namespace {

// A running hash of what is shown, a word at a time.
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
    uint64_t value() const { return h_; }

  private:
    void Word(uint64_t w) {
        h_ = (h_ ^ w) * 0x9e3779b97f4a7c15ull;
        h_ ^= h_ >> 29;
    }
    uint64_t h_ = 14695981039346656037ull;
};

void AddColor(Digest& d, Color c) {
    d.Add(c.r);
    d.Add(c.g);
    d.Add(c.b);
    d.Add(c.a);
}

// A shown object's own placement and drawn data; its world placement follows from those of
// the objects above it, which are in the digest too.
void AddShown(Digest& d, const Object& o) {
    if (!o.activeSelf() || o.removed()) return;
    d.Add(&o);
    d.Add(o.localPosition);
    d.Add(o.localRotation);
    d.Add(o.size);
    d.Add(o.scale);
    d.Add(o.anchor);
    for (const auto& c : o.components()) {
        // Exact types first: most components draw nothing, and a cast per component would
        // cost more than the rest of the digest.
        // (One program: a type's info has one address.)
        const Component& componente = *c;
        const std::type_info* tipo = &typeid(componente);
        if (tipo != &typeid(Image) && tipo != &typeid(RawImage) && tipo != &typeid(Label) &&
            tipo != &typeid(RichLabel) && tipo != &typeid(WorldRichLabel) &&
            tipo != &typeid(CanvasGroup) && tipo != &typeid(Button))
            continue;
        if (const auto* image = dynamic_cast<const Image*>(c.get())) {
            d.Add(std::string_view(image->sprite));
            AddColor(d, image->color);
            d.Add(image->enabled);
        } else if (const auto* raw = dynamic_cast<const RawImage*>(c.get())) {
            d.Add(std::string_view(raw->texture));
            d.Add(raw->uvRect);
            AddColor(d, raw->color);
        } else if (const auto* label = dynamic_cast<const Label*>(c.get())) {
            d.Add(std::string_view(label->text));
            d.Add(label->fontSize);
            AddColor(d, label->color);
            d.Add(label->align);
        } else if (const auto* group = dynamic_cast<const CanvasGroup*>(c.get())) {
            d.Add(group->alpha);
        } else if (const auto* button = dynamic_cast<const Button*>(c.get())) {
            d.Add(button->interactable);
        }
    }
    d.Add(o.children().size());
    for (const auto& child : o.children()) AddShown(d, *child);
}

}  // namespace

uint64_t ShownDigest(const Engine& engine) {
    Digest d;
    const Camera& cam = engine.camera();
    d.Add(cam.referenceSize);
    d.Add(cam.screenSize);
    d.Add(cam.position);
    d.Add(engine.focus().get());
    d.Add(engine.keyboardActive());
    for (const auto& root : engine.roots()) AddShown(d, *root);
    return d.value();
}

WorkOnEngine::WorkOnEngine(Engine& engine) : previous_(Poster()) {
    SetWorkPoster([&engine](std::function<void()> task) { engine.Post(std::move(task)); });
}

WorkOnEngine::~WorkOnEngine() {
    SetWorkPoster(std::move(previous_));
}

long long Headless::Advance(long long maxSkip) {
    long long skipped = 0;
    // Only a quiet frame with nothing busy and something due later can be followed by idle
    // ones; the cheap questions first. The digest, a walk of the shown tree, is compared with
    // the one taken before the last frame: that frame changed nothing shown. While things
    // keep changing (a piece falling, a puff of dust) digests are taken less and less often,
    // which only leaves a few idle frames stepped.
    const double due = engine_.NextDueTime();
    if (timeJump_ && engine_.lastFrameQuiet() && !std::isinf(due) &&
        due > engine_.time() + 2.0 * double(frameTime_) && engine_.frame() >= nextDigest_ &&
        !engine_.Busy()) {
        const uint64_t digest = ShownDigest(engine_);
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
    }
    Step();
    return skipped;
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

}  // namespace vx
