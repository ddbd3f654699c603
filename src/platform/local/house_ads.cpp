/*
 * Plays the part of an advert service with objects of the engine's own: a banner strip and two
 * full-screen overlays. Initialize builds them once, hidden and persistent, and keeps each in the
 * slot of its kind; showing and hiding then only switch them on and off. An overlay's slot also
 * holds the game time from which it may be shown, set at first by Initialize and again at each
 * showing. The calls that show, hide or close do nothing until the adverts are built for the
 * current engine.
 */
#include "platform/local/house_ads.h"

#include <algorithm>
#include <string>

#include "core/settings.h"
#include "engine/ui.h"

namespace vx {

namespace {
double Now() {
    return Engine::Current() ? Engine::Current()->time() : 0.0;
}

// Keeps a shown overlay above the objects of a screen loaded while it is up.
struct StayOnTop : Component {
    void Awake() override {
        engine().OnScreenLoaded(this, [this](const std::string&) {
            if (object().activeSelf()) object().SetAsLastSibling();
        });
    }
};

// The label of an advert: it shows the game's text for `text`, asked again every frame it is
// shown, so that a change of language reaches it.
struct AdLabel : Component {
    AdText text = AdText::Banner;
    void Update() override { Refresh(); }
    // Moving only while the label's text differs from the game's, so a time jump does not skip the
    // frame in which Update must change it.
    Motion NextUpdate() const override {
        const auto* label = object().Get<Label>();
        return label && label->text != Services::AdTextFor(text) ? Motion::Moving : Motion::Still;
    }
    void Refresh() {
        auto* label = object().Get<Label>();
        std::string now = Services::AdTextFor(text);
        if (label && label->text != now) label->text = std::move(now);
    }
};

AdText TextOf(HouseAds::Kind kind) {
    switch (kind) {
        case HouseAds::Kind::Banner:
            return AdText::Banner;
        case HouseAds::Kind::Interstitial:
            return AdText::Interstitial;
        case HouseAds::Kind::Rewarded:
            return AdText::Rewarded;
    }
    return AdText::Banner;
}

void MakeLabel(Engine& e, Object& parent, HouseAds::Kind kind, Vec3 pos, Vec2 size,
               float fontSize) {
    Object& o = e.Create("Text", &parent);
    o.localPosition = pos;
    o.size = size;
    o.Add<Label>().fontSize = fontSize;
    o.Add<AdLabel>().text = TextOf(kind);
}

// Fills the advert's label before it is first drawn again.
void RefreshText(Object& advert) {
    if (auto* label = advert.GetInChildren<AdLabel>()) label->Refresh();
}
}  // namespace

// Text that is no number gives 2 seconds and a negative number gives 0.
float HouseAds::LoadSeconds() {
    const std::string v = Settings::Get("ads_load_seconds", "2");
    try {
        return std::max(0.0f, std::stof(v));
    } catch (...) {
        return 2.0f;
    }
}

// The banner answers for all the adverts, since Initialize builds them in one pass.
bool HouseAds::IsInitialized() const {
    return engine_ && engine_ == Engine::Current() && slot(Kind::Banner).object;
}

void HouseAds::Initialize() {
    Engine* e = Engine::Current();
    if (!e) return;
    engine_ = e;
    // Taken once, so both overlays become ready together: at time 5 with a 2 second load, at 7.
    const double ready = e->time() + double(LoadSeconds());
    e->Build([&] {
        // The banner strip along the bottom edge.
        Object& banner = e->Create("AdBanner");
        banner.anchor = Anchor::Bottom;
        banner.size = {1080, 170};
        banner.localPosition = {0, 85, 0};
        banner.Add<Image>().sprite = "ad_banner";
        banner.Add<FillScreen>();
        MakeLabel(*e, banner, Kind::Banner, {0, 0, 0}, {1000, 150}, 44);
        banner.SetActive(false);
        e->MakePersistent(&banner);
        slot(Kind::Banner).object = &banner;

        for (Kind k : {Kind::Interstitial, Kind::Rewarded}) {
            const bool rewarded = k == Kind::Rewarded;
            Object& ov = e->Create(rewarded ? "AdRewarded" : "AdInterstitial");
            ov.Add<Image>().sprite = "ad_overlay";
            ov.Add<Button>();  // takes the taps meant for what lies beneath
            ov.Add<StayOnTop>();
            MakeLabel(*e, ov, k, {0, 200, 0}, {900, 400}, 72);
            Object& close = e->Create("Close", &ov);
            close.size = {140, 140};
            close.Add<Image>().sprite = "button_close";
            // `k` is captured by value because the loop variable is gone by the time of the click.
            close.Add<Button>().onClick = [this, k] { Close(k); };
            close.Add<DefaultFocus>();
            ov.Add<BackButton>().button = &close;  // Escape and Enter close the advert
            ov.SetActive(false);
            e->MakePersistent(&ov);
            slot(k).object = &ov;
            slot(k).readyAt = ready;
        }
    });
}

bool HouseAds::IsReady(Kind kind) const {
    if (!IsInitialized()) return false;
    const Slot& s = slot(kind);
    // The small margin absorbs rounding in a clock summed from frame times. An overlay already up
    // is not ready.
    return s.object && !s.object->activeSelf() && Now() + 1e-6 >= s.readyAt;
}

void HouseAds::ShowBanner(AdPosition position) {
    if (!IsInitialized()) return;
    Object& b = *slot(Kind::Banner).object;
    const float h = b.size.y * 0.5f;
    b.anchor = position == AdPosition::Top ? Anchor::Top : Anchor::Bottom;
    // Half the height inward from the chosen edge: a height of 170 gives 85 at the bottom and -85
    // at the top.
    b.localPosition = {0, position == AdPosition::Top ? -h : h, 0};
    RefreshText(b);
    b.SetActive(true);
    b.SetAsLastSibling();
}

void HouseAds::HideBanner() {
    if (IsInitialized()) slot(Kind::Banner).object->SetActive(false);
}

void HouseAds::ShowOverlay(Kind kind) {
    if (!IsReady(kind)) return;
    Object& ov = *slot(kind).object;
    const Vec2 half = ov.engine().camera().VisibleHalfSize();
    // Measured at each showing, so the overlay fits the camera's present view.
    ov.size = {half.x * 2, half.y * 2};
    if (Object* close = ov.Find("Close")) close->localPosition = {half.x - 110, half.y - 110, 0};
    RefreshText(ov);
    ov.SetActive(true);
    ov.SetAsLastSibling();
    // The next load counts from the showing, not the closing: shown at 10 with a 2 second load, an
    // advert closed at 11 is ready at 12, one closed at 15 at once.
    slot(kind).readyAt = Now() + double(LoadSeconds());
}

void HouseAds::Close(Kind kind) {
    if (Object* o = Shown(kind)) o->SetActive(false);
}

// Null for a hidden advert too, so closing twice is harmless.
Object* HouseAds::Shown(Kind kind) const {
    if (!IsInitialized()) return nullptr;
    Object* o = slot(kind).object.get();
    return o && o->activeSelf() ? o : nullptr;
}

}  // namespace vx
