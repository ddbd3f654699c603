/*
 * Drives the audio manager through the engine frame by frame and reads the state of its players
 * after each wait. Effects, manual players and music follow different rules for volume, screen
 * changes and removal, and the tests set them side by side. The clips are silent and have exact
 * lengths, so the moments just before and after an end can be stepped to. An AudioPlayer handle
 * becomes false once its player is removed, which is how a test tells a stopped player from a
 * removed one.
 */
#include "app/audio_manager.h"

#include <gtest/gtest.h>

#include "app/entorno.h"
#include "app/game_manager.h"
#include "app/sounds.h"
#include "core/trace.h"

using vorlix::AudioManager;
using vorlix::AudioPlayer;

namespace {

// At 1000 samples a second, one sample is a millisecond: half a second gives 500 zero samples.
// Each call makes a new clip, so two clips of the same length still count as different music.
vx::Clip Clip(float segundos, const char* nombre = "clip") {
    auto c = std::make_shared<vx::AudioClip>();
    c->name = nombre;
    c->sampleRate = 1000;
    c->samples.assign(size_t(segundos * 1000), 0);
    return c;
}

class AudioManagerTest : public prueba::Entorno {
  protected:
    // The manager exists only after Arrancar, so the pointer is taken last. It does not own the
    // manager.
    void SetUp() override {
        Entorno::SetUp();
        vx::Engine::RegisterScreen("PruebaSonido", [](vx::Engine& e) { e.Create("pantalla"); });
        Arrancar();
        am = AudioManager::Instance.get();
    }
    // Loads another screen: the notification comes at the end of the next frame.
    void CambiarPantalla() {
        h->engine().LoadScreen("PruebaSonido");
        h->Step();
    }
    // The three lists are parallel: index i describes the same effect in each. An entry erased
    // from only one of them would hand its flags to a neighbour.
    bool ListasAlineadas() const {
        return am->fxSources_.size() == am->fxSources_SceneDependant.size() &&
               am->fxSources_.size() == am->fxSources_BajarVolumen.size();
    }
    AudioManager* am = nullptr;
};

TEST_F(AudioManagerTest, WithSoundOffAnEffectStillPlaysAtVolumeZeroAndGoesWhenItEnds) {
    am->SetVolume(false);
    AudioPlayer p = am->PlaySound(Clip(0.5f), 1.0f, true);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(p->volume(), 0.0f);
    // The clip lasts 0.5 s: at 0.45 the player must still be there, and at 0.55 it must have ended
    // and been removed.
    h->StepSeconds(0.45);
    EXPECT_TRUE(p);
    h->StepSeconds(0.1);
    EXPECT_FALSE(p);
    EXPECT_TRUE(am->fxSources_.empty());
    EXPECT_TRUE(ListasAlineadas());
}

TEST_F(AudioManagerTest, LoopingScreenMusicFadesOutOverThreeTenthsAfterTheNextScreenLoads) {
    AudioPlayer musica = am->PlaySound(vorlix::Sonidos::Obt("music_menu"), 1.0f, true);
    musica->SetLoop(true);
    // The third argument ties an effect to its screen. This one is free of it, and its ten seconds
    // must outlast the wait for the loop and the fade.
    AudioPlayer libre = am->PlaySound(Clip(10), 1.0f, false);
    h->StepSeconds(vorlix::Sonidos::Obt("music_menu")->length() + 1);  // it loops
    ASSERT_TRUE(musica);
    EXPECT_EQ(musica->volume(), 1.0f);

    CambiarPantalla();
    // The flags follow the order in which the effects were started: the menu music is to fade, the
    // free effect is not.
    EXPECT_EQ(am->fxSources_BajarVolumen, (std::vector<bool>{true, false}));
    // The fade is linear over 0.3 s, so half of that time leaves half of the volume.
    h->StepSeconds(0.15);
    EXPECT_NEAR(musica->volume(), 0.5f, 1e-3);
    h->StepSeconds(0.15);
    ASSERT_TRUE(musica);
    EXPECT_NEAR(musica->volume(), 0.0f, 1e-5);
    h->StepFrames(2);  // the frame that reaches 0 (within rounding), then the removal
    EXPECT_FALSE(musica);
    ASSERT_TRUE(libre);
    EXPECT_EQ(libre->volume(), 1.0f);
    EXPECT_TRUE(ListasAlineadas());
}

// The two short effects sit next to each other at indexes 1 and 2, where a loop that erases one
// and then steps forward would miss the second. The survivors carry different screen flags, so
// flags that slipped out of line would show.
TEST_F(AudioManagerTest, EffectsEndingInTheSameFrameAreAllRemovedAndTheRestKeepTheirFlags) {
    AudioPlayer b = am->PlaySound(Clip(5), 1.0f, false);
    AudioPlayer a = am->PlaySound(Clip(0.2f), 1.0f, true);
    AudioPlayer c = am->PlaySound(Clip(0.2f), 1.0f, false);
    AudioPlayer d = am->PlaySound(Clip(5), 1.0f, true);
    // The wait ends as soon as either effect is gone; checking both straight afterwards proves
    // that they left in the same frame.
    ASSERT_TRUE(h->StepUntil([&] { return !a || !c; }, 60));
    EXPECT_FALSE(a);
    EXPECT_FALSE(c);
    ASSERT_EQ(am->fxSources_.size(), 2u);
    EXPECT_EQ(am->fxSources_[0], b);
    EXPECT_EQ(am->fxSources_[1], d);
    EXPECT_EQ(am->fxSources_SceneDependant, (std::vector<bool>{false, true}));
    EXPECT_EQ(am->fxSources_BajarVolumen, (std::vector<bool>{false, false}));
}

TEST_F(AudioManagerTest, StopSoundAcceptsOnlyEffectPlayers) {
    AudioPlayer efecto = am->PlaySound(Clip(5), true);
    AudioPlayer manual = am->PlayManualSound(Clip(5), nullptr, 1.0f);
    am->PlayMusic(Clip(5, "m"), 1.0f);
    // A refused player must also be left playing, so the return values alone are not enough and
    // both players are checked below.
    EXPECT_FALSE(am->StopSound(am->musicSource_));
    EXPECT_FALSE(am->StopSound(manual));
    EXPECT_FALSE(am->StopSound(nullptr));
    EXPECT_TRUE(am->IsMusicPlaying());
    EXPECT_TRUE(manual->isPlaying());
    EXPECT_TRUE(am->StopSound(efecto));
    // Stopping and removing are two steps: the handle stays valid until the next frame takes the
    // player off the list.
    EXPECT_FALSE(efecto->isPlaying());
    h->Step();
    EXPECT_FALSE(efecto);
    EXPECT_TRUE(am->fxSources_.empty());
}

TEST_F(AudioManagerTest, ManualPlayersComeOnlyFromTheManualListAndSurviveScreenLoads) {
    AudioPlayer efecto = am->PlaySound(Clip(5), true);
    // A player from another list is refused with an empty handle, and no new manual player is made
    // in its place.
    EXPECT_FALSE(am->PlayManualSound(Clip(1), efecto, 1.0f));
    EXPECT_FALSE(am->PlayManualSound(Clip(1), am->musicSource_, 1.0f));
    EXPECT_TRUE(am->fxSourcesManual_.empty());

    AudioPlayer manual = am->PlayManualSound(Clip(5), nullptr, 0.4f);
    ASSERT_TRUE(manual);
    EXPECT_EQ(manual->volume(), 0.4f);
    EXPECT_TRUE(am->IsManualSoundPlaying(manual));
    EXPECT_FALSE(am->IsManualSoundPlaying(efecto));
    CambiarPantalla();
    // A second is well beyond the 0.3 s fade, so a manual player wrongly tied to the screen would
    // be gone by now.
    h->StepSeconds(1);
    ASSERT_TRUE(manual);
    EXPECT_EQ(manual->volume(), 0.4f);
    EXPECT_EQ(am->PlayManualSound(Clip(1), manual, 0.8f), manual);  // reuses it

    EXPECT_FALSE(am->DeleteManualAudioSource(efecto));
    EXPECT_TRUE(am->DeleteManualAudioSource(manual));
    EXPECT_FALSE(manual);
    // The handle is empty after the first deletion, and a second one must simply report false.
    EXPECT_FALSE(am->DeleteManualAudioSource(manual));
}

TEST_F(AudioManagerTest, PlayMusicKeepsTheSameClipAndCrossFadesToAnotherFromFullVolume) {
    vx::Clip a = Clip(60, "a"), b = Clip(60, "b");
    am->PlayMusic(a, 0.5f);
    EXPECT_EQ(am->musicSource_->volume(), 0.5f);
    EXPECT_EQ(am->currentMusicVolume_, 0.5f);
    // Asking for the clip that is already playing changes nothing, not even the volume: it stays
    // at 0.5, not 0.9.
    am->PlayMusic(a, 0.9f);
    EXPECT_FALSE(am->changingMusic_);
    EXPECT_EQ(am->musicSource_->volume(), 0.5f);

    am->PlayMusic(b, 0.7f);
    EXPECT_TRUE(am->changingMusic_);
    h->StepSeconds(0.15);
    EXPECT_NEAR(am->musicSource_->volume(), 0.5f, 0.02f);  // 1 - t, not 0.5 * (1 - t)
    EXPECT_EQ(am->musicSource_->clip, a);
    // The waits add up to 0.31 s, just over the fade. The old clip plays until then, and the new
    // one comes in at its full 0.7, without a fade of its own.
    h->StepSeconds(0.16);
    EXPECT_FALSE(am->changingMusic_);
    EXPECT_EQ(am->musicSource_->clip, b);
    EXPECT_TRUE(am->IsMusicPlaying());
    EXPECT_EQ(am->musicSource_->volume(), 0.7f);
    EXPECT_EQ(am->currentMusicVolume_, 0.7f);
    EXPECT_EQ(am->nextMusicClip_, b);  // kept after the fade
}

// The fades run in Update and change nothing on screen: the manager says it is moving, so
// that a window's loop does not sleep in the middle of one.
TEST_F(AudioManagerTest, TheEngineIsBusyWhileTheMusicOrAnEffectFades) {
    h->Step();
    ASSERT_FALSE(h->engine().Busy());
    am->PlayMusic(Clip(60, "a"), 1.0f);
    am->PlayMusic(Clip(60, "b"), 1.0f);
    EXPECT_TRUE(h->engine().Busy());
    h->StepSeconds(0.31);
    EXPECT_FALSE(h->engine().Busy());

    am->PlaySound(Clip(10), 1.0f, true);
    h->Step();
    EXPECT_FALSE(h->engine().Busy());  // a sound that plays on is no fade
    CambiarPantalla();
    EXPECT_TRUE(h->engine().Busy());
    // This leaves room for the 0.3 s fade and for the frame that removes the silent effect; the
    // engine is idle only after both.
    h->StepSeconds(0.35);
    EXPECT_TRUE(am->fxSources_.empty());
    EXPECT_FALSE(h->engine().Busy());
}

// Something due a second after it starts, for the clock to jump to.
struct Despertador : vx::Component {
    void Start() override { StartSequence(Esperar()); }
    vx::Sequence Esperar() { co_await vx::Wait(1.0f); }
};

// What a headless jump asks: an effect that has ended is removed by the next Update, a fade
// goes on in it; an effect that plays on changes nothing.
TEST_F(AudioManagerTest, ItsNextUpdateChangesSomethingWhileAnEffectEndsOrAFadeRuns) {
    h->engine().Create("despertador").Add<Despertador>();
    h->Step();
    ASSERT_EQ(am->NextUpdate(), vx::Motion::Still);
    am->PlaySound(Clip(0.5f), 1.0f, true);
    h->Step();
    EXPECT_EQ(am->NextUpdate(), vx::Motion::Still);  // playing
    h->StepSeconds(0.45);
    EXPECT_EQ(am->NextUpdate(), vx::Motion::Still);
    // The skipped frames run no Update, so the effect has passed its end but is still listed. That
    // pending removal is what makes the next update count as moving.
    ASSERT_EQ(h->engine().SkipIdleFrames(h->frameTime(), 5), 5);  // past its end, unseen
    EXPECT_EQ(am->NextUpdate(), vx::Motion::Moving);
    h->Step();
    EXPECT_TRUE(am->fxSources_.empty());
    EXPECT_EQ(am->NextUpdate(), vx::Motion::Still);
    am->PlayMusic(Clip(60, "a"), 1.0f);
    am->PlayMusic(Clip(60, "b"), 1.0f);
    EXPECT_EQ(am->NextUpdate(), vx::Motion::Moving);  // the cross-fade
}

TEST_F(AudioManagerTest, StopMusicWithFadeAndSoundOffStaysSilentAndStopsAfterTheFade) {
    am->PlayMusic(Clip(60), 1.0f);
    // The sound goes off before the fade starts. Halfway through, the fade alone would put the
    // volume at 0.5, so the zero below shows that it respects the switch while the music runs on
    // until the end.
    am->SetVolume(false);
    am->StopMusic(true);
    h->StepSeconds(0.15);
    EXPECT_EQ(am->musicSource_->volume(), 0.0f);
    EXPECT_TRUE(am->IsMusicPlaying());
    h->StepSeconds(0.16);
    EXPECT_FALSE(am->IsMusicPlaying());
    EXPECT_FALSE(am->changingMusic_);
}

TEST_F(AudioManagerTest, StopMusicWithoutFadeDoesNotCancelARunningCrossFade) {
    vx::Clip b = Clip(60, "b");
    am->PlayMusic(Clip(60, "a"), 1.0f);
    am->PlayMusic(b, 0.6f);
    // This silences the player but leaves the pending change in place, so the new clip still
    // starts when the 0.3 s are over.
    am->StopMusic(false);
    EXPECT_FALSE(am->IsMusicPlaying());
    h->StepSeconds(0.31);
    EXPECT_TRUE(am->IsMusicPlaying());
    EXPECT_EQ(am->musicSource_->clip, b);
}

// Both ways end with the sound on but with different volumes. Starting from music at 0.5 and a
// manual player at 0.4, two toggles give 1.0 and 0.4, while SetVolume gives 0.5 and 1.0. The
// effect, started at 0.3, comes back at 1.0 either way.
TEST_F(AudioManagerTest, TheTwoSwitchesRestoreDifferentVolumes) {
    struct Caso {
        const char* nombre;
        void (*apagarYEncender)(AudioManager&);
        float musica, manual;  // expected afterwards
    };
    const Caso casos[] = {
        {"ToggleVolume twice",
         [](AudioManager& m) {
             m.ToggleVolume();
             m.ToggleVolume();
         },
         1.0f, 0.4f},
        {"SetVolume off then on",
         [](AudioManager& m) {
             m.SetVolume(false);
             m.SetVolume(true);
         },
         0.5f, 1.0f},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each pass makes a new clip, so music left playing from the pass before would turn
        // PlayMusic into a cross-fade and the volume would not be 0.5 at once.
        am->StopMusic(false);
        am->PlayMusic(Clip(60), 0.5f);
        AudioPlayer efecto = am->PlaySound(Clip(60), 0.3f, true);
        AudioPlayer manual = am->PlayManualSound(Clip(60), nullptr, 0.4f);
        c.apagarYEncender(*am);
        EXPECT_TRUE(am->GetVolume());
        EXPECT_EQ(efecto->volume(), 1.0f);
        EXPECT_EQ(am->musicSource_->volume(), c.musica);
        EXPECT_EQ(manual->volume(), c.manual);
        am->StopSound(efecto);
        am->DeleteManualAudioSource(manual);
        h->Step();
    }
}

// A change of the music's volume reaches only music that plays while the sound is on: with
// the sound off the music stays silent, and the switch brings back the last volume it chose.
TEST_F(AudioManagerTest, ChangeMusicVolumeRespectsTheSoundSwitch) {
    struct Caso {
        const char* nombre;
        bool sonido;
        bool musica;    // music playing when the volume changes
        float durante;  // the music player's volume right after ChangeMusicVolume(0.3)
    };
    const Caso casos[] = {
        {"sound on, music playing", true, true, 0.3f},
        {"sound off, music playing", false, true, 0.0f},
        {"sound on, no music", true, false, 0.5f},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The sound is switched on before the music starts, so each case begins at 0.5 whatever
        // the case before it left.
        am->SetVolume(true);
        am->StopMusic(false);
        am->PlayMusic(Clip(60), 0.5f);
        // Stopped music keeps the 0.5 it was started with, which is how the last case shows that
        // the change to 0.3 did not reach it.
        if (!c.musica) am->StopMusic(false);
        am->SetVolume(c.sonido);
        am->ChangeMusicVolume(0.3f);
        EXPECT_EQ(am->musicSource_->volume(), c.durante);
        // The second look, a frame later, makes sure that Update does not bring the refused volume
        // in after all.
        h->Step();
        EXPECT_EQ(am->musicSource_->volume(), c.durante);
    }
    am->SetVolume(true);
}

TEST_F(AudioManagerTest, EverySwitchChangeIsStoredAndFlushedAtOnce) {
    const auto archivo = datos / "prefs.txt";
    // With the preferences in a real file, reading it right after each action, with no frame
    // between, shows that the value was written at once and not merely kept in memory.
    vx::Prefs::UseFile(archivo);
    struct Paso {
        void (*accion)(AudioManager&);
        const char* linea;
    };
    const Paso pasos[] = {
        {[](AudioManager& m) { m.ToggleVolume(); }, "i audio_on 0"},
        {[](AudioManager& m) { m.ToggleVolume(); }, "i audio_on 1"},
        {[](AudioManager& m) { m.SetVolume(false); }, "i audio_on 0"},
        {[](AudioManager& m) { m.SetVolume(true); }, "i audio_on 1"},
    };
    for (const auto& p : pasos) {
        p.accion(*am);
        EXPECT_NE(prueba::LeerArchivo(archivo).find(p.linea), std::string::npos) << p.linea;
    }
    vx::Prefs::UseMemory();
}

TEST_F(AudioManagerTest, ALaterCopyNeitherRegistersNorAddsAMusicPlayer) {
    vx::Object& otro = h->engine().Create("otro");
    AudioManager& copia = otro.Add<AudioManager>();
    EXPECT_EQ(AudioManager::Instance.get(), am);
    EXPECT_FALSE(copia.musicSource_);
    // The one component is the copy itself: a music player would have been a second one.
    EXPECT_EQ(otro.components().size(), 1u);
}

TEST_F(AudioManagerTest, EveryNamedSoundIsMadeAndTheClickIsSetOnTheManager) {
    for (const auto& n : vorlix::Sonidos::Nombres()) {
        vx::Clip c = vorlix::Sonidos::Obt(n);
        ASSERT_TRUE(c) << n;
        EXPECT_GT(c->length(), 0.02f) << n;
        EXPECT_LT(c->length(), 12.0f) << n;
    }
    EXPECT_FALSE(vorlix::Sonidos::Obt("no_such_sound"));
    // This compares the clips by identity, so Obt has to return the same clip for a name each
    // time, not an equal new one.
    EXPECT_EQ(am->audioClick, vorlix::Sonidos::Obt("click"));
    AudioPlayer click = am->PlayClick(1.0f);
    EXPECT_EQ(click->clip, am->audioClick);
    EXPECT_EQ(am->fxSources_SceneDependant.back(), true);
}

}  // namespace

