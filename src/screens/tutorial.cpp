/*
 * Builds the tutorial window as one hidden tree: a shade, then a panel with the heading, the
 * pages, the paging buttons and the counter. The pages come from a constant table and lie on top
 * of one another, so one at a time should be active. The builder fills in the controller's
 * references and routes the clicks to it; which page shows after that is up to Ctrl_Tutorial.
 * Heights are written from the window's root and turned into panel-local ones while building.
 */
#include "screens/tutorial.h"

#include <string>

#include "app/ctrl_tutorial.h"
#include "engine/ui.h"
#include "screens/piezas_ui.h"
#include "texts/set_text.h"
#include "texts/text_codes.h"

namespace vorlix {
namespace {

// The panel and what it holds, in world units from the window's root.
constexpr vx::Vec2 kPanelTam{980, 1560};
constexpr float kEncabezadoY = 612;
constexpr float kTituloY = 505;
constexpr float kImagenY = 225;
constexpr vx::Vec2 kImagenTam{800, 500};
constexpr float kTextoY = -300;
constexpr vx::Vec2 kTextoTam{860, 400};
// The paging buttons are 150 high, so they span -765 to -615, below the touch band that ends at
// -520.
constexpr float kBotonesY = -690;
constexpr float kBotonesX = 310;
constexpr vx::Vec2 kBotonPasoTam{180, 150};
// With a side of 130 the button's lower edge is at 647, just above the touch band's top at 640.
constexpr vx::Vec3 kCerrarPos{410, 712, 0};
constexpr float kCerrarTam = 130;

// titulo and texto are text codes, looked up in the current language; imagen is a sprite name.
struct Pagina {
    const char* titulo;
    const char* imagen;
    const char* texto;
};
const Pagina kPaginas[] = {
    {text_codes::TUTORIAL_QUEUE_TITLE, "tutorial_cola", text_codes::TUTORIAL_QUEUE},
    {text_codes::TUTORIAL_BOMB_TITLE, "tutorial_bomba", text_codes::TUTORIAL_BOMB},
    {text_codes::TUTORIAL_HAMMER_TITLE, "tutorial_martillo", text_codes::TUTORIAL_HAMMER},
    {text_codes::TUTORIAL_PULL_OUT_TITLE, "tutorial_sacar", text_codes::TUTORIAL_PULL_OUT},
    {text_codes::TUTORIAL_PLAN_TITLE, "tutorial_loco", text_codes::TUTORIAL_PLAN},
};

using ui::Imagen;

// A button that can be dimmed: its own opacity group over its image.
vx::Object& Boton(vx::Engine& e, const std::string& nombre, vx::Object* padre,
                  const std::string& sprite, vx::Vec2 tam, vx::Vec3 pos) {
    // No click action is set here: it is attached later with AlPulsar, which needs the vx::Button
    // added below.
    vx::Object& o = Imagen(e, nombre, padre, sprite, tam, pos).object();
    o.Add<vx::Button>();
    o.Add<vx::CanvasGroup>();
    return o;
}

}  // namespace

vx::Object& CrearVentanaTutorial(vx::Engine& e, vx::Object* parent) {
    vx::Object* raiz = nullptr;
    // raiz is set inside the lambda and dereferenced after the call, so Build has to run it before
    // returning.
    e.Build([&] {
        vx::Object& v = e.Create("VentanaTutorial", parent);
        raiz = &v;
        Ctrl_Tutorial& tutorial = v.Add<Ctrl_Tutorial>();

        ui::Sombra(e, "Sombra", &v, 0.6f);

        vx::Object& panel =
            Imagen(e, "Panel", &v, "panel", kPanelTam, {0, kPanelTutorialY, 0}).object();
        // Children of the panel are placed from its centre at -20: the heading at 612 becomes 612
        // + 20 = 632.
        const auto enPanel = [](float y) { return vx::Vec3{0, y - kPanelTutorialY, 0}; };
        ui::Etiqueta(e, "Encabezado", &panel, text_codes::TUTORIAL_TITLE, enPanel(kEncabezadoY),
                     {640, 90}, 56)
            .color = {1.0f, 0.85f, 0.35f, 1.0f};

        int i = 0;
        for (const Pagina& p : kPaginas) {
            vx::Object& pagina = e.Create("Pagina" + std::to_string(i), &panel);
            ui::Etiqueta(e, "Titulo", &pagina, p.titulo, enPanel(kTituloY), {900, 110}, 72);
            Imagen(e, "Imagen", &pagina, p.imagen, kImagenTam, enPanel(kImagenY));
            ui::Etiqueta(e, "Texto", &pagina, p.texto, enPanel(kTextoY), kTextoTam, 48);
            pagina.SetActive(i == 0);
            // Stored in table order, which is the order that AvanzarPanel's steps of -1 and 1
            // refer to.
            tutorial.lPanelesTutorial.emplace_back(&pagina);
            ++i;
        }

        vx::Object& ant = Boton(e, "BotAnt", &panel, "button", kBotonPasoTam,
                                enPanel(kBotonesY) + vx::Vec3{-kBotonesX, 0, 0});
        ui::Icono(e, ant, "icono_anterior", {90, 90});
        vx::Object& sig = Boton(e, "BotSig", &panel, "button", kBotonPasoTam,
                                enPanel(kBotonesY) + vx::Vec3{kBotonesX, 0, 0});
        ui::Icono(e, sig, "icono_siguiente", {90, 90});
        vx::Object& cerrar = Boton(e, "BotCerrar", &panel, "button_close", {kCerrarTam, kCerrarTam},
                                   kCerrarPos - vx::Vec3{0, kPanelTutorialY, 0});
        // Escape closes the window as its close button does: on the last page only.
        v.Add<vx::BackButton>().button = &cerrar;
        tutorial.botAnt = &ant;
        tutorial.botSig = &sig;
        tutorial.botCerrar = &cerrar;
        // Con holds the controller by a vx::Ref, so a click after it is gone does nothing.
        ui::AlPulsar(ant, ui::Con(tutorial, [](Ctrl_Tutorial& t) { t.AvanzarPanel(-1); }));
        ui::AlPulsar(sig, ui::Con(tutorial, [](Ctrl_Tutorial& t) { t.AvanzarPanel(1); }));
        ui::AlPulsar(cerrar, ui::Llamar(tutorial, &Ctrl_Tutorial::ClickCerrar));

        tutorial.txtNums = &ui::Texto(e, "TxtNums", &panel, "", enPanel(kBotonesY), {300, 100}, 56);
        v.SetActive(false);
    });
    return *raiz;
}

}  // namespace vorlix
