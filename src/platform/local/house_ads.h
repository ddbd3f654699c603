#pragma once
// The local stand-in for the ads service: the game's own adverts, drawn as objects. A bottom
// banner strip, and full-screen interstitial and rewarded overlays with a close button that
// take the taps meant for what lies beneath. Each overlay becomes ready `ads_load_seconds`
// (a setting, 2 by default) of game time after start-up and again after it was shown.
//
// Their texts are the game's (Services::AdTextFor): each label is filled when its advert is
// shown and follows a change of language while it stays on screen.
#include "engine/engine.h"
#include "engine/services.h"

namespace vx {

class HouseAds : public AdsService {
  public:
    enum class Kind { Banner, Interstitial, Rewarded };

    bool IsInitialized() const override;
    void Initialize() override;
    void GrantConsent() override { consent_ = true; }
    bool HasConsent() const override { return consent_; }
    void ShowBanner(AdPosition position) override;
    void HideBanner() override;
    bool IsInterstitialReady() const override { return IsReady(Kind::Interstitial); }
    void ShowInterstitial() override { ShowOverlay(Kind::Interstitial); }
    bool IsRewardedReady() const override { return IsReady(Kind::Rewarded); }
    void ShowRewarded() override { ShowOverlay(Kind::Rewarded); }

    // The advert's object while it is on screen, else none.
    Object* Shown(Kind kind) const;
    // Closes a shown interstitial or rewarded advert, as its close button does.
    void Close(Kind kind);
    // Game time from start-up, or from a showing, to the next advert being ready.
    static float LoadSeconds();

  private:
    struct Slot {
        Ref<Object> object;
        double readyAt = 0;
    };
    bool IsReady(Kind kind) const;
    void ShowOverlay(Kind kind);
    Slot& slot(Kind k) { return slots_[int(k)]; }
    const Slot& slot(Kind k) const { return slots_[int(k)]; }

    Engine* engine_ = nullptr;  // the engine the adverts were started in
    bool consent_ = false;
    Slot slots_[3];
};

}  // namespace vx
