/*
 * Turns tagged text into styled runs and carries taps and keys to buttons and links. A tap goes to
 * PressedAt, which picks the object drawn last under the point, and then to Released; a key goes
 * to FocusKeys. The engine is given these functions during static initialisation. Keyboard focus
 * rests on a FocusWalk of the object tree, made anew for each query, in which a shade drops what
 * was drawn before it. The remaining components place the default focus, answer the back action,
 * start animations and fit objects to the view.
 */
#include "engine/ui.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/device.h"

namespace vx {
namespace {
// Takes #rrggbb or #rrggbbaa, and alpha stays 1 when only six digits are given. "#ff8000" becomes
// 1, 128/255 and 0. `out` is written only after every digit has proved valid.
bool ParseHexColor(const std::string& v, Color& out) {
    if (v.size() != 7 && v.size() != 9) return false;
    if (v[0] != '#') return false;
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i * 2 + 1 < v.size(); ++i) {
        int n = 0;
        for (int k = 0; k < 2; ++k) {
            // The cast matters: std::tolower is undefined for a negative char, which a byte of
            // non-ASCII text can be.
            const char h = char(std::tolower(static_cast<unsigned char>(v[1 + i * 2 + size_t(k)])));
            int d = std::isdigit(static_cast<unsigned char>(h)) ? h - '0'
                    : (h >= 'a' && h <= 'f')                    ? h - 'a' + 10
                                                                : -1;
            if (d < 0) return false;
            n = n * 16 + d;
        }
        c[i] = float(n) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// One pair of matching quotes is stripped first. Names must match in lower case, while hex digits
// may be in either case. On failure `out` is left as it was.
bool ParseColorValue(std::string v, Color& out) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    static const std::pair<const char*, Color> kNamed[] = {
        {"white", {1, 1, 1, 1}},         {"black", {0, 0, 0, 1}},
        {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},
        {"blue", {0, 0, 1, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.65f, 0, 1}},    {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}},
    };
    for (const auto& [n, c] : kNamed)
        if (v == n) {
            out = c;
            return true;
        }
    return ParseHexColor(v, out);
}
}  // namespace

// Open colours and links are kept on two stacks, so tags nest and a closing tag brings back the
// outer style. "a<color=red>b</color>c" gives three runs: "a" in the base colour, "b" in red and
// "c" in the base colour again.
std::vector<TextRun> ParseRichText(const std::string& text, Color base) {
    std::vector<TextRun> runs;
    std::vector<Color> colors;
    std::vector<std::string> links;
    std::string current;
    // Closes the run gathered so far in the style now in force. It therefore has to run before a
    // tag changes a stack, or the text ahead of the tag would take the new style. Empty text makes
    // a run only for a line break, so two breaks in a row keep their blank line.
    auto flush = [&](bool lineBreak) {
        if (current.empty() && !lineBreak) return;
        TextRun r;
        r.text = std::move(current);
        // A moved-from string has an unspecified value, so it is emptied before more text is
        // added.
        current.clear();
        r.hasColor = !colors.empty();
        r.color = colors.empty() ? base : colors.back();
        r.link = links.empty() ? "" : links.back();
        r.lineBreak = lineBreak;
        runs.push_back(std::move(r));
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i);
            if (close != std::string::npos) {
                const std::string tag = text.substr(i + 1, close - i - 1);
                bool known = true;
                if (tag == "br" || tag == "br/" || tag == "br /") {
                    flush(true);
                } else if (tag.rfind("link=", 0) == 0) {
                    flush(false);
                    std::string v = tag.substr(5);
                    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') &&
                        v.back() == v.front())
                        v = v.substr(1, v.size() - 2);
                    links.push_back(v);
                } else if (tag == "/link") {
                    flush(false);
                    // A closing tag without an opening one is dropped from the text; popping an
                    // empty vector would be undefined.
                    if (!links.empty()) links.pop_back();
                } else if (tag.rfind("color=", 0) == 0) {
                    Color c;
                    if (ParseColorValue(tag.substr(6), c)) {
                        flush(false);
                        colors.push_back(c);
                    } else {
                        known = false;
                    }
                } else if (tag == "/color") {
                    flush(false);
                    if (!colors.empty()) colors.pop_back();
                } else {
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // An unknown tag or a lone '<' stays in the text. Only one character is taken, so a real
        // tag further on is still found: in "a<b<br>" the "<b" is kept and the "<br>" still breaks
        // the line.
        current += text[i++];
    }
    flush(false);
    return runs;
}

