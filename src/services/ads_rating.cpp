// The game manager's advert and rating-prompt operations.
#include "app/game_manager.h"
#include "app/pref_keys.h"
#include "core/prefs.h"
#include "core/settings.h"
#include "core/trace.h"
#include "engine/device.h"
#include "engine/services.h"
#include "services/store_page.h"

namespace vorlix {

void GameManager::MostrarBanner(bool mostrar) {
    vx::AdsService& ads = vx::Services::Ads();
    if (mostrar)
        ads.ShowBanner(vx::AdPosition::Bottom);
    else
        ads.HideBanner();
}

void GameManager::MostrarIntersticial() {
    vx::AdsService& ads = vx::Services::Ads();
    if (!ads.IsInterstitialReady()) return;
    // Running time as the frame began; the interval counts from the last showing.
    const float ahora = float(engine().time());
    if (ahora > tUltimoIntersticial + frecuenciaIntersticial) {
        ads.ShowInterstitial();
        tUltimoIntersticial = ahora;
    }
}

void GameManager::MostrarRewarded() {
    vx::AdsService& ads = vx::Services::Ads();
    if (ads.IsRewardedReady()) ads.ShowRewarded();
}

void GameManager::MostrarRate() {
    if (!vRate) return;
    if (vx::Trace::On() && !vRate->activeSelf()) vx::Trace::Emit(vx::ev::Show{"vRate"});
    vRate->SetActive(true);
    // Above whatever the current screen shows (the end window comes up at the same time).
    object().SetAsLastSibling();
}

void GameManager::RateSi() {
    if (vRate) vRate->SetActive(false);
    vx::Prefs::SetInt(PrefKeys::RateMostrado, 1);
    vx::Prefs::Save();
    vx::Device::OpenURL(DireccionTienda());
}

void GameManager::RateNo() {
    if (vRate) vRate->SetActive(false);
    vx::Prefs::SetInt(PrefKeys::RateMostrado, 1);
    vx::Prefs::Save();
}

}  // namespace vorlix
