#pragma once
// What the splash screen's animation calls, at moments the animation chooses:
//
//   PlaySound()   the splash sound, on the object's own audio player. Never while the sound
//                 switch is off. While the player has never used the switch (no "audio_on"
//                 stored) the older keys decide: always on a fresh installation ("Launched"
//                 0), afterwards only when "SoundAndMusic" is 1.
//   GoToScene()   loads the screen named sceneToGo.
#include <string>

#include "engine/audio.h"
#include "engine/engine.h"

namespace vorlix {

class SplashAnimFunctions : public vx::Component {
  public:
    vx::Clip sound;
    std::string sceneToGo = "Game";

    void PlaySound();
    void GoToScene();

    // The audio player the splash sound plays on (none before the component is created).
    vx::AudioSource* ObtAudioSource() const { return AS; }

    void Awake() override;

  private:
    vx::AudioSource* AS = nullptr;
};

}  // namespace vorlix