const std::vector<TextRun>& RichLabel::runs() {
    // The label is parsed again only when its text or base colour has changed. parsed_ covers the
    // first call, when an empty text would already equal parsedText_. The returned reference holds
    // its contents until a later call finds a change.
    if (!parsed_ || parsedText_ != text || !(parsedColor_ == color)) {
        runs_ = ParseRichText(text, color);
        parsedText_ = text;
        parsedColor_ = color;
        parsed_ = true;
    }
    return runs_;
}

// Edges count as inside, and the first matching box wins. An empty result means no link, which is
// how HitTest and Released read it.
std::string RichLabel::LinkAt(Vec2 w) const {
    for (const auto& b : linkBoxes)
        if (std::fabs(w.x - b.center.x) <= b.size.x * 0.5f &&
            std::fabs(w.y - b.center.y) <= b.size.y * 0.5f)
            return b.link;
    return "";
}

// The object's position is the centre of the rectangle. A size of 100 by 40 at scale 2 reaches 100
// to each side and 40 up and down, edges included.
bool Button::Contains(Vec2 w) const {
    const Object& o = object();
    const Vec3 c = o.position();
    const float s = o.WorldScale();
    return std::fabs(w.x - c.x) <= o.size.x * s * 0.5f &&
           std::fabs(w.y - c.y) <= o.size.y * s * 0.5f;
}

// ---------------------------------------------------------------- taps

namespace {
// The topmost shown, enabled button or link under a world point (drawn last is on top).
Object* HitTest(Object& o, Vec2 world, Object* best) {
    // Returning here skips the children too, as nothing below an inactive object is shown.
    if (!o.activeInHierarchy()) return best;
    if (auto* b = o.Get<Button>(); b && b->interactable && b->Contains(world)) best = &o;
    if (auto* r = o.Get<RichLabel>(); r && !r->LinkAt(world).empty()) best = &o;
    // Children come after their parent and later siblings after earlier ones, so the last hit to
    // overwrite `best` is the topmost.
    for (auto& c : o.children()) best = HitTest(*c, world, best);
    return best;
}

Object* PressedAt(Engine& engine, Vec2 world) {
    Object* hit = nullptr;
    // The hit is handed from root to root, so one in a later root replaces one in an earlier root.
    for (auto& r : engine.roots()) hit = HitTest(*r, world, hit);
    return hit;
}

// A release on the pressed object clicks its button, or follows its link, when it is still
// under the pointer.
void Released(Object& target, Vec2 world) {
    // An enabled button without onClick still takes the release and does nothing with it. The
    // label branch is reached only when there is no enabled button under the pointer.
    if (auto* b = target.Get<Button>(); b && b->interactable && b->Contains(world)) {
        if (b->onClick) b->onClick();
    } else if (auto* r = target.Get<RichLabel>()) {
        const std::string link = r->LinkAt(world);
        // A label's own onLink handler replaces opening the address.
        if (!link.empty()) r->onLink ? r->onLink(link) : void(Device::OpenURL(link));
    }
}

// Declared ahead because the registration below needs its address before the definition.
bool FocusKeys(Engine& engine, const KeyPress& key);

// The engine reaches buttons and links only through these functions.
[[maybe_unused]] const bool kTapsRegistered =
    (Engine::SetTapTargets({&PressedAt, &Released}), Engine::SetFocusKeys(&FocusKeys), true);
}  // namespace

// ---------------------------------------------------------------- keyboard focus

