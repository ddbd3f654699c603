#pragma once
// An ads service for the match tests that writes down every request it gets, in order, and
// always has an interstitial ready.
#include <functional>
#include <string>
#include <vector>

#include "engine/services.h"

namespace vorlix::prueba {

struct AnunciosAnotados : vx::AdsService {
    // "banner" (at the bottom), "hide banner", "interstitial".
    std::vector<std::string> llamadas;
    // Told of each request as it comes, when set.
    std::function<void(const std::string&)> alPedir;

    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void GrantConsent() override {}
    bool HasConsent() const override { return true; }
    void ShowBanner(vx::AdPosition p) override {
        Anotar(p == vx::AdPosition::Bottom ? "banner" : "banner not at the bottom");
    }
    void HideBanner() override { Anotar("hide banner"); }
    bool IsInterstitialReady() const override { return true; }
    void ShowInterstitial() override { Anotar("interstitial"); }
    bool IsRewardedReady() const override { return false; }
    void ShowRewarded() override { Anotar("rewarded"); }

  private:
    void Anotar(const std::string& que) {
        llamadas.push_back(que);
        if (alPedir) alPedir(que);
    }
};

}  // namespace vorlix::prueba
