/*
 * Builds the room screen as one root object with three sibling sub-views: the choice, creating a
 * room and joining one. The builder lays out the objects and gives the controller pointers to the
 * texts, waiting lines, error lines and sub-views, while button presses come back to it through
 * callbacks made with Llamar. A layout callback rescales the root for the window's shape. The
 * constant at the end registers the builder under the screen's name.
 */
#include "screens/online.h"

#include <string>

#include "app/screen_names.h"
#include "screens/persistent.h"
#include "screens/piezas_ui.h"
#include "shell/ctrl_online.h"
#include "texts/text_codes.h"

namespace vorlix {
namespace {

using ui::Ajustado;
using ui::Boton;
using ui::Etiqueta;
using ui::Imagen;
using ui::Llamar;
using ui::Texto;

constexpr int kLetrasPorFila = 8;
constexpr float kLadoLetra = 110;
// Distance between the centres of neighbouring letter buttons, both across and down: with sides of
// 110 it leaves a gap of 12.
constexpr float kPasoLetra = 122;
// The portrait layout is 1920 units high, so at this scale it takes 1056 of the 1080 that a
// landscape canvas offers.
constexpr float kEscalaApaisada = 0.55f;

// The label's box is 60 narrower and 30 lower than the button, so a 400 x 130 button leaves 340 x
// 100 for text. Longer translations shrink from size 52.
vx::Object& BotonTexto(vx::Engine& e, const char* nombre, vx::Object& padre, const char* sprite,
                       const char* codigo, vx::Vec3 pos, vx::Vec2 tam,
                       std::function<void()> accion) {
    vx::Object& b = Boton(e, nombre, &padre, sprite, pos, tam, std::move(accion));
    Ajustado(Etiqueta(e, "Texto", &b, codigo, {}, {tam.x - 60, tam.y - 30}, 52));
    return b;
}

}  // namespace

void ConstruirOnline(vx::Engine& e) {
    CrearObjetoPersistente(e);
    ui::Orientacion& orientacion = e.Create("Orientacion").Add<ui::Orientacion>();

    Imagen(e, "Fondo", nullptr, "fondo", {1600, 2600}).object().Add<vx::FillScreen>().mode =
        vx::FillScreen::Mode::Cover;

    vx::Object& raiz = e.Create("Online");
    Ctrl_Online& ctrl = raiz.Add<Ctrl_Online>();
    Ajustado(Etiqueta(e, "Titulo", &raiz, text_codes::MENU_ONLINE, {0, 700, 0}, {940, 110}, 76));

    vx::Object& eleccion = e.Create("EleccionOnline", &raiz);
    BotonTexto(e, "BotCrear", eleccion, "boton_ancho_azul", text_codes::ONLINE_CREATE, {0, 250, 0},
               {820, 200}, Llamar(ctrl, &Ctrl_Online::ClickCrear));
    BotonTexto(e, "BotUnirse", eleccion, "boton_ancho_verde", text_codes::ONLINE_JOIN, {0, -10, 0},
               {820, 200}, Llamar(ctrl, &Ctrl_Online::ClickUnirse));
    vx::Object& volver =
        BotonTexto(e, "BotVolver", eleccion, "boton_secundario", text_codes::MENU_BACK,
                   {0, -300, 0}, {400, 130}, Llamar(ctrl, &Ctrl_Online::ClickVolver));
    // Each sub-view carries its own BackButton, so Escape presses the button that belongs to the
    // view being shown.
    eleccion.Add<vx::BackButton>().button = &volver;

    vx::Object& crear = e.Create("CrearSala", &raiz);
    Ajustado(
        Etiqueta(e, "TxtPista", &crear, text_codes::ONLINE_YOUR_CODE, {0, 400, 0}, {940, 90}, 56));
    ctrl.txtCodigo = &Texto(e, "TxtCodigo", &crear, "", {0, 200, 0}, {900, 200}, 160);
    ctrl.txtEnlace = &Ajustado(Texto(e, "TxtEnlace", &crear, "", {0, -220, 0}, {980, 80}, 44));
    // The two waiting lines occupy the same place, so they are readable only when shown in turn.
    ctrl.goConectando = &Ajustado(Etiqueta(e, "TxtConectando", &crear,
                                           text_codes::ONLINE_CONNECTING, {0, 0, 0}, {940, 90}, 52))
                             .object();
    ctrl.goEsperando =
        &Ajustado(Etiqueta(e, "TxtEsperando", &crear, text_codes::ONLINE_WAITING_JOIN, {0, 0, 0},
                           {940, 90}, 52))
             .object();
    vx::Object& cancelar =
        BotonTexto(e, "BotCancelar", crear, "boton_secundario", text_codes::ONLINE_CANCEL,
                   {0, -500, 0}, {400, 130}, Llamar(ctrl, &Ctrl_Online::ClickCancelar));
    crear.Add<vx::BackButton>().button = &cancelar;

    vx::Object& unirse = e.Create("UnirseSala", &raiz);
    Ajustado(
        Etiqueta(e, "TxtPista", &unirse, text_codes::ONLINE_TYPE_CODE, {0, 560, 0}, {940, 90}, 56));
    ctrl.txtEscrito = &Texto(e, "TxtEscrito", &unirse, "", {0, 400, 0}, {900, 150}, 120);
    // The buttons follow the order of kLetras, and each press passes the letter's index, not the
    // character. Reordering the string therefore changes what an index means to the controller.
    const std::string letras = Ctrl_Online::kLetras;
    for (size_t i = 0; i < letras.size(); ++i) {
        // Columns are centred on x = 0 and integer division gives the row. Index 9 is column 1 of
        // row 1: x = (1 - 3.5) * 122 = -305 and y = 140 - 122 = 18.
        const float x = (float(i % kLetrasPorFila) - (kLetrasPorFila - 1) / 2.0f) * kPasoLetra;
        const float y = 140 - kPasoLetra * float(i / kLetrasPorFila);
        vx::Object& b =
            Boton(e, "BotLetra" + std::string(1, letras[i]), &unirse, "boton_redondo", {x, y, 0},
                  {kLadoLetra, kLadoLetra}, Llamar(ctrl, &Ctrl_Online::ClickLetra, int(i)));
        Texto(e, "Texto", &b, std::string(1, letras[i]), {}, {kLadoLetra, kLadoLetra}, 60);
    }
    BotonTexto(e, "BotBorrar", unirse, "boton_secundario", text_codes::ONLINE_ERASE,
               {-230, -520, 0}, {400, 130}, Llamar(ctrl, &Ctrl_Online::ClickBorrar));
    vx::Object& cancelarUnirse =
        BotonTexto(e, "BotCancelar", unirse, "boton_secundario", text_codes::ONLINE_CANCEL,
                   {230, -520, 0}, {400, 130}, Llamar(ctrl, &Ctrl_Online::ClickCancelar));
    unirse.Add<vx::BackButton>().button = &cancelarUnirse;

    // One line under the code for what went wrong, shown by the controller.
    ctrl.goCodigoMal = &Ajustado(Etiqueta(e, "TxtCodigoMal", &raiz, text_codes::ONLINE_WRONG_CODE,
                                          {0, 280, 0}, {980, 80}, 46))
                            .object();
    ctrl.goSinServidor =
        &Ajustado(Etiqueta(e, "TxtSinServidor", &raiz, text_codes::ONLINE_NO_SERVER, {0, 280, 0},
                           {980, 80}, 46))
             .object();
    // Both error lines hang from the root, not from a sub-view, so hiding a sub-view does not hide
    // them; they need their own switch.
    ctrl.goCodigoMal->SetActive(false);
    ctrl.goSinServidor->SetActive(false);

    ctrl.vEleccion = &eleccion;
    ctrl.vCrear = &crear;
    ctrl.vUnirse = &unirse;
    crear.SetActive(false);  // the choice comes first
    unirse.SetActive(false);
    // The callback keeps a Ref and tests it before use, instead of capturing the local reference.
    vx::Ref<vx::Object> r = &raiz;
    orientacion.aplicar = [r](bool apaisada) {
        if (r) r->scale = apaisada ? kEscalaApaisada : 1.0f;
    };
}

namespace {
// Initialising this constant performs the registration; the comma expression then yields true,
// whatever RegisterScreen returns.
[[maybe_unused]] const bool kOnlineRegistrado =
    (vx::Engine::RegisterScreen(kPantallaOnline, ConstruirOnline), true);
}  // namespace

}  // namespace vorlix