namespace {
bool HasLink(RichLabel& r) {
    for (const TextRun& run : r.runs())
        if (!run.link.empty()) return true;
    return false;
}

// A button without action over everything the window shows: the backdrop of a window (an
// enabled one: only those take taps).
bool IsShade(const Button& b, const Camera& cam) {
    // Four corners are enough, since Contains tests an upright rectangle. Each lies one unit
    // inside the view: with a half size of 400 by 300 around the origin they are at 399 and 299
    // either way, so a button that falls short by up to one unit still counts.
    if (b.onClick) return false;
    const Vec2 half = cam.VisibleHalfSize();
    for (const float sx : {-1.0f, 1.0f})
        for (const float sy : {-1.0f, 1.0f})
            if (!b.Contains(
                    {cam.position.x + sx * (half.x - 1), cam.position.y + sy * (half.y - 1)}))
                return false;
    return true;
}

// One walk of the shown objects in drawing order: what is focusable above the topmost shade,
// and whether a shade is drawn above `target`.
struct FocusWalk {
    explicit FocusWalk(const Camera& c, const Object* t = nullptr) : cam(c), target(t) {}
    const Camera& cam;
    const Object* target = nullptr;
    std::vector<Object*> order;
    Object* preferred = nullptr;  // the topmost focusable with a DefaultFocus
    bool shaded = false;          // a shade was found
    bool targetSeen = false, targetCovered = false;

    void Add(Object& o) {
        order.push_back(&o);
        // A later DefaultFocus replaces an earlier one, which leaves the topmost.
        if (o.Get<DefaultFocus>()) preferred = &o;
    }
    void Visit(Object& o) {
        // activeSelf is enough here because the walk never goes below an inactive parent.
        if (!o.activeSelf() || o.removed()) return;
        if (auto* b = o.Get<Button>(); b && b->interactable) {
            if (b->onClick) {
                Add(o);
            } else if (IsShade(*b, cam)) {
                // What was gathered so far lies beneath the shade and can't be reached. The
                // preferred object goes as well, or it could name one that is no longer in the
                // list. The shade's children and whatever is drawn later are then gathered afresh.
                order.clear();
                preferred = nullptr;
                shaded = true;
                targetCovered = targetCovered || targetSeen;
            }
        } else if (auto* r = o.Get<RichLabel>(); r && HasLink(*r)) {
            Add(o);
        }
        // Marked only after the shade test above, so a target that is itself a shade doesn't count
        // as covered by itself. Its children come later, so a shade among them does cover it.
        if (&o == target) targetSeen = true;
        for (auto& c : o.children()) Visit(*c);
    }
    void VisitAll(Engine& engine) {
        for (auto& r : engine.roots()) Visit(*r);
    }
};

bool InOrder(const std::vector<Object*>& order, const Object* o) {
    return std::find(order.begin(), order.end(), o) != order.end();
}

// Where the focus is: a lost focus reads as the window's default, or else its first
// focusable. None stays none while the screen could use the keys; an open window takes them.
// The default counts from the window's first frame, before its DefaultFocus has run: a key
// pressed as the window comes up must not reach its first button instead.
Object* Shown(Engine& engine, const FocusWalk& walk) {
    const Ref<Object>& f = engine.focus();
    const std::vector<Object*>& order = walk.order;
    if (f && InOrder(order, f.get())) return f.get();
    // With no focus and no shade the answer is null, and FocusKeys then uses the first key press
    // to place the focus.
    if (!f.raw() && !walk.shaded) return nullptr;
    if (walk.preferred) return walk.preferred;
    return order.empty() ? nullptr : order.front();
}

// The same, handing a lost focus on for good.
Object* Resolve(Engine& engine, const FocusWalk& walk) {
    Object* f = Shown(engine, walk);
    if (f) engine.SetFocus(f);
    return f;
}

Vec2 Centre(const Object& o) {
    const Vec3 p = o.position();
    return {p.x, p.y};
}

// The nearest focusable whose centre lies in direction (dx, dy) from `from`; distance across
// the direction counts three times as much as along it, so that a neighbour in line wins over
// a closer one off to the side.
Object* Nearest(const std::vector<Object*>& order, const Object& from, float dx, float dy) {
    const Vec2 c = Centre(from);
    Object* best = nullptr;
    float bestScore = 0;
    for (Object* o : order) {
        if (o == &from) continue;
        const Vec2 p = Centre(*o);
        // For a unit direction these are the dot product and the size of the cross product. Going
        // right, a centre at (100, 0) scores 100 and one at (40, 30) scores 40 + 90 = 130, so the
        // one in line wins.
        const float along = (p.x - c.x) * dx + (p.y - c.y) * dy;
        const float across = std::fabs((p.x - c.x) * dy - (p.y - c.y) * dx);
        // Centres level with or behind the starting one are no candidates, nor are those less than
        // half a unit ahead.
        if (along <= 0.5f) continue;
        const float score = along + 3 * across;
        // The strict comparison lets the object drawn earlier win a tie.
        if (!best || score < bestScore) {
            best = o;
            bestScore = score;
        }
    }
    return best;
}

// Returns true when the key was used. False leaves it unused, as when nothing is focusable or the
// key has no meaning here.
bool FocusKeys(Engine& engine, const KeyPress& key) {
    FocusWalk walk(engine.camera());
    walk.VisitAll(engine);
    const std::vector<Object*>& order = walk.order;
    Object* current = Resolve(engine, walk);
    if (order.empty()) return false;
    float dx = 0, dy = 0;
    switch (key.key) {
        case Key::Tab: {
            if (!current) {
                engine.SetFocus(key.shift ? order.back() : order.front());
                return true;
            }
            const size_t n = order.size();
            const size_t i = size_t(std::find(order.begin(), order.end(), current) - order.begin());
            // Going back adds n - 1 because the index is unsigned. With three objects, Shift+Tab
            // on index 0 gives (0 + 2) % 3 = 2, the last. The search above always succeeds, as
            // Resolve returns only objects from this list.
            engine.SetFocus(order[(i + (key.shift ? n - 1 : 1)) % n]);
            return true;
        }
        case Key::Enter:
        case Key::Space:
            if (!current) {
                // Without a focus the first press only places it, so nothing is pressed before the
                // user can tell what it would be.
                engine.SetFocus(walk.preferred ? walk.preferred : order.front());
                return true;
            }
            return PressFocusable(*current);
        case Key::Left:
            dx = -1;
            break;
        case Key::Right:
            dx = 1;
            break;
        case Key::Up:
            // Up is positive because y grows upwards in world space.
            dy = 1;
            break;
        case Key::Down:
            dy = -1;
            break;
        default:
            return false;
    }
    if (!current) {
        engine.SetFocus(walk.preferred ? walk.preferred : order.front());
        return true;
    }
    // Without a neighbour that way the focus stays put, and the key still counts as used.
    if (Object* next = Nearest(order, *current, dx, dy)) engine.SetFocus(next);
    return true;
}
}  // namespace

