#include "screens/menu.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/screen_names.h"
#include "app/sounds.h"
#include "core/settings.h"
#include "engine/ui.h"
#include "screens/persistent.h"
#include "screens/piezas_ui.h"
#include "services/gdpr.h"
#include "shell/ctrl_menu.h"
#include "shell/ctrl_settings.h"
#include "texts/text_codes.h"

namespace vorlix {
namespace {

using ui::Ajustado;
using ui::Boton;
using ui::Etiqueta;
using ui::Imagen;
using ui::Llamar;
using ui::Sombra;
using ui::Texto;

// One repetition of the menu's background texture, in world units.
constexpr float kTeselaFondo = 360;
constexpr vx::Vec2 kTamFondo{1600, 2600};
constexpr float kDesplazamiento = 620;  // how far a choice slides
constexpr float kPasosFondo = 12;       // steps of the background's drift a second

// A wide button of a choice: icon on the left, its name and a line that explains it.
vx::Object& BotonEleccion(vx::Engine& e, const char* nombre, vx::Object& padre, const char* sprite,
                          const char* icono, const char* codigo, const char* pista, float y,
                          std::function<void()> accion) {
    vx::Object& b = Boton(e, nombre, &padre, sprite, {0, y, 0}, {820, 238}, std::move(accion));
    Imagen(e, "Icono", &b, icono, {150, 150}, {-285, 4, 0});
    Ajustado(Etiqueta(e, "Texto", &b, codigo, {85, 34, 0}, {560, 96}, 70));
    Ajustado(Etiqueta(e, "Pista", &b, pista, {85, -50, 0}, {560, 66}, 34, {1, 1, 1, 0.85f}));
    return b;
}

// The slide between the two choices: `sale` leaves towards -dir, `entra` comes from +dir.
vx::Sequence CambiarEleccion(vx::Ref<vx::Object> sale, vx::Ref<vx::Object> entra,
                             vx::Ref<vx::Object> bloqueo, float dir, float segs) {
    auto colocar = [&](float u) {
        const float suave = u * u * (3 - 2 * u);
        if (sale) {
            sale->localPosition.x = -dir * kDesplazamiento * suave;
            if (auto* g = sale->Get<vx::CanvasGroup>()) g->alpha = 1 - suave;
        }
        if (entra) {
            entra->localPosition.x = dir * kDesplazamiento * (1 - suave);
            if (auto* g = entra->Get<vx::CanvasGroup>()) g->alpha = suave;
        }
    };
    if (entra) entra->SetActive(true);
    if (bloqueo) bloqueo->SetActive(true);
    colocar(0);
    float t = 0;
    while (t < segs) {
        t += co_await vx::NextFrame();
        colocar(std::min(1.0f, t / segs));
    }
    if (sale) {
        sale->SetActive(false);
        sale->localPosition.x = 0;
    }
    if (bloqueo) bloqueo->SetActive(false);
}

void CrearEleccionesMenu(vx::Engine& e, vx::Object& menu, Ctrl_Menu& ctrl) {
    vx::Object& reglas = e.Create("EleccionReglas", &menu);
    reglas.Add<vx::CanvasGroup>();
    // Each choice is drawn ready while the other is shown: its first slide in is as smooth
    // as the next.
    reglas.Add<vx::KeepReady>();
    Ajustado(Etiqueta(e, "TxtElige", &reglas, text_codes::MENU_CHOOSE_RULES, {0, 270, 0},
                      {940, 100}, 64));
    BotonEleccion(e, "BotClasico", reglas, "boton_ancho", "icono_clasico", text_codes::MENU_CLASSIC,
                  text_codes::MENU_CLASSIC_HINT, 40, Llamar(ctrl, &Ctrl_Menu::ClickModoClasico));
    BotonEleccion(e, "BotLoco", reglas, "boton_ancho_loco", "icono_loco", text_codes::MENU_CRAZY,
                  text_codes::MENU_CRAZY_HINT, -240, Llamar(ctrl, &Ctrl_Menu::ClickModoLoco));

    vx::Object& rival = e.Create("EleccionRival", &menu);
    rival.Add<vx::CanvasGroup>();
    rival.Add<vx::KeepReady>();
    // Three opponents: the choice stands higher and its buttons closer than the rule set's.
    Ajustado(Etiqueta(e, "TxtElige", &rival, text_codes::MENU_CHOOSE_RIVAL, {0, 300, 0}, {940, 100},
                      64));
    BotonEleccion(e, "BotVsCpu", rival, "boton_ancho_azul", "turno_cpu", text_codes::MENU_VS_CPU,
                  text_codes::MENU_VS_CPU_HINT, 100, Llamar(ctrl, &Ctrl_Menu::ClickVsCpu));
    BotonEleccion(e, "Bot2Jugadores", rival, "boton_ancho_verde", "icono_dos_jugadores",
                  text_codes::MENU_TWO_PLAYERS, text_codes::MENU_TWO_PLAYERS_HINT, -160,
                  Llamar(ctrl, &Ctrl_Menu::Click2Players));
    BotonEleccion(e, "BotOnline", rival, "boton_ancho", "icono_mas_juegos", text_codes::MENU_ONLINE,
                  text_codes::MENU_ONLINE_HINT, -420, Llamar(ctrl, &Ctrl_Menu::ClickOnline));
    vx::Object& volver = Boton(e, "BotVolver", &rival, "boton_secundario", {0, -625, 0}, {400, 130},
                               Llamar(ctrl, &Ctrl_Menu::ClickVolverModo));
    Imagen(e, "Icono", &volver, "icono_anterior", {70, 70}, {-130, 0, 0});
    Ajustado(Etiqueta(e, "Texto", &volver, text_codes::MENU_BACK, {35, 0, 0}, {250, 90}, 52));
    rival.Add<vx::BackButton>().button = &volver;  // Escape goes back to the rule set
    rival.SetActive(false);

    // Catches taps while the choices move.
    vx::Object& bloqueo = Sombra(e, "Bloqueo", &menu, 0);
    bloqueo.SetActive(false);

    vx::Animator& animator = menu.Add<vx::Animator>();
    vx::Ref<vx::Object> r = &reglas, o = &rival, b = &bloqueo;
    // Each slide starts from its own first position, so one cuts short the other cleanly.
    animator.animations["selec_rival"] = [r, o, b](vx::Animator& a) {
        a.StopSequences();
        return CambiarEleccion(r, o, b, 1, kSegsCambioEleccion);
    };
    animator.animations["volver"] = [r, o, b](vx::Animator& a) {
        a.StopSequences();
        return CambiarEleccion(o, r, b, -1, kSegsCambioEleccion);
    };
}

// An icon button of the footer with its name under it.
void BotonPie(vx::Engine& e, const char* nombre, vx::Object& pie, const char* icono,
              const char* codigo, float x, std::function<void()> accion) {
    vx::Object& b =
        Boton(e, nombre, &pie, "boton_redondo", {x, 175, 0}, {160, 160}, std::move(accion));
    Imagen(e, "Icono", &b, icono, {96, 96});
    Ajustado(Etiqueta(e, "Texto" + std::string(nombre), &pie, codigo, {x, 62, 0}, {300, 60}, 38,
                      ui::kTextoClaro));
}

// The languages of the settings, each under its own name.
struct IdiomaOfrecido {
    Texts::LanguageCode idioma;
    const char* nombre;
};
constexpr std::array<IdiomaOfrecido, 8> kIdiomas = {{
    {Texts::LanguageCode::EN, "English"},
    {Texts::LanguageCode::ES, "Español"},
    {Texts::LanguageCode::FR, "Français"},
    {Texts::LanguageCode::PT, "Português"},
    {Texts::LanguageCode::RU, "Русский"},
    {Texts::LanguageCode::DE, "Deutsch"},
    {Texts::LanguageCode::IT, "Italiano"},
    {Texts::LanguageCode::ID, "Bahasa Indonesia"},
}};

// A button of the settings panel, and the room a language's name leaves on either side of it,
// so that the longest ("Bahasa Indonesia") shrinks instead of touching the button's edges.
constexpr vx::Vec2 kBotonAjusteTam{410, 112};
constexpr float kMargenNombreIdioma = 40;

// A button of the settings panel: a pill with its selection marker (hidden), an optional
// icon and, added by the caller, a label; the marker lies under the icon and the label.
vx::Object& BotonAjuste(vx::Engine& e, const std::string& nombre, vx::Object& panel,
                        const char* sprite, vx::Vec3 pos, const char* icono,
                        std::function<void()> accion, vx::Object** marca = nullptr) {
    vx::Object& b = Boton(e, nombre, &panel, sprite, pos, kBotonAjusteTam, std::move(accion));
    if (marca) {
        *marca = &Imagen(e, "Marca", &b, "marca_seleccion", {438, 140}).object();
        (*marca)->SetActive(false);
    }
    if (icono) Imagen(e, "Icono", &b, icono, {70, 70}, {-150, 0, 0});
    return b;
}

vx::Object& CrearSettings(vx::Engine& e) {
    vx::Object& v = e.Create("vSettings");
    Ctrl_Settings& ctrl = v.Add<Ctrl_Settings>();
    Sombra(e, "Sombra", &v, 0.6f);

    vx::Object& panel = Imagen(e, "Panel", &v, "panel_alto", {980, 1460}).object();
    Ajustado(
        Etiqueta(e, "Titulo", &panel, text_codes::SETTINGS_TITLE, {0, 620, 0}, {680, 110}, 76));
    vx::Object& cerrar = Boton(e, "BotCerrar", &panel, "button_close", {405, 625, 0}, {120, 120},
                               Llamar(ctrl, &Ctrl_Settings::CerrarSettings));
    v.Add<vx::BackButton>().button = &cerrar;  // Escape closes the panel
    cerrar.Add<vx::DefaultFocus>();            // Enter as it opens closes it too, and opens no page

    Etiqueta(e, "TxtIdioma", &panel, text_codes::SETTINGS_LANGUAGE, {0, 500, 0}, {900, 70}, 46,
             ui::kTextoClaro);
    for (size_t i = 0; i < kIdiomas.size(); ++i) {
        const float x = i % 2 == 0 ? -218 : 218;
        const float y = 390 - 128 * float(i / 2);
        vx::Object* marca = nullptr;
        vx::Object& b =
            BotonAjuste(e, "BotIdioma" + std::to_string(i), panel, "boton_idioma", {x, y, 0},
                        nullptr, Llamar(ctrl, &Ctrl_Settings::ClickIdioma, int(i)), &marca);
        Ajustado(Texto(e, "Texto", &b, kIdiomas[i].nombre, {},
                       {kBotonAjusteTam.x - 2 * kMargenNombreIdioma, 90}, 42));
        ctrl.lIdiomas.push_back(kIdiomas[i].idioma);
        ctrl.aIdiomaSelec.emplace_back(marca);
    }

    Etiqueta(e, "TxtSonido", &panel, text_codes::SETTINGS_SOUND, {0, -135, 0}, {900, 70}, 46,
             ui::kTextoClaro);
    struct OpcionSonido {
        const char* nombre;
        const char* icono;
        const char* codigo;
        float x;
    };
    const OpcionSonido opciones[] = {
        {"BotSonidoOff", "icono_sin_sonido", text_codes::SETTINGS_SOUND_OFF, -218},
        {"BotSonidoOn", "icono_sonido", text_codes::SETTINGS_SOUND_ON, 218},
    };
    for (int i = 0; i < 2; ++i) {
        const OpcionSonido& op = opciones[i];
        vx::Object* marca = nullptr;
        vx::Object& b = BotonAjuste(e, op.nombre, panel, "boton_idioma", {op.x, -245, 0}, op.icono,
                                    Llamar(ctrl, &Ctrl_Settings::ClickSonido, i), &marca);
        Ajustado(Etiqueta(e, "Texto", &b, op.codigo, {45, 0, 0}, {290, 90}, 42));
        ctrl.aSonidoOp[size_t(i)] = marca;
    }

    vx::Object& mas = BotonAjuste(e, "BotMasJuegos", panel, "boton_ancho", {-218, -420, 0},
                                  "icono_mas_juegos", Llamar(ctrl, &Ctrl_Settings::ClickMoreGames));
    Ajustado(
        Etiqueta(e, "Texto", &mas, text_codes::SETTINGS_MORE_GAMES, {45, 0, 0}, {290, 90}, 40));
    vx::Object& valorar = BotonAjuste(e, "BotValorar", panel, "boton_ancho", {218, -420, 0},
                                      "icono_valorar", Llamar(ctrl, &Ctrl_Settings::ClickRate));
    Ajustado(
        Etiqueta(e, "Texto", &valorar, text_codes::SETTINGS_RATE_US, {45, 0, 0}, {290, 90}, 40));

    ctrl.txtVersion =
        &Texto(e, "TxtVersion", &panel, "", {0, -590, 0}, {600, 60}, 40, ui::kTextoClaro);
    v.SetActive(false);
    return v;
}

// The consent window over a black curtain; both start hidden, the window decides. It has no
// way back: the question must be answered, so Escape does nothing while it is open.
vx::Object& CrearGDPR(vx::Engine& e) {
    vx::Object& raiz = e.Create("GDPR");
    // Drawn only while the window asks for it; taps are the window's own shade's business.
    vx::Image& cortina = *Sombra(e, "CortinaNegra", &raiz, 0.78f, false).Get<vx::Image>();
    cortina.enabled = false;

    vx::Object& ventana = e.Create("VentanaGDPR", &raiz);
    Sombra(e, "Bloqueo", &ventana, 0);
    vx::Object& panel = Imagen(e, "Panel", &ventana, "panel_claro", {960, 1340}).object();
    Imagen(e, "Icono", &panel, "icono_privacidad", {180, 180}, {0, 535, 0});
    vx::Object& texto = e.Create("Texto", &panel);
    texto.localPosition = {0, -5, 0};
    texto.size = {860, 860};
    vx::RichLabel& rich = texto.Add<vx::RichLabel>();
    rich.fontSize = 44;
    rich.color = ui::kTextoOscuro;
    rich.align = vx::TextAlign::Left;

    GDPR& gdpr = raiz.Add<GDPR>();
    vx::Object& aceptar = Boton(e, "BotAceptar", &panel, "button", {0, -540, 0}, {460, 170},
                                Llamar(gdpr, &GDPR::AcceptGDPR));
    // Enter accepts: the text's link would leave the game for the privacy page.
    aceptar.Add<vx::DefaultFocus>();
    vx::Label& etiqueta = Texto(e, "Texto", &aceptar, "", {}, {420, 130}, 62);
    ventana.SetActive(false);

    gdpr.blackCurtain = &cortina;
    gdpr.GDPRWindow = &ventana;
    gdpr.acceptButtonText = &etiqueta;
    gdpr.GDPRText = &rich;
    return raiz;
}

// In landscape, on a 1920 x 1080 canvas, the logo and the footer's two buttons stand on the
// left and the choices on the right:
//
//    y   540 +---------------------+------------------------+
//            |                     |   Choose the rules     |
//        150 |   V (O) R L I X     | [board]  Classic    >  |
//            |                     | [bomb]   Crazy      >  |
//       -365 |  (gear)     (star)  |       [< Back]         |
//       -478 |  Settings  Rate us  |                        |
//       -540 +---------------------+------------------------+
//        x -960       -470        0          440           960
struct MenuApaisado {
    vx::Vec3 menuPos;  // the menu object, which carries the logo and the choices
    vx::Vec3 logoPos;  // world
    float pieX;
    float botonPieX;    // each footer button's distance from the footer's centre
    float panelEscala;  // the settings panel and the consent window
    float rivalEscala;  // the opponent choice, whose three buttons would pass the canvas
};
constexpr MenuApaisado kMenuApaisado{
    .menuPos = {440, 90, 0},
    .logoPos = {-470, 150, 0},
    .pieX = -470,
    .botonPieX = 300,
    .panelEscala = 0.7f,
    .rivalEscala = 0.8f,
};
constexpr vx::Vec3 kLogoPos{0, 610, 0};
constexpr float kBotonPieX = 390;

// The menu's parts for the window's shape (see MenuApaisado).
struct PartesMenu {
    vx::Ref<vx::Object> menu, logo, pie, settings, gdpr, rival;
    void Disponer(bool apaisada) const {
        if (!menu || !logo || !pie) return;
        const MenuApaisado& a = kMenuApaisado;
        menu->localPosition = apaisada ? a.menuPos : vx::Vec3{};
        logo->localPosition = apaisada ? a.logoPos - a.menuPos : kLogoPos;
        pie->localPosition = {apaisada ? a.pieX : 0, 0, 0};
        // The footer's buttons and their names, on the left and on the right.
        const float x = apaisada ? a.botonPieX : kBotonPieX;
        for (const auto& hijo : pie->children())
            hijo->localPosition.x = hijo->localPosition.x < 0 ? -x : x;
        for (const vx::Ref<vx::Object>& panel : {settings, gdpr})
            if (panel) panel->scale = apaisada ? a.panelEscala : 1.0f;
        if (rival) rival->scale = apaisada ? a.rivalEscala : 1.0f;
    }
};

}  // namespace

void ConstruirMenu(vx::Engine& e) {
    CrearObjetoPersistente(e);
    // First among the screen's own roots, so that a new layout comes before their Update.
    ui::Orientacion& orientacion = e.Create("Orientacion").Add<ui::Orientacion>();

    vx::Object& fondoObj = e.Create("Fondo");
    fondoObj.size = kTamFondo;
    fondoObj.Add<vx::FillScreen>().mode = vx::FillScreen::Mode::Cover;
    vx::RawImage& fondo = fondoObj.Add<vx::RawImage>();
    fondo.texture = "fondo_menu";
    fondo.uvRect = {0, 0, kTamFondo.x / kTeselaFondo, kTamFondo.y / kTeselaFondo};
    // The drift is drawn in steps, kPasosFondo a second at any window size: slow and faint,
    // it looks as smooth, and the menu is not redrawn at the display's full rate.
    fondo.step = kTeselaFondo * Ctrl_Menu::velFondo / kPasosFondo;

    vx::Object& menu = e.Create("Menu");
    Ctrl_Menu& ctrl = menu.Add<Ctrl_Menu>();
    ctrl.fondo = &fondo;
    ctrl.audio_menu = Sonidos::Obt("music_menu");
    vx::Object& logo = Imagen(e, "Logo", &menu, "logo_vorlix", {860, 298}, kLogoPos).object();
    CrearEleccionesMenu(e, menu, ctrl);

    vx::Object& pie = e.Create("PieMenu");
    pie.anchor = vx::Anchor::Bottom;
    BotonPie(e, "BotSettings", pie, "icono_ajustes", text_codes::MENU_SETTINGS, -kBotonPieX,
             Llamar(ctrl, &Ctrl_Menu::ClickSettings));
    BotonPie(e, "BotRate", pie, "icono_valorar", text_codes::MENU_RATE, kBotonPieX,
             Llamar(ctrl, &Ctrl_Menu::ClickRate));

    ctrl.vSettings = &CrearSettings(e);
    // For pictures of the panel: --debug_open_settings 1 opens it at once.
    if (vx::Settings::Get("debug_open_settings") == "1") ctrl.vSettings->SetActive(true);

    vx::Object& gdpr = CrearGDPR(e);

    const PartesMenu partes{&menu,
                            &logo,
                            &pie,
                            ctrl.vSettings->Find("Panel"),
                            gdpr.Find("Panel"),
                            menu.Find("EleccionRival")};
    orientacion.aplicar = [partes](bool apaisada) { partes.Disponer(apaisada); };
}

namespace {
[[maybe_unused]] const bool kMenuRegistrado =
    (vx::Engine::RegisterScreen(kPantallaMenu, ConstruirMenu), true);
}  // namespace

}  // namespace vorlix
