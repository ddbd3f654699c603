#pragma once
// What the tests of the splash, the menu, the settings panel and the consent window share: a
// clean platform (prueba::Entorno) with an analytics client the test makes ready, one of the
// shell's screens loaded, taps on its objects and the analytics events it sent.
#include <string>
#include <vector>

#include "app/audio_manager.h"
#include "app/entorno.h"
#include "app/game_manager.h"
#include "app/screen_names.h"
#include "engine/ui.h"

namespace prueba {

class PantallaShell : public Entorno {
  protected:
    void SetUp() override {
        Entorno::SetUp();
        analitica = &UsarAnaliticaManual();
    }

    // Loads `pantalla` on a fresh engine and runs its first frame; with `lista` the analytics
    // client then reports itself ready.
    vx::Headless& Abrir(const char* pantalla, bool lista = true) {
        Parar();  // one engine at a time: the managers of the last one go first
        analitica->eventos.clear();
        analitica->alTerminar = nullptr;
        h = std::make_unique<vx::Headless>();
        h->engine().LoadScreen(pantalla);
        h->Step();
        if (lista && analitica->alTerminar) analitica->Completar(vx::AnalyticsStatus::Available);
        return *h;
    }
    // Loads another screen on the running engine, as a button would.
    void Cargar(const char* pantalla) {
        h->engine().LoadScreen(pantalla);
        h->Step();
    }

    vx::Object& Obj(const std::string& nombre) {
        vx::Object* o = h->engine().Find(nombre);
        if (!o) ADD_FAILURE() << "no object " << nombre;
        return *o;
    }
    bool Visible(const std::string& nombre) {
        vx::Object* o = h->engine().Find(nombre);
        return o && o->activeInHierarchy();
    }
    // A finger taps the middle of the object; the tap reaches it in the next frame.
    void Tocar(const std::string& nombre) {
        vx::Object* o = h->engine().Find(nombre);
        if (!o) {
            ADD_FAILURE() << "nothing to tap: no object " << nombre;
            return;
        }
        h->Tap(h->ScreenOf(o->position()));
        h->Step();
    }
    std::string Texto(const std::string& nombre) { return Obj(nombre).Get<vx::Label>()->text; }

    // The "vorlix" events sent, as "parameter=value".
    std::vector<std::string> EventosVorlix() const {
        std::vector<std::string> r;
        for (const auto& e : analitica->eventos)
            if (e.nombre == "vorlix" && e.parametros.size() == 1)
                r.push_back(e.parametros[0].name + "=" + e.parametros[0].value);
        return r;
    }
    // How many times a clip was started.
    int VecesSonado(const std::string& clip) const {
        int n = 0;
        for (const auto& s : h->Played()) n += s.clip == clip;
        return n;
    }

    // How many times a clip was started looping (a player set to loop while it plays starts
    // again from the clip's beginning, looping).
    int VecesEnBucle(const std::string& clip) const {
        int n = 0;
        for (const auto& s : h->Played()) n += s.clip == clip && s.loop;
        return n;
    }

    AnaliticaManual* analitica = nullptr;
};

}  // namespace prueba