std::vector<Object*> FocusOrder(Engine& engine) {
    FocusWalk walk(engine.camera());
    walk.VisitAll(engine);
    // The move is needed: returning a member of a local object would otherwise copy the vector.
    return std::move(walk.order);
}

bool WindowOpen(Engine& engine) {
    FocusWalk walk(engine.camera());
    walk.VisitAll(engine);
    return walk.shaded;
}

// Asks only whether a shade is drawn after the object; the object need not be focusable itself.
bool Reachable(const Object& object) {
    if (!object.activeInHierarchy()) return false;
    FocusWalk walk(object.engine().camera(), &object);
    walk.VisitAll(object.engine());
    return !walk.targetCovered;
}

// Uses Shown and not Resolve, so asking for the focus never changes it.
Object* CurrentFocus(Engine& engine) {
    FocusWalk walk(engine.camera());
    walk.VisitAll(engine);
    return Shown(engine, walk);
}

bool PressFocusable(Object& o) {
    // The list is built again here, so an object that is hidden, disabled or behind a shade is
    // refused whoever calls.
    if (!InOrder(FocusOrder(o.engine()), &o)) return false;
    if (auto* b = o.Get<Button>(); b && b->onClick) {
        b->onClick();
        return true;
    }
    if (auto* r = o.Get<RichLabel>()) {
        // A label with several links follows the first one.
        for (const TextRun& run : r->runs()) {
            if (run.link.empty()) continue;
            // Copied because `run` points into the label's cached runs, which a handler that
            // changes the text may cause to be rebuilt.
            const std::string link = run.link;
            r->onLink ? r->onLink(link) : void(Device::OpenURL(link));
            return true;
        }
    }
    return false;
}

