#pragma once
// User-interface elements: data on objects that the backend draws. Each element fills its
// object's rectangle (Object::size, centred on the object's position).
//
// Taps reach buttons and rich-label links: a press goes to the topmost shown one under the
// pointer (drawn last), and the release, if still over it, clicks the button or follows the
// link. This file hands those two steps to the engine's input step (Engine::TapTargets).
//
// The keyboard reaches what a tap can reach: the focusable objects are the shown, enabled
// buttons with a click action and the rich labels with a link, drawn above the topmost
// shade. A shade is a shown, enabled button without an action that covers everything the
// window shows: the backdrop of an open window, which keeps taps from what lies beneath, so
// that the topmost open window owns the focus. The keys the screen's own handlers leave
// (Engine::OnKey) do this:
//   Tab, Shift+Tab   the next / previous focusable in drawing order, round the ends
//   arrow keys       the nearest focusable in that direction
//   Enter, Space     press the focused object as a tap would
// With no focus, the first of these keys only puts the focus on the first focusable (an
// arrow, Enter or Space: on the one with a DefaultFocus, when one is shown). A
// focused object that can no longer be focused (hidden, disabled, under a window that
// opened) hands the focus on to the window's DefaultFocus, else to the first focusable, when
// there is one, and so does no focus at all while a window is open.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace vx {

// An image showing a sprite (the name of an art file, without folder or extension). It is
// drawn while enabled; switching it off hides the picture and leaves its object shown.
struct Image : Component {
    std::string sprite;
    Color color = Color::White();
    bool enabled = true;
};

// An image showing part of a texture: uvRect is (x, y, width, height) in texture units, where
// the whole texture is (0, 0, 1, 1); widths above 1 repeat it.
struct RawImage : Component {
    struct Rect {
        float x = 0, y = 0, w = 1, h = 1;
        friend bool operator==(Rect, Rect) = default;
    };
    std::string texture;
    Rect uvRect;
    Color color = Color::White();
    // The drawn picture moves in steps of this many world units (0: of one pixel), so that a
    // slow drift is redrawn only as often as it visibly moves.
    float step = 0;
};

enum class TextAlign { Left, Center, Right };

// A plain text label.
struct Label : Component {
    std::string text;
    float fontSize = 48;
    Color color = Color::White();
    TextAlign align = TextAlign::Center;
};

// One piece of rich text with a single look. A run with `lineBreak` set ends its line.
struct TextRun {
    std::string text;
    Color color;
    bool hasColor = false;
    std::string link;  // address, when the run is inside a link
    bool lineBreak = false;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Splits rich text into runs. Understands <br>, <link="...">...</link> and
// <color=#RRGGBB[AA]> or <color=name>...</color>; other tags stay as text.
std::vector<TextRun> ParseRichText(const std::string& text, Color base);

// A label that understands line breaks, links and colours.
struct RichLabel : Label {
    // The runs of the current text.
    const std::vector<TextRun>& runs();
    // Where the backend drew each link run, in world coordinates (centre and size).
    struct LinkBox {
        Vec2 center, size;
        std::string link;
    };
    std::vector<LinkBox> linkBoxes;
    // The link under a world point, or empty.
    std::string LinkAt(Vec2 world) const;
    // What a tap on a link does; by default it opens the address.
    std::function<void(const std::string&)> onLink;

  private:
    std::string parsedText_;
    Color parsedColor_{};
    std::vector<TextRun> runs_;
    bool parsed_ = false;
};

// A rich-text label that stands among the world's objects (a sign on the board, say) rather
// than on the interface; it is drawn and hit-tested like any rich-text label.
struct WorldRichLabel : RichLabel {};

// A button over its object's rectangle. A click is a press and a release both on the button
// while it is enabled and shown.
struct Button : Component {
    bool interactable = true;
    std::function<void()> onClick;
    bool Contains(Vec2 world) const;
};

// --- keyboard focus

// The objects the keyboard can reach now, in drawing order.
std::vector<Object*> FocusOrder(Engine& engine);
// A window of the game is open: a shade, the backdrop of a window, is shown.
bool WindowOpen(Engine& engine);
// No shade is drawn above the object (itself and its own components aside), and it is shown:
// no open window covers it.
bool Reachable(const Object& object);
// The focused object; a lost focus reads as the object it is handed to at the next key. None
// when the screen itself has the keys (no focus set, no window open).
Object* CurrentFocus(Engine& engine);
// Presses a focusable object as a tap would: a button's action, or a label's first link.
// False when the object cannot be focused now.
bool PressFocusable(Object& object);
// The focus ring: where the focused object is, in world units, while the keyboard is in use
// (Engine::keyboardActive); none otherwise.
struct FocusRect {
    Vec2 center, size;
    friend bool operator==(FocusRect, FocusRect) = default;
};
std::optional<FocusRect> FocusRing(Engine& engine);

// Takes the focus each time its object is shown, as soon as no window covers it: the button
// Enter should press when a window opens. Every window of the game puts it on the answer that
// keeps the player in the game (no, close, replay, accept), so that an Enter meant for what
// lay beneath never opens a page or leaves the match.
struct DefaultFocus : Component {
    void Update() override;
    Motion NextUpdate() const override;

  private:
    long long seenFrame_ = -2;
    bool pending_ = false;
};

// Escape (the back press) presses `button` while the keyboard could reach it: the way out of a
// window or a choice. Under a window, or while the button is disabled, Escape leaves it be.
struct BackButton : Component {
    Ref<Object> button;
    void Awake() override;
};

// Marks an object that is hidden now and shown later at once, such as a menu's next choice:
// while it is hidden, the window keeps the pictures and texts it would draw ready at the sizes
// it would draw them, so that its first shown frames draw nothing new.
struct KeepReady : Component {
    Motion NextUpdate() const override { return Motion::Still; }
};

// Keeps an object filling what the window shows, whatever its shape: `Width` stretches it to
// the visible width (bars, shelves, banners; never narrower than built), `Cover` scales it
// with its proportions until it covers the whole visible area (backgrounds). The play area
// itself keeps the reference canvas's layout, centred at the largest size that fits.
struct FillScreen : Component {
    enum class Mode { Width, Cover };
    Mode mode = Mode::Width;

    void Update() override;
    Motion NextUpdate() const override;

  private:
    Vec2 Wanted(Vec2 built) const;
    Vec2 built_{};
    bool haveBuilt_ = false;
};

// Opacity of an object and everything under it.
struct CanvasGroup : Component {
    float alpha = 1.0f;
};

// Combined opacity of an object from its own and its parents' groups.
float GroupAlpha(const Object& o);

// Named triggers that start named animations. An animation is a sequence run by the animator.
struct Animator : Component {
    using Animation = std::function<Sequence(Animator&)>;
    std::map<std::string, Animation> animations;
    std::vector<std::string> fired;  // every trigger set so far, in order

    void SetTrigger(const std::string& name);
};

}  // namespace vx
