/*
 * Plays effects, manual sounds and music, and keeps their volumes in step with one sound switch.
 * The Play methods start a sound at once; whatever takes time is only marked by the calls and
 * carried out by Update, which removes ended effects, lowers fading ones and swaps the music clip
 * when its fade is over. With the switch off, sounds still run at volume 0, so they end and are
 * removed as usual. NextUpdate tells the engine whether Update has such work waiting.
 */
#include "app/audio_manager.h"

#include <algorithm>

#include "app/game_manager.h"
#include "core/prefs.h"
#include "core/trace.h"

namespace vorlix {

vx::Ref<AudioManager> AudioManager::Instance;

void AudioManager::ReportSound(const vx::Clip& clip, std::string_view as) {
    if (!vx::Trace::On()) return;
    // An empty clip gives an empty name here instead of being dereferenced.
    const std::string_view own = clip ? std::string_view(clip->name) : std::string_view();
    vx::Trace::Emit(vx::ev::Sound{as.empty() ? own : as, own});
}

void AudioManager::Awake() {
    if (Instance) return;  // a later copy stays silent: no registration, no music player
    Instance = this;
    auto& music = object().Add<vx::AudioSource>();
    music.SetLoop(true);
    // Must be set before SetVolumeForRun below, which skips a missing music player.
    musicSource_ = &music;
    // The switch as the player last left it. Only a stored 0 means silence: a run whose store
    // holds nothing, or something the game never writes, starts with sound. Nothing is written.
    SetVolumeForRun(vx::Prefs::GetInt(GameManager::PP_audioOnOff, 1) != 0);
    engine().OnScreenLoaded(this, [this](const std::string& scene) {
        OnLevelFinishedLoading(scene, LoadSceneMode::Single);
    });
}

AudioManager::~AudioManager() {
    // Only the registered manager clears the reference; destroying a later copy leaves Instance
    // alone.
    if (Instance.raw() == this) Instance = nullptr;
}

// Each player is an audio source on a child object of its own, so that it can be destroyed
// alone.
AudioPlayer AudioManager::NewPlayer(const char* name) {
    vx::Object& o = engine().Create(name, &object());
    return &o.Add<vx::AudioSource>();
}

void AudioManager::DestroyPlayer(const AudioPlayer& AS) {
    if (vx::AudioSource* s = AS.get()) {
        s->Stop();
        // Removes the whole child object that NewPlayer made, not just the audio source on it.
        engine().Remove(&s->object());
    }
}

// Erases the same index from all three lists to keep them parallel. Later entries move down by
// one, so a loop that calls this has to run from the back.
void AudioManager::RemoveEffect(size_t i) {
    DestroyPlayer(fxSources_[i]);
    fxSources_.erase(fxSources_.begin() + std::ptrdiff_t(i));
    fxSources_SceneDependant.erase(fxSources_SceneDependant.begin() + std::ptrdiff_t(i));
    fxSources_BajarVolumen.erase(fxSources_BajarVolumen.begin() + std::ptrdiff_t(i));
}

void AudioManager::Update() {
    // Finished effects, from the back so that removals skip nothing.
    for (size_t i = fxSources_.size(); i-- > 0;)
        if (!fxSources_[i] || !fxSources_[i]->isPlaying()) RemoveEffect(i);

    // Fading effects.
    const float dt = engine().deltaTime();
    for (size_t i = fxSources_BajarVolumen.size(); i-- > 0;) {
        if (!fxSources_BajarVolumen[i]) continue;
        vx::AudioSource* s = fxSources_[i].get();
        // The step is dt / fadeTimeInSeconds_ whatever the starting volume: with 0.3 s, a frame of
        // 0.1 s takes off a third, and an effect at 0.6 is silent after 0.18 s. An effect that
        // reaches 0 is removed by the following Update, a muted one at the first pass.
        if (!s || s->volume() <= 0)
            RemoveEffect(i);
        else
            s->SetVolume(std::max(0.0f, s->volume() - dt / fadeTimeInSeconds_));
    }

    // Music fade: always from full volume, whatever the music was playing at.
    if (changingMusic_ && musicSource_) {
        // The elapsed share of the fade, not clamped here: 0.15 s into a fade of 0.3 s it is 0.5
        // and the volume 0.5. At 1 or more the fade is over.
        const float t = (float(engine().time()) - startTime_) / fadeTimeInSeconds_;
        if (volume_) musicSource_->SetVolume(1.0f - std::clamp(t, 0.0f, 1.0f));
        if (t >= 1) {
            musicSource_->Stop();
            if (nextMusicClip_) {
                // Taken over even with the sound off, so that SetVolumeForRun(true) later brings
                // the new clip in at its own volume.
                currentMusicVolume_ = nextMusicVolume_;
                musicSource_->SetVolume(volume_ ? nextMusicVolume_ : 0.0f);
                musicSource_->clip = nextMusicClip_;
                musicSource_->Play();
            }
            changingMusic_ = false;
        }
    }
}

bool AudioManager::Moving() const {
    return changingMusic_ || std::find(fxSources_BajarVolumen.begin(), fxSources_BajarVolumen.end(),
                                       true) != fxSources_BajarVolumen.end();
}

// Still is reported only when the next Update would find nothing to fade and no effect to remove.
vx::Motion AudioManager::NextUpdate() const {
    if (Moving()) return vx::Motion::Moving;
    // An effect that has ended is removed by the next Update.
    for (const AudioPlayer& s : fxSources_)
        if (!s || !s->isPlaying()) return vx::Motion::Moving;
    return vx::Motion::Still;
}

// Only sets marks; Update does the fading. Effects started after this notice are untouched until
// another screen loads.
void AudioManager::OnLevelFinishedLoading(const std::string&, LoadSceneMode) {
    for (size_t i = fxSources_SceneDependant.size(); i-- > 0;)
        if (fxSources_SceneDependant[i]) fxSources_BajarVolumen[i] = true;
}

// ---------------------------------------------------------------- effects

AudioPlayer AudioManager::PlayClick(float playVolume) {
    return PlaySound(audioClick, playVolume, true, "audioClick");
}

AudioPlayer AudioManager::PlaySound(const vx::Clip& clip, bool sceneDependant,
                                    std::string_view as) {
    return PlaySound(clip, 1.0f, sceneDependant, as);
}

AudioPlayer AudioManager::PlaySound(const vx::Clip& clip, float playVolume, bool sceneDependant,
                                    std::string_view as) {
    ReportSound(clip, as);
    AudioPlayer p = NewPlayer("fx");
    p->clip = clip;
    p->SetVolume(volume_ ? playVolume : 0.0f);
    p->Play();
    // All three lists grow together. The player is already playing by now, because Update removes
    // any effect that is not.
    fxSources_.push_back(p);
    fxSources_SceneDependant.push_back(sceneDependant);
    fxSources_BajarVolumen.push_back(false);
    return p;
}

bool AudioManager::StopSound(const AudioPlayer& AS) {
    for (auto& s : fxSources_) {
        // The test of s keeps an AS of none from matching an entry whose player is gone.
        if (s && s == AS) {
            // The entry stays in the lists until the next Update finds it no longer playing and
            // removes it.
            s->Stop();
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- manual players

AudioPlayer AudioManager::PlayManualSound(const vx::Clip& clip, const AudioPlayer& AS,
                                          float playVolume, std::string_view as) {
    AudioPlayer p;
    // A reference to a deleted manual player reads as none too, so it gets a new player.
    if (!AS) {
        p = NewPlayer("manual");
        fxSourcesManual_.push_back(p);
    } else if (std::find(fxSourcesManual_.begin(), fxSourcesManual_.end(), AS) !=
               fxSourcesManual_.end()) {
        p = AS;
    } else {
        return nullptr;
    }
    // Comes after the refusal above, so a rejected call leaves no event on the timeline.
    ReportSound(clip, as);
    p->clip = clip;
    p->SetVolume(volume_ ? playVolume : 0.0f);
    p->Play();
    return p;
}

bool AudioManager::IsManualSoundPlaying(const AudioPlayer& AS) const {
    for (const auto& s : fxSourcesManual_)
        if (s && s == AS) return s->isPlaying();
    return false;
}

bool AudioManager::DeleteManualAudioSource(const AudioPlayer& AS) {
    for (auto it = fxSourcesManual_.begin(); it != fxSourcesManual_.end(); ++it) {
        if (*it && *it == AS) {
            DestroyPlayer(*it);
            // The erase invalidates the iterator, so the loop must end here.
            fxSourcesManual_.erase(it);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- music

bool AudioManager::IsMusicPlaying() const {
    return musicSource_ && musicSource_->isPlaying();
}

void AudioManager::ChangeMusicVolume(float volume) {
    // currentMusicVolume_ keeps its value, and SetVolumeForRun goes back to that one. During a
    // fade the next Update overwrites the volume set here.
    if (IsMusicPlaying() && volume_) musicSource_->SetVolume(volume);
}

void AudioManager::PlayMusic(const vx::Clip& clip, float playVolume, std::string_view as) {
    if (!musicSource_) return;
    // With no music playing the clip starts at once, without a fade. If the same clip is already
    // playing, the call changes nothing, its volume included.
    if (!IsMusicPlaying()) {
        ReportSound(clip, as);
        if (volume_) {
            currentMusicVolume_ = playVolume;
            musicSource_->SetVolume(playVolume);
        } else {
            musicSource_->SetVolume(0);
        }
        musicSource_->clip = clip;
        musicSource_->Play();
    } else if (clip != musicSource_->clip) {
        ReportSound(clip, as);  // the cross-fade to it starts now
        nextMusicClip_ = clip;
        nextMusicVolume_ = playVolume;
        // A call during a running fade replaces the clip to come and restarts the clock, so the
        // old clip fades from full volume again.
        startTime_ = float(engine().time());
        changingMusic_ = true;
    }
}

void AudioManager::StopMusic(bool withFade) {
    if (!musicSource_) return;
    if (!withFade) {
        musicSource_->Stop();
        return;
    }
    // A finished cross-fade leaves its clip in this field; without the reset, Update would start
    // that clip again at the end of this fade.
    nextMusicClip_ = nullptr;
    startTime_ = float(engine().time());
    changingMusic_ = true;
}

// ---------------------------------------------------------------- the sound switch

namespace {
void GuardarEstado(bool on) {
    vx::Prefs::SetInt(GameManager::PP_audioOnOff, on ? 1 : 0);
    // Flushed on every change, so the next run's Awake reads the latest switch.
    vx::Prefs::Save();
}
}  // namespace

void AudioManager::SetVolume(bool opt) {
    SetVolumeForRun(opt);
    GuardarEstado(opt);
}

void AudioManager::SetVolumeForRun(bool opt) {
    volume_ = opt;
    const float v = opt ? 1.0f : 0.0f;
    // Effects and manual players go to full volume, not to the one they were started with: an
    // effect started at 0.4 is at 1 after SetVolumeForRun(true). Only the music has its volume
    // remembered.
    for (auto& s : fxSources_)
        if (s) s->SetVolume(v);
    for (auto& s : fxSourcesManual_)
        if (s) s->SetVolume(v);
    if (musicSource_) musicSource_->SetVolume(opt ? currentMusicVolume_ : 0.0f);
}

void AudioManager::ToggleVolume() {
    volume_ = !volume_;
    const float v = volume_ ? 1.0f : 0.0f;
    // Manual players keep their volumes; the music comes back at full volume.
    for (auto& s : fxSources_)
        if (s) s->SetVolume(v);
    if (musicSource_) musicSource_->SetVolume(v);
    GuardarEstado(volume_);
}

bool AudioManager::GetVolume() const {
    return volume_;
}

}  // namespace vorlix