std::optional<FocusRect> FocusRing(Engine& engine) {
    if (!engine.keyboardActive()) return std::nullopt;
    Object* f = CurrentFocus(engine);
    if (!f) return std::nullopt;
    // A link drawn on screen: around its words; anything else: its rectangle.
    if (auto* r = f->Get<RichLabel>(); r && !f->Get<Button>() && !r->linkBoxes.empty()) {
        // The start values lie far outside, so the first box replaces them. Boxes centred at x 10
        // and 50, each 20 wide, span 0 to 60 and give a ring centred at 30 and 60 wide.
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (const auto& b : r->linkBoxes) {
            x0 = std::min(x0, b.center.x - b.size.x * 0.5f);
            x1 = std::max(x1, b.center.x + b.size.x * 0.5f);
            y0 = std::min(y0, b.center.y - b.size.y * 0.5f);
            y1 = std::max(y1, b.center.y + b.size.y * 0.5f);
        }
        return FocusRect{{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f}, {x1 - x0, y1 - y0}};
    }
    const float s = std::fabs(f->WorldScale());
    return FocusRect{Centre(*f), {f->size.x * s, f->size.y * s}};
}

void DefaultFocus::Update() {
    Engine& e = engine();
    // A gap in the frame numbers means the object was not updated for a while. Last seen in frame
    // 10, it finds no gap in frame 11, but in frame 15 it compares 10 with 14 and asks for the
    // focus again.
    if (seenFrame_ != e.frame() - 1) pending_ = true;  // shown again (or for the first time)
    seenFrame_ = e.frame();
    // The request stays pending while the object can't take the focus, for example behind another
    // window's shade. Once granted it is cleared, so later moves by the user are not undone.
    if (!pending_ || !InOrder(FocusOrder(e), &object())) return;
    e.SetFocus(&object());
    pending_ = false;
}

Motion DefaultFocus::NextUpdate() const {
    // Shown again after a gap, or waiting for a window above it to close, the focus may move;
    // otherwise it only counts frames, skipped ones too, so that a skip is no gap.
    return seenFrame_ == engine().frame() && !pending_ ? Motion::Alone : Motion::Unknown;
}

void BackButton::Awake() {
    // `button` is read when the back action comes, not now. The result is false when it is unset
    // or can't be pressed at that moment.
    engine().OnBack(this, [this] { return button && PressFocusable(*button); });
}

// Alphas multiply up the parent chain: 0.5 on the object and 0.5 on its parent give 0.25.
float GroupAlpha(const Object& o) {
    float a = 1.0f;
    for (const Object* p = &o; p; p = p->parent())
        if (const auto* g = p->Get<CanvasGroup>()) a *= g->alpha;
    return a;
}

void Animator::SetTrigger(const std::string& name) {
    // The trigger is recorded even when no animation has that name.
    fired.push_back(name);
    auto it = animations.find(name);
    if (it != animations.end() && it->second) StartSequence(it->second(*this));
}

void FillScreen::Update() {
    Object& o = object();
    if (!haveBuilt_) {
        // The built size is taken once, before the first change. Each later size is worked out
        // from it, so growth doesn't add up and the object shrinks back with the view.
        built_ = o.size;
        haveBuilt_ = true;
    }
    o.size = Wanted(built_);
}

Motion FillScreen::NextUpdate() const {
    // Before the first Update there is no stored size, so the present one stands in, just as
    // Update would take it.
    const Vec2 wanted = Wanted(haveBuilt_ ? built_ : object().size);
    return wanted.x == object().size.x && wanted.y == object().size.y ? Motion::Still
                                                                      : Motion::Moving;
}

// Never returns less than the built size. For 800 by 600 at scale 1 in a view of 1000 by 600,
// Width mode gives 1000 by 600; otherwise both sides grow by 1.25 to 1000 by 750, which keeps the
// proportions.
Vec2 FillScreen::Wanted(Vec2 built) const {
    const Object& o = object();
    // The lower bound avoids dividing by zero when the object is scaled to nothing.
    const float escala = std::max(1e-6f, std::abs(o.WorldScale()));
    const Vec2 visible = o.engine().camera().VisibleHalfSize();
    // The visible size in the object's own units: at scale 2 it needs only half as many.
    const Vec2 ver{visible.x * 2 / escala, visible.y * 2 / escala};
    if (mode == Mode::Width) return {std::max(built.x, ver.x), built.y};
    const float k =
        std::max({1.0f, ver.x / std::max(1.0f, built.x), ver.y / std::max(1.0f, built.y)});
    return {built.x * k, built.y * k};
}

}  // namespace vx
