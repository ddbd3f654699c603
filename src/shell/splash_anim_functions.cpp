#include "shell/splash_anim_functions.h"

#include "app/audio_manager.h"
#include "app/pref_keys.h"
#include "core/prefs.h"
#include "core/trace.h"

namespace vorlix {

void SplashAnimFunctions::Awake() {
    AS = object().Get<vx::AudioSource>();
    if (!AS) AS = &object().Add<vx::AudioSource>();
    // An audio source never starts by itself; it only needs its clip.
    AS->clip = sound;
}

void SplashAnimFunctions::PlaySound() {
    // The splash has a player of its own, so the switch does not reach it through the audio
    // manager's volumes: a player who switched the sound off must not hear the jingle either.
    const AudioManager* audio = AudioManager::Instance.get();
    if (audio && !audio->GetVolume()) return;
    if (vx::Prefs::HasKey(PrefKeys::AudioOn) || vx::Prefs::GetInt(PrefKeys::Launched, 0) == 0 ||
        vx::Prefs::GetInt(PrefKeys::SoundAndMusic, 0) == 1) {
        AS->Play();
        AudioManager::ReportSound(sound, "sound");
    }
}

void SplashAnimFunctions::GoToScene() {
    engine().LoadScreen(sceneToGo);
}

}  // namespace vorlix