// Every sound the manager starts is on the timeline: under the name the game holds it by when
// one is given, else under the clip's own; the clip's own name travels in the event as well.
TEST_F(AudioManagerTest, EverySoundStartedIsReportedWithTheClipsOwnName) {
    std::vector<std::pair<std::string, std::string>> sonidos;  // as written, own name
    const int id = vx::Trace::Observe([&](const vx::TraceEvent& e) {
        if (const auto* s = e.as<vx::ev::Sound>()) sonidos.emplace_back(s->clip, s->name);
    });
    // The replacement has a known name of its own, so the event can be seen to carry both the
    // field's name and the clip's.
    am->audioClick = Clip(0.1f, "click");
    am->PlayClick(1.0f);
    am->PlaySound(Clip(0.1f, "win"), 1.0f, true, "audio_win");
    am->PlaySound(Clip(0.1f, "bomb"), false);
    am->PlayManualSound(Clip(0.1f, "manual"), nullptr, 1.0f);
    am->PlayMusic(Clip(1.0f, "tune"), 1.0f, "audio_tune");
    am->PlayMusic(Clip(1.0f, "tune2"), 1.0f);  // the cross-fade to it starts
    AudioManager::ReportSound(Clip(0.1f, "splash"), "sound");
    // The observer writes into a local list, so it must be removed before that list goes out of
    // scope. No frame has run since the first sound, so each report was made during the call
    // itself.
    vx::Trace::Forget(id);
    const std::vector<std::pair<std::string, std::string>> esperados = {
        {"audioClick", "click"}, {"audio_win", "win"}, {"bomb", "bomb"},    {"manual", "manual"},
        {"audio_tune", "tune"},  {"tune2", "tune2"},   {"sound", "splash"},
    };
    EXPECT_EQ(sonidos, esperados);
}
