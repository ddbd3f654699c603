#include "shell/ctrl_online.h"

#include <string_view>

#include "app/audio_manager.h"
#include "app/game_manager.h"
#include "app/screen_names.h"
#include "shell/juego_online.h"
#include "shell/pulsado.h"

namespace vorlix {
namespace {
using Phase = online::Session::Phase;

void SonarClick() {
    if (AudioManager::Instance) AudioManager::Instance->PlayClick(1.0f);
}
void Activar(const vx::Ref<vx::Object>& o, bool si) {
    if (o && o->activeSelf() != si) o->SetActive(si);
}
}  // namespace

void Ctrl_Online::Start() {
    engine().OnKey(this, [this](const vx::KeyPress& tecla) { return Tecla(tecla); });
    const std::string sala = JuegoOnline::TomarSalaInicial();
    if (sala.empty()) return;
    escrito_.clear();
    Mostrar(vUnirse.get());
    for (char letra : sala) Escribir(letra);
    Unirse();  // the room of the link the game was opened with: nothing to confirm
}

void Ctrl_Online::Mostrar(vx::Object* panel) {
    for (const vx::Ref<vx::Object>& p : {vEleccion, vCrear, vUnirse})
        if (p) p->SetActive(p.get() == panel);
    Activar(goCodigoMal, false);
    Activar(goSinServidor, false);
}

void Ctrl_Online::ClickCrear() {
    Pulsado("online_create");
    SonarClick();
    online::Session* s = JuegoOnline::Nueva();
    if (s) s->Create(GameManager::Instance && GameManager::Instance->modoLoco);
    uniendo_ = false;
    Mostrar(vCrear.get());
    Activar(goSinServidor, !s);  // a build without a connection of its own
}

void Ctrl_Online::Dejar(vx::Object* panel) {
    JuegoOnline::Terminar();
    escrito_.clear();
    uniendo_ = false;
    Mostrar(panel);
}

void Ctrl_Online::ClickUnirse() {
    Pulsado("online_join");
    SonarClick();
    Dejar(vUnirse.get());
}

void Ctrl_Online::Escribir(char letra) {
    if (uniendo_ || escrito_.size() >= kLargoCodigo) return;
    escrito_ += letra;
}

void Ctrl_Online::Unirse() {
    if (uniendo_ || escrito_.size() < kLargoCodigo) return;
    if (online::Session* s = JuegoOnline::Nueva()) {
        s->Join(escrito_);
        uniendo_ = true;
    } else {
        escrito_.clear();
        Activar(goSinServidor, true);
    }
}

void Ctrl_Online::ClickLetra(int indice) {
    if (indice < 0 || size_t(indice) >= std::string_view(kLetras).size()) return;
    SonarClick();
    Escribir(kLetras[indice]);
    Unirse();  // a phone has no Enter: the sixth letter joins
}

void Ctrl_Online::ClickBorrar() {
    SonarClick();
    if (uniendo_) return;
    if (!escrito_.empty()) escrito_.pop_back();
}

void Ctrl_Online::ClickCancelar() {
    Pulsado("online_cancel");
    SonarClick();
    Dejar(vEleccion.get());
}

void Ctrl_Online::ClickVolver() {
    Pulsado("back");
    SonarClick();
    JuegoOnline::Terminar();
    engine().LoadScreen(kPantallaMenu);
}

bool Ctrl_Online::Tecla(const vx::KeyPress& tecla) {
    if (!vUnirse || !vUnirse->activeSelf()) return false;
    // On a keyboard the code waits for Enter, so that a slip can still be erased.
    if (const char c = vx::CharOf(tecla.key)) {
        // Codes leave out 0, 1, I, L and O, which look like each other: such a key types nothing.
        if (std::string_view(kLetras).find(c) != std::string_view::npos) {
            engine().SetFocus(nullptr);  // the keys come back to the code from any button
            Escribir(c);
        }
        return true;
    }
    if (tecla.key == vx::Key::Backspace) {
        if (!uniendo_ && !escrito_.empty()) escrito_.pop_back();
        return true;
    }
    // With a button focused, Enter is the button's.
    if (tecla.key != vx::Key::Enter || vx::CurrentFocus(engine())) return false;
    Unirse();
    return true;
}

void Ctrl_Online::Update() {
    online::Session* s = JuegoOnline::Sesion();
    if (s) s->Step(engine().deltaTime());
    const Phase fase = s ? s->phase() : Phase::Idle;
    if (fase == Phase::Playing) {
        // Both seats taken: the match, as two players on one device, each device its own.
        engine().LoadScreen(kPantallaJuego);
        return;
    }
    const bool creando = vCrear && vCrear->activeSelf();
    Activar(goConectando, creando && fase == Phase::Connecting);
    Activar(goEsperando, creando && fase == Phase::Waiting);
    if (txtCodigo) txtCodigo->text = creando && s ? s->code() : "";
    if (const std::string codigo = creando && s ? s->code() : ""; codigo != codigoEnlace_) {
        codigoEnlace_ = codigo;
        if (txtEnlace) txtEnlace->text = JuegoOnline::ObtEnlaceSala(codigo);
    }

    // A join that ended: a refusal is a wrong or expired code, anything else the server.
    if (uniendo_ && fase == Phase::Ended) {
        const bool codigoMal = !s->refusal().empty();
        escrito_.clear();
        uniendo_ = false;
        Activar(goCodigoMal, codigoMal);
        Activar(goSinServidor, !codigoMal);
        JuegoOnline::Terminar();
        s = nullptr;
    } else if (!escrito_.empty()) {
        Activar(goCodigoMal, false);
        Activar(goSinServidor, false);
    }
    if (creando && fase == Phase::Ended) Activar(goSinServidor, true);
    if (txtEscrito) {
        // One place per character, spaced so that the empty ones stay apart.
        std::string linea;
        for (size_t i = 0; i < kLargoCodigo; ++i) {
            if (i) linea += ' ';
            linea += i < escrito_.size() ? escrito_[i] : '_';
        }
        txtEscrito->text = linea;
    }
}

}  // namespace vorlix
