/*
 * Gives labels, buttons and screen-filling objects their behaviour. Rich text is cut into runs
 * that each carry one colour and one link, and a label parses again only after a change. For taps,
 * the engine gets two functions, registered during static initialisation: PressedAt walks the
 * object tree for the topmost target under a point, and Released checks that target again before
 * it clicks or follows a link. The rest works out inherited transparency, starts triggered
 * animations and resizes objects to cover the camera's view.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/device.h"

namespace vx {
namespace {
// Reads #rrggbb or #rrggbbaa in either letter case, with alpha 1 when it is left out: "#ff8000"
// gives 1, 128/255 (about 0.5), 0 and 1. `out` is written only once every digit has proved valid.
bool ParseHexColor(const std::string& v, Color& out) {
    if (v.size() != 7 && v.size() != 9) return false;
    if (v[0] != '#') return false;
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i * 2 + 1 < v.size(); ++i) {
        int n = 0;
        for (int k = 0; k < 2; ++k) {
            // The cast matters: tolower and isdigit are undefined for the negative values a plain
            // char can hold.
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
    // Names must match in lower case exactly; whatever is not a name is tried as a hex colour.
    for (const auto& [n, c] : kNamed)
        if (v == n) {
            out = c;
            return true;
        }
    return ParseHexColor(v, out);
}
}  // namespace

std::vector<TextRun> ParseRichText(const std::string& text, Color base) {
    std::vector<TextRun> runs;
    std::vector<Color> colors;
    std::vector<std::string> links;
    std::string current;
    // Ends the current run with the colour and link in force, so it must be called before a tag
    // changes either stack. Empty text makes a run only for a line break: "a<br><br>b" gives "a"
    // with a break, an empty run with a break, then "b".
    auto flush = [&](bool lineBreak) {
        if (current.empty() && !lineBreak) return;
        TextRun r;
        r.text = std::move(current);
        // A moved-from string has no specified content, so it is cleared before more text is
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
                    // A closing tag with nothing open is still swallowed, but leaves the stack
                    // alone.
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
        // Unknown tags, colours that do not parse and a < without a > end up here and are shown as
        // plain text, one character at a time.
        current += text[i++];
    }
    flush(false);
    return runs;
}

const std::vector<TextRun>& RichLabel::runs() {
    // The colour is compared too, because runs outside any colour tag carry the label's own.
    if (!parsed_ || parsedText_ != text || !(parsedColor_ == color)) {
        runs_ = ParseRichText(text, color);
        parsedText_ = text;
        parsedColor_ = color;
        parsed_ = true;
    }
    return runs_;
}

std::string RichLabel::LinkAt(Vec2 w) const {
    for (const auto& b : linkBoxes)
        if (std::fabs(w.x - b.center.x) <= b.size.x * 0.5f &&
            std::fabs(w.y - b.center.y) <= b.size.y * 0.5f)
            return b.link;
    return "";
}

bool Button::Contains(Vec2 w) const {
    const Object& o = object();
    const Vec3 c = o.position();
    const float s = o.WorldScale();
    // Position is taken as the centre and rotation is ignored: a width of 200 at scale 0.5 reaches
    // 50 to either side.
    return std::fabs(w.x - c.x) <= o.size.x * s * 0.5f &&
           std::fabs(w.y - c.y) <= o.size.y * s * 0.5f;
}

// ---------------------------------------------------------------- taps

namespace {
// The topmost shown, enabled button or link under a world point (drawn last is on top).
Object* HitTest(Object& o, Vec2 world, Object* best) {
    // An inactive object ends the search of its whole branch. Otherwise children come after their
    // parent and later siblings after earlier ones, each hit replacing `best`, so the last one
    // found wins.
    if (!o.activeInHierarchy()) return best;
    if (auto* b = o.Get<Button>(); b && b->interactable && b->Contains(world)) best = &o;
    if (auto* r = o.Get<RichLabel>(); r && !r->LinkAt(world).empty()) best = &o;
    for (auto& c : o.children()) best = HitTest(*c, world, best);
    return best;
}

Object* PressedAt(Engine& engine, Vec2 world) {
    Object* hit = nullptr;
    for (auto& r : engine.roots()) hit = HitTest(*r, world, hit);
    return hit;
}

// A release on the pressed object clicks its button, or follows its link, when it is still
// under the pointer.
void Released(Object& target, Vec2 world) {
    if (auto* b = target.Get<Button>(); b && b->interactable && b->Contains(world)) {
        if (b->onClick) b->onClick();
    } else if (auto* r = target.Get<RichLabel>()) {
        const std::string link = r->LinkAt(world);
        // Without a handler of its own, the label has the device open the link as a URL.
        if (!link.empty()) r->onLink ? r->onLink(link) : void(Device::OpenURL(link));
    }
}

// The engine reaches buttons and links only through these two functions.
[[maybe_unused]] const bool kTapsRegistered =
    (Engine::SetTapTargets({&PressedAt, &Released}), true);
}  // namespace

float GroupAlpha(const Object& o) {
    float a = 1.0f;
    // Starts at the object itself and multiplies upwards: a group at 0.5 inside another at 0.5
    // gives 0.25.
    for (const Object* p = &o; p; p = p->parent())
        if (const auto* g = p->Get<CanvasGroup>()) a *= g->alpha;
    return a;
}

void Animator::SetTrigger(const std::string& name) {
    // Recorded even when no animation has this name.
    fired.push_back(name);
    auto it = animations.find(name);
    if (it != animations.end() && it->second) StartSequence(it->second(*this));
}

void FillScreen::Update() {
    Object& o = object();
    // The first update keeps the size the object was built with; later ones scale from it, so
    // growth does not add up from frame to frame and the object can shrink back.
    if (!haveBuilt_) {
        built_ = o.size;
        haveBuilt_ = true;
    }
    // The lower bound keeps a scale of zero from dividing by zero below.
    const float escala = std::max(1e-6f, std::abs(o.WorldScale()));
    const Vec2 visible = o.engine().camera().VisibleHalfSize();
    const Vec2 ver{visible.x * 2 / escala, visible.y * 2 / escala};
    if (mode == Mode::Width) {
        o.size = {std::max(built_.x, ver.x), built_.y};
        return;
    }
    // One factor for both sides keeps the proportions, and it is at least 1: 100x50 in a view of
    // 150x100 needs 1.5 and 2, takes 2 and becomes 200x100.
    const float k =
        std::max({1.0f, ver.x / std::max(1.0f, built_.x), ver.y / std::max(1.0f, built_.y)});
    o.size = {built_.x * k, built_.y * k};
}

}  // namespace vx
