#include "shell/splash_anim_functions.h"

#include "app/pref_keys.h"
#include "platform/prefs.h"

namespace vorlix {

void SplashAnimFunctions::Awake() {
    AS = object().Get<vx::AudioSource>();
    if (!AS) AS = &object().Add<vx::AudioSource>();
    // An audio source never starts by itself; it only needs its clip.
    AS->clip = sound;
}

void SplashAnimFunctions::PlaySound() {
    if (vx::Prefs::GetInt(PrefKeys::Launched, 0) == 0 ||
        vx::Prefs::GetInt(PrefKeys::SoundAndMusic, 0) == 1)
        AS->Play();
}

void SplashAnimFunctions::GoToScene() {
    engine().LoadScreen(sceneToGo);
}

}  // namespace vorlix
