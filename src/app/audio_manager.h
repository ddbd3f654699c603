#pragma once
// The application-wide audio manager, on the persistent object beside the game manager.
//
// Three kinds of player, each an audio source on a child object of the manager's object:
//   effects  one per PlaySound, removed by the manager when the sound has ended, was stopped
//            or has faded out; a screen-bound effect fades out over fadeTimeInSeconds_ once
//            another screen has loaded;
//   manual   kept until DeleteManualAudioSource;
//   music    one looping player that cross-fades to another clip.
// The three effect lists are parallel: index i of each describes the same player.
//
// Every change of the sound switch is written to the "audio_on" preference and flushed; the
// first manager of a run starts with the switch as stored there (sound on when nothing is).
//
// Screen music is an effect that loops; it stays an effect of the current screen:
//   AudioPlayer m = AudioManager::Instance->PlaySound(clip, 1.0f, true, "audio_menu");
//   m->SetLoop(true);
//
// Every sound started here is a timeline event (core/trace.h): `as` is the name the game
// holds the clip under (its field), the clip's own name when none is given.
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio.h"
#include "engine/engine.h"

namespace vorlix {

// How a screen was loaded; the engine loads one screen at a time, replacing the last.
enum class LoadSceneMode { Single };

// An audio player as the manager hands it out: reads as none once the manager removed it.
using AudioPlayer = vx::Ref<vx::AudioSource>;

class AudioManager : public vx::Component {
  public:
    static vx::Ref<AudioManager> Instance;

    std::vector<AudioPlayer> fxSources_;
    std::vector<bool> fxSources_SceneDependant;
    std::vector<bool> fxSources_BajarVolumen;
    std::vector<AudioPlayer> fxSourcesManual_;
    AudioPlayer musicSource_;
    vx::Clip nextMusicClip_;  // none: the running fade ends in silence
    bool changingMusic_ = false;
    float fadeTimeInSeconds_ = 0.3f;
    float startTime_ = 0;  // engine running time at which the running music fade began
    bool volume_ = true;   // sound on
    float currentMusicVolume_ = 1;
    float nextMusicVolume_ = 1;

    // The click sound of every button (set with the persistent object).
    vx::Clip audioClick;

    bool IsManualSoundPlaying(const AudioPlayer& AS) const;
    bool DeleteManualAudioSource(const AudioPlayer& AS);
    // Plays on a new manual player (AS none) or on manual player AS; none when AS is given
    // but is not a manual player.
    AudioPlayer PlayManualSound(const vx::Clip& clip, const AudioPlayer& AS, float playVolume,
                                std::string_view as = {});

    // The button click, screen-bound, as "audioClick".
    AudioPlayer PlayClick(float playVolume);
    AudioPlayer PlaySound(const vx::Clip& clip, bool sceneDependant, std::string_view as = {});
    AudioPlayer PlaySound(const vx::Clip& clip, float playVolume, bool sceneDependant,
                          std::string_view as = {});
    bool StopSound(const AudioPlayer& AS);

    bool IsMusicPlaying() const;
    void ChangeMusicVolume(float volume);
    void PlayMusic(const vx::Clip& clip, float playVolume, std::string_view as = {});
    void StopMusic(bool withFade);

    void ToggleVolume();
    bool GetVolume() const;
    void SetVolume(bool opt);
    // The switch for this run only: the volumes SetVolume gives, nothing stored (the start-up
    // state, --debug_sound).
    void SetVolumeForRun(bool opt);

    // The engine's notice that a screen has finished loading; both arguments are ignored.
    void OnLevelFinishedLoading(const std::string& scene, LoadSceneMode mode);

    // The timeline's record of a sound started, for a player the manager does not own (the
    // splash plays its jingle on a player of its own).
    static void ReportSound(const vx::Clip& clip, std::string_view as);

    void Awake() override;
    void Update() override;
    // A fade of the music or of an effect runs in Update, unseen: frames must keep coming.
    bool Moving() const override;
    vx::Motion NextUpdate() const override;
    ~AudioManager() override;

  private:
    AudioPlayer NewPlayer(const char* name);
    void DestroyPlayer(const AudioPlayer& AS);
    void RemoveEffect(size_t i);
};

}  // namespace vorlix
