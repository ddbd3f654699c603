#include "screens/juego_vorlix.h"

#include <cmath>
#include <string>

#include "ai/ctrl_ia4raya.h"
#include "app/game_manager.h"
#include "app/sounds.h"
#include "board/ctrl_caja.h"
#include "board/ctrl_casilla_select.h"
#include "board/ctrl_ficha.h"
#include "board/ctrl_ficha_actual.h"
#include "board/ctrl_marcador_4raya.h"
#include "core/settings.h"
#include "engine/ui.h"
#include "match/ctrl_game.h"
#include "match/ctrl_partida_online.h"
#include "match/ctrl_turnos_locos.h"
#include "screens/comportamientos_juego.h"
#include "screens/persistent.h"
#include "screens/piezas_ui.h"
#include "screens/tutorial.h"
#include "shell/juego_online.h"
#include "texts/text_codes.h"

namespace vorlix {
namespace {

// The board object: its origin and scale in the world. Cell centres in its own coordinates
// come from Ctrl_Caja::CentroCasilla.
constexpr float kEscalaCaja = 1.4f;
constexpr float kCajaY = -309;
// Board art in the board's coordinates: centre and size (one cell margin of 14 units).
constexpr float kTableroCentroY = 178;
constexpr vx::Vec2 kTableroTam{730, 628};
// Piece body in the board's coordinates (a cell is 101.67 x 99.63).
constexpr float kFichaTam = 92;
constexpr float kPunteroY = 500;
constexpr float kBandaArriba = 640;
constexpr float kBandaAbajo = -520;
constexpr float kBotonSacarY = -585;
// The turn's card beside the preview, in the pointer's coordinates (the preview is 129 wide).
constexpr vx::Vec2 kCartaTurnoTam{72, 83};
constexpr vx::Vec3 kCartaTurnoPos{72, 50, 0};
constexpr vx::Vec2 kIconoCartaTam{54, 54};
// The pull-out line: the orange of the pull-out buttons, lightened to read on the night sky.
constexpr vx::Color kColorAvisoSacar{1.0f, 0.78f, 0.42f, 1.0f};
// The end window: a strip between the table (its lower edge at -605) and the canvas's
// bottom edge.
constexpr float kFinY = -782;
constexpr vx::Vec2 kFinTam{1000, 320};

// Height of the centre of a board row, in the match object's coordinates.
float AlturaFila(const Ctrl_Caja& caja, int fila) {
    return kCajaY + caja.CentroCasilla({0, fila}).y * kEscalaCaja;
}

using ui::Imagen;

// The match screen's buttons are round-cornered squares with an icon.
constexpr float kBotonTam = 150;

// What the end of a match shows: the result badges and the crown above the board at once,
// the confetti of a win, and the end window with the result text and its buttons two seconds
// later. The window is a strip under the table, where the footer was, so that every cell of
// the board, and with it any marked line, stays in sight (the rating window, when it comes
// too, stands above the board).
void CrearResultado(vx::Engine& e, vx::Object& juego, Ctrl_Game& game) {
    vx::Object& resultado = e.Create("Resultado", &juego);
    resultado.localPosition = {0, 650, 0};
    auto insignia = [&](const char* nombre, const char* sprite, vx::Vec2 tam = {265, 300}) {
        vx::Object& o = Imagen(e, nombre, &resultado, sprite, tam).object();
        o.SetActive(false);
        return &o;
    };
    // Badges drawn at the proportions of their art: trophies and the defeat 300 x 340, the
    // draw 400 x 260.
    game.goWin1 = insignia("Win1", "trofeo_rojo");
    game.goWin2 = insignia("Win2", "trofeo_amarillo");
    game.goLose1 = insignia("Lose1", "derrota");
    game.goDraw = insignia("Draw", "empate", {400, 260});
    game.goCorona = &Imagen(e, "Corona", &resultado, "corona", {210, 154}, {0, 215, 0}).object();
    game.goCorona->SetActive(false);

    vx::Object& particulas = e.Create("ParticulasWin", &juego);
    particulas.Add<ParticulasWin>();
    static const char* const kConfeti[] = {"particula_confeti_roja", "particula_confeti_amarilla",
                                           "particula_confeti_azul", "particula_confeti_verde",
                                           "particula_confeti_rosa", "particula_estrella"};
    for (int i = 0; i < 24; ++i) {
        // Spread over the width and the top half; a fixed pattern, so every win looks alike.
        const float x = -500 + float((i * 379) % 1000);
        const float y = 100 + float((i * 613) % 860);
        const bool estrella = i % 6 == 5;
        vx::Image& c = Imagen(e, "Confeti" + std::to_string(i), &particulas, kConfeti[i % 6],
                              estrella ? vx::Vec2{44, 44} : vx::Vec2{28, 42}, {x, y, 0});
        c.object().localRotation.z = float(i * 47 % 360);
    }
    particulas.SetActive(false);
    game.goParticulasWin = &particulas;

    vx::Object& fin = e.Create("VentanaFin", &juego);
    fin.localPosition = {0, kFinY, 0};
    vx::Object& panel = Imagen(e, "Panel", &fin, "panel_fin", kFinTam).object();
    vx::Label& ganador = ui::Texto(e, "TxtGanador", &panel, "", {0, 88, 0}, {900, 100}, 72);
    game.txtGanador = &ui::Ajustado(ganador);  // a longer translation shrinks to the width
    vx::Object& replay = ui::BotonIcono(e, "BotReplay", &panel, "icono_replay", {-120, -62, 0}, 160,
                                        ui::Llamar(game, &Ctrl_Game::ClickReplay));
    // Enter at the end of a match plays again.
    replay.Add<vx::DefaultFocus>();
    vx::Object& home = ui::BotonIcono(e, "BotHome", &panel, "icono_inicio", {120, -62, 0}, 160,
                                      ui::Llamar(game, &Ctrl_Game::ClickHome));
    // Until the menu exists there is nowhere to go home to.
    if (!vx::Engine::HasScreen(kPantallaMenu)) {
        home.SetActive(false);
        replay.localPosition.x = 0;
    }
    fin.SetActive(false);
    game.vFin = &fin;
}

}  // namespace

vx::Object& CrearPlantillaFicha(vx::Engine& e, vx::Object* parent) {
    vx::Image& cuerpo = Imagen(e, "Ficha", parent, "ficha_roja", {kFichaTam, kFichaTam});
    vx::Object& raiz = cuerpo.object();
    CtrlFicha& f = raiz.Add<CtrlFicha>();
    f.sFichaP1 = "ficha_roja";
    f.sFichaP2 = "ficha_amarilla";
    f.imgFicha = &cuerpo;
    f.colorDesactivado = {0.40f, 0.40f, 0.46f, 1.0f};

    vx::Object& cara = e.Create("Cara", &raiz);
    cara.size = {kFichaTam, kFichaTam};
    f.cara = &cara;
    auto unaCara = [&](const char* nombre, const char* sprite, bool visible) {
        vx::Object& o = Imagen(e, nombre, &cara, sprite, {66, 66}).object();
        o.SetActive(visible);
        return &o;
    };
    f.caraNormal = unaCara("CaraNormal", "cara_normal", true);
    f.caraTriste = unaCara("CaraTriste", "cara_triste", false);
    f.caraContenta = unaCara("CaraContenta", "cara_contenta", false);
    f.caraAsustada = unaCara("CaraAsustada", "cara_asustada", false);

    auto unIcono = [&](const char* nombre, const char* sprite) {
        vx::Image& img = Imagen(e, nombre, &raiz, sprite, {76, 76});
        img.object().SetActive(false);
        return &img;
    };
    f.sBomba = unIcono("Bomba", "ficha_bomba");
    f.sMartillo = unIcono("Martillo", "ficha_martillo");
    f.sSacar = unIcono("Sacar", "icono_sacar");

    vx::Image& marca = Imagen(e, "MarcaGanador", &raiz, "marca_ganador", {128, 128});
    marca.object().Add<Ctrl_Marcador4Raya>();
    marca.object().SetActive(false);
    f.marcaGanador = &marca.object();
    f.imgGanador = &marca;
    return raiz;
}

vx::Object& CrearPlantillaPolvo(vx::Engine& e, vx::Object* parent) {
    vx::Image& img = Imagen(e, "PolvoFicha", parent, "polvo", {190, 190});
    img.object().Add<AnimPolvo>();
    return img.object();
}

// An effect that bursts out and fades: the bomb's explosion, a piece breaking.
vx::Object& CrearPlantillaEfecto(vx::Engine& e, vx::Object* parent, const char* nombre,
                                 const char* sprite, float tam, float duracion) {
    vx::Image& img = Imagen(e, nombre, parent, sprite, {tam, tam});
    img.object().Add<AnimPolvo>().duracion = duracion;
    return img.object();
}

vx::Object& CrearPlantillaExplosion(vx::Engine& e, vx::Object* parent) {
    return CrearPlantillaEfecto(e, parent, "Explosion", "explosion", 420, 0.5f);
}

vx::Object& CrearPlantillaRomperFicha(vx::Engine& e, vx::Object* parent) {
    return CrearPlantillaEfecto(e, parent, "RomperFicha", "romper_ficha", 200, 0.6f);
}

vx::Object& CrearPlantillaTurno(vx::Engine& e, vx::Object* parent) {
    vx::Image& fondo = Imagen(e, "TurnoLoco", parent, "carta_turno", {104, 120});
    Ctrl_TurnoLoco& carta = fondo.object().Add<Ctrl_TurnoLoco>();
    carta.sFichaRoja = "ficha_roja";
    carta.sFichaAmarilla = "ficha_amarilla";
    carta.sBomba = "icono_bomba";
    carta.sMartillo = "icono_martillo";
    carta.sSacar = "icono_sacar";
    carta.sTorcido = "icono_torcido";
    carta.imgFicha = &Imagen(e, "Ficha", &fondo.object(), "ficha_roja", {76, 76});
    vx::Image& icono = Imagen(e, "Icono", &fondo.object(), "icono_bomba", {56, 56});
    icono.object().SetActive(false);
    carta.imgIcono = &icono;
    carta.posYObj = 0;
    return fondo.object();
}

namespace {

// Where the match screen's parts stand, in the coordinates of their parents: the match object
// (centred), the header (top edge) and the footer (bottom edge).
struct Disposicion {
    // The table under the board, across the whole window.
    vx::Vec3 mesaPos;
    vx::Vec2 mesaTam;
    // One landing highlight per row.
    vx::Vec2 casillaTam;
    // Header: the turn text, the pull-out line under it, the face of who moves, the queue.
    vx::Vec3 turnoPos;
    vx::Vec2 turnoTam;
    float turnoLetra;
    vx::Vec3 avisoPos;
    vx::Vec2 avisoTam;
    float avisoLetra;
    vx::Vec3 caraPos;
    vx::Vec2 caraTam;
    vx::Vec3 colaPos;
    float colaEscala;
    // Footer: restart (classic rules) on the left, tutorial (crazy rules) on the right.
    vx::Vec3 reiniciarPos;
    vx::Vec3 tutorialPos;
    // The pull-out buttons' side.
    float sacarTam;
};

constexpr Disposicion kDisposicion{
    .mesaPos = {0, -545, 0},
    .mesaTam = {1080, 120},
    .casillaTam = {136, 136},
    .turnoPos = {40, -140, 0},
    .turnoTam = {640, 100},
    .turnoLetra = 64,
    .avisoPos = {0, -208, 0},
    .avisoTam = {1000, 56},
    .avisoLetra = 40,
    .caraPos = {-330, -140, 0},
    .caraTam = {110, 110},
    .colaPos = {45, -290, 0},
    .colaEscala = 0.75f,
    .reiniciarPos = {-420, 260, 0},
    .tutorialPos = {420, 260, 0},
    .sacarTam = 112,
};

// The same parts in landscape, in a 1920 x 1080 canvas: the match object (board, pointer,
// touch band, table, pull-out buttons) scaled to the height on the left, and a column on the
// right for the header, the footer's buttons and, once the match is decided, the result and
// the end window:
//
//    y   540 +-----------------------+-------------------+
//            |          (o)          |  [icon] turn      |  header (top edge)
//            | +-------------------+ |  . . queue . .    |
//            | | o  o  o  o  o  o  o| |    [trophy]      |  result, rating window
//            | | ...               | |  [result (r)(h)]  |  end window
//            | +-------------------+ |     [restart]     |  footer (bottom edge)
//            |  ======== table ===========================|
//       -370 |  advert banner                             |
//       -540 +-----------------------+-------------------+
//        x -960        -540     -165        400          960
struct Apaisado {
    vx::Vec3 juegoPos;
    float juegoEscala;
    float columnaX;  // the right column's centre
    vx::Vec3 cabeceraPos;
    float cabeceraEscala;
    vx::Vec3 reiniciarPos;  // from the canvas's centre, just above the table
    vx::Vec3 tutorialPos;
    float resultadoY;  // world heights in the column
    float finY;
    float finEscala;  // of the end window, within the match object
    float rateY;
    float rateEscala;
    float tutorialY;  // the tutorial's panel, centred over the whole screen
    float tutorialEscala;
};

// The match object fills the height above the advert banner (170 units at the bottom edge).
constexpr Apaisado kApaisado{
    .juegoPos = {-540, 100, 0},
    .juegoEscala = 0.74f,
    .columnaX = 400,
    .cabeceraPos = {400, -10, 0},
    .cabeceraEscala = 0.8f,
    .reiniciarPos = {-230, -174, 0},
    .tutorialPos = {230, -174, 0},
    .resultadoY = 230,
    .finY = -115,
    .finEscala = 1.0f,
    .rateY = 255,
    .rateEscala = 0.8f,
    .tutorialY = 75,
    .tutorialEscala = 0.56f,
};

constexpr vx::Vec3 kResultadoPos{0, 650, 0};

// The two tables, the board with its back and its frame, and the touch band's markers.
Ctrl_Caja& CrearTablero(vx::Engine& e, vx::Object& juego, Ctrl_Game& game) {
    const Disposicion& d = kDisposicion;
    game.goMesaClasico =
        &Imagen(e, "MesaClasico", &juego, "mesa_clasico", d.mesaTam, d.mesaPos).object();
    game.goMesaLoco = &Imagen(e, "MesaLoco", &juego, "mesa_loco", d.mesaTam, d.mesaPos).object();
    // The table runs from one side of the window to the other.
    game.goMesaClasico->Add<vx::FillScreen>();
    game.goMesaLoco->Add<vx::FillScreen>();

    vx::Object& cajaObj = e.Create("Caja", &juego);
    cajaObj.localPosition = {0, kCajaY, 0};
    cajaObj.scale = kEscalaCaja;
    Ctrl_Caja& caja = cajaObj.Add<Ctrl_Caja>();
    caja.ctrlGame = &game;
    caja.pfFicha = CrearPlantillaFicha;
    game.ctrlCaja = &caja;
    // The back of the board shows through the holes; pieces are created after it, under the
    // board object, and the frame in front of them is the next object.
    Imagen(e, "TableroFondo", &cajaObj, "tablero_fondo", kTableroTam, {0, kTableroCentroY, 0});
    vx::Object& frente = e.Create("CajaFrente", &juego);
    frente.localPosition = {0, kCajaY, 0};
    frente.scale = kEscalaCaja;
    Imagen(e, "TableroFrente", &frente, "tablero_frente", kTableroTam, {0, kTableroCentroY, 0});

    vx::Object& bandaMax = e.Create("PosYMaxJugar", &juego);
    bandaMax.localPosition = {0, kBandaArriba, 0};
    vx::Object& bandaMin = e.Create("PosYMinJugar", &juego);
    bandaMin.localPosition = {0, kBandaAbajo, 0};
    game.posYMaxJugar = &bandaMax;
    game.posYMinJugar = &bandaMin;
    return caja;
}

// The pointer with the next piece, the turn's card and the landing highlights.
void CrearPuntero(vx::Engine& e, vx::Object& juego, Ctrl_Game& game, const Ctrl_Caja& caja) {
    // The pointer starts over column 3, the middle of the board.
    vx::Object& punteroObj = e.Create("FichaActual", &juego);
    punteroObj.localPosition = {0, kPunteroY, 0};
    Ctrl_FichaActual& puntero = punteroObj.Add<Ctrl_FichaActual>();
    game.fichaAct = &puntero;
    vx::Object& visual = e.Create("Visual", &punteroObj);
    visual.Add<AparicionPuntero>().puntero = &puntero;
    Imagen(e, "Flecha", &visual, "puntero", {56, 32}, {0, -98, 0});
    vx::Object& siguiente = e.Copy(CrearPlantillaFicha, &visual);
    siguiente.scale = kEscalaCaja;
    game.ctrFichaSiguiente = siguiente.Get<CtrlFicha>();
    // The turn's card on a special turn, at the preview's upper right: close enough to read
    // as one sign, and inside the screen over the outer columns.
    vx::Image& carta =
        Imagen(e, "CartaTurno", &visual, "carta_turno", kCartaTurnoTam, kCartaTurnoPos);
    game.goCartaTurno = &carta.object();
    game.imgCartaTurno = &Imagen(e, "Icono", &carta.object(), "icono_sacar", kIconoCartaTam);
    carta.object().SetActive(false);

    // One landing highlight per row, riding on the pointer at the rows' heights.
    vx::Object& casillasObj = e.Create("Casillas", &punteroObj);
    Ctrl_CasillaSelect& casillas = casillasObj.Add<Ctrl_CasillaSelect>();
    for (int fila = 0; fila < caja.numPosicionesY; ++fila) {
        vx::Image& c = Imagen(e, "Casilla" + std::to_string(fila), &casillasObj, "casilla",
                              kDisposicion.casillaTam, {0, AlturaFila(caja, fila) - kPunteroY, 0});
        c.object().SetActive(false);
        casillas.lCasillas.emplace_back(&c);
    }
    game.casillaSelect = &casillas;
}

// Header: whose turn it is, and the queue of turns.
vx::Object& CrearCabecera(vx::Engine& e, Ctrl_Game& game) {
    const Disposicion& d = kDisposicion;
    vx::Object& cabecera = e.Create("Cabecera");
    cabecera.anchor = vx::Anchor::Top;
    cabecera.Add<vx::CanvasGroup>();
    game.txtTurno = &ui::Texto(e, "TxtTurno", &cabecera, "", d.turnoPos, d.turnoTam, d.turnoLetra);
    // Under the turn text, what a pull-out turn allows; it shrinks to fit in every language.
    vx::Label& aviso =
        ui::Ajustado(ui::Etiqueta(e, "AvisoSacar", &cabecera, text_codes::MATCH_PULL_OUT_HINT,
                                  d.avisoPos, d.avisoTam, d.avisoLetra, kColorAvisoSacar));
    aviso.object().SetActive(false);
    game.goAvisoSacar = &aviso.object();
    game.imgTurnoHumano =
        &Imagen(e, "ImgTurnoHumano", &cabecera, "turno_humano", d.caraTam, d.caraPos);
    game.imgTurnoCPU = &Imagen(e, "ImgTurnoCPU", &cabecera, "turno_cpu", d.caraTam, d.caraPos);
    game.imgTurnoCPU->object().SetActive(false);

    vx::Object& turnosObj = e.Create("TurnosLocos", &cabecera);
    turnosObj.localPosition = d.colaPos;
    turnosObj.Add<vx::CanvasGroup>();
    Ctrl_TurnosLocos& turnos = turnosObj.Add<Ctrl_TurnosLocos>();
    vx::Object& layout = e.Create("Layout", &turnosObj);
    layout.scale = d.colaEscala;
    turnos.goLayout = &layout;
    turnos.pfTurnoLoco = CrearPlantillaTurno;
    turnos.game = &game;
    game.lTurnos = &turnos;
    return cabecera;
}

// Footer: restart (classic rules) and tutorial (crazy rules) buttons.
vx::Object& CrearPie(vx::Engine& e, Ctrl_Game& game) {
    const Disposicion& d = kDisposicion;
    vx::Object& pie = e.Create("Pie");
    pie.anchor = vx::Anchor::Bottom;
    pie.Add<vx::CanvasGroup>();
    game.botRestart = &ui::BotonIcono(e, "BotRestart", &pie, "icono_reiniciar", d.reiniciarPos,
                                      kBotonTam, ui::Llamar(game, &Ctrl_Game::ClickRestart));
    game.botTuto = &ui::BotonIcono(e, "BotTuto", &pie, "icono_tutorial", d.tutorialPos, kBotonTam,
                                   ui::Llamar(game, &Ctrl_Game::ClickMostrarTutorial));
    return pie;
}

// One pull-out button under each column, below the touch band so that a press on one is
// not also a drop.
void CrearBotonesSacar(vx::Engine& e, vx::Object& juego, Ctrl_Game& game, const Ctrl_Caja& caja) {
    for (int c = 0; c < caja.numPosicionesX; ++c) {
        vx::Object& b =
            ui::BotonIcono(e, "BotSacar" + std::to_string(c), &juego, "boton_sacar",
                           {caja.CentroCasilla({c, 0}).x * kEscalaCaja, kBotonSacarY, 0},
                           kDisposicion.sacarTam, ui::Llamar(game, &Ctrl_Game::ClickSacarFicha, c));
        b.SetActive(false);
        game.lBotonesSacarFicha.emplace_back(&b);
    }
}

// Effects, sounds and music.
void AsignarEfectosYSonidos(Ctrl_Game& game) {
    game.pfPolvoFicha = CrearPlantillaPolvo;
    game.pfExplosion = CrearPlantillaExplosion;
    game.pfRomperFicha = CrearPlantillaRomperFicha;
    game.audio_colocarFicha = Sonidos::Obt("land");
    game.lAudiosFichas1 = {Sonidos::Obt("drop")};
    game.lAudiosFichas2 = {Sonidos::Obt("drop")};
    game.audio_marcar4 = Sonidos::Obt("mark4");
    game.audio_explosion = Sonidos::Obt("bomb");
    game.audio_romper = Sonidos::Obt("break");
    game.audio_win = Sonidos::Obt("win");
    game.audio_lose = Sonidos::Obt("lose");
    game.audio_llorar = Sonidos::Obt("cry");
    game.audio_susto = Sonidos::Obt("scare");
    game.audio_game = Sonidos::Obt("music_game");
}

// Puts the match screen's parts where the window's shape wants them. A piece in flight, the
// pointer and the touch band move with the match object; the pointer's target, a world x,
// is carried over to the same column.
void Disponer(bool apaisada, vx::Object& juego, vx::Object& cabecera, vx::Object& pie,
              vx::Object& frenteCaja, Ctrl_Game& game) {
    const Disposicion& d = kDisposicion;
    const Apaisado& a = kApaisado;
    Ctrl_Caja& caja = *game.ctrlCaja;
    const bool conColumnas = !caja.ObtColumnas().empty();  // made by the board's Start
    int columna = -1;
    if (conColumnas) {
        float mejor = 0;
        for (int c = 0; c < caja.numPosicionesX; ++c) {
            const float dist = std::abs(caja.ObtPosXColumna(c) - game.fichaAct->posXObj);
            if (columna < 0 || dist < mejor) {
                columna = c;
                mejor = dist;
            }
        }
    }

    juego.localPosition = apaisada ? a.juegoPos : vx::Vec3{};
    juego.scale = apaisada ? a.juegoEscala : 1.0f;
    const float s = juego.scale;
    // A world point in the match object's coordinates.
    const auto enJuego = [&](float x, float y) {
        return vx::Vec3{(x - juego.localPosition.x) / s, (y - juego.localPosition.y) / s, 0};
    };
    // The table still runs across the whole window, under the column too.
    for (vx::Object* mesa : {game.goMesaClasico.get(), game.goMesaLoco.get()})
        mesa->localPosition = apaisada ? vx::Vec3{enJuego(0, 0).x, d.mesaPos.y, 0} : d.mesaPos;
    frenteCaja.localPosition = caja.object().position();
    frenteCaja.scale = caja.object().WorldScale();
    game.goWin1->parent()->localPosition =
        apaisada ? enJuego(a.columnaX, a.resultadoY) : kResultadoPos;
    game.vFin->localPosition = apaisada ? enJuego(a.columnaX, a.finY) : vx::Vec3{0, kFinY, 0};
    game.vFin->scale = apaisada ? a.finEscala : 1.0f;

    cabecera.localPosition = apaisada ? a.cabeceraPos : vx::Vec3{};
    cabecera.scale = apaisada ? a.cabeceraEscala : 1.0f;
    // In landscape the footer stands on the table, whatever the window's height.
    pie.anchor = apaisada ? vx::Anchor::Center : vx::Anchor::Bottom;
    pie.localPosition = apaisada ? vx::Vec3{a.columnaX, 0, 0} : vx::Vec3{};
    game.botRestart->localPosition = apaisada ? a.reiniciarPos : d.reiniciarPos;
    game.botTuto->localPosition = apaisada ? a.tutorialPos : d.tutorialPos;

    if (GameManager::Instance && GameManager::Instance->vRate)
        if (vx::Object* panel = GameManager::Instance->vRate->Find("Panel")) {
            panel->localPosition =
                apaisada ? vx::Vec3{a.columnaX, a.rateY, 0} : vx::Vec3{0, kRatePanelY, 0};
            panel->scale = apaisada ? a.rateEscala : 1.0f;
        }
    if (vx::Object* panel = game.vTutorial->Find("Panel")) {
        panel->localPosition = {0, apaisada ? a.tutorialY : kPanelTutorialY, 0};
        panel->scale = apaisada ? a.tutorialEscala : 1.0f;
    }

    if (!conColumnas) return;
    game.fichaAct->posXObj = caja.ObtPosXColumna(columna);
    game.fichaAct->ColocarInsta();
    // The columns on screen, taken again: the board took them at its Start, which may have
    // come after the window's new size but before this layout (the first frame of a window).
    const vx::Camera& camara = juego.engine().camera();
    caja.posXPantallas.clear();
    for (const vx::Ref<vx::Object>& marcador : caja.ObtColumnas())
        caja.posXPantallas.push_back(camara.WorldToScreen(marcador->position()).x);
}

}  // namespace

// The parts are made in drawing order: what comes later draws over what came before and
// takes taps first.
// An online match: the room's rules, the session tied to the controller, and over the board
// the friend's countdown and the way out.
void CrearPartidaOnline(vx::Engine& e, online::Session& s, Ctrl_Game& game) {
    GameManager::Instance->modoLoco = s.loco();
    GameManager::Instance->numJugadores = 2;
    vx::Object& raiz = e.Create("PartidaOnline");
    Ctrl_PartidaOnline& ctrl = raiz.Add<Ctrl_PartidaOnline>();
    ctrl.Conectar(s, game);
    game.lTurnos->sorteo = [c = vx::Ref<Ctrl_PartidaOnline>(&ctrl)](int i) {
        return c ? c->Carta(i) : TipoTurno::normal;
    };
    vx::Object& espera = e.Create("EsperaAmigo", &raiz);
    ui::Ajustado(ui::Etiqueta(e, "TxtEsperaAmigo", &espera, text_codes::ONLINE_FRIEND_AWAY,
                              {0, 360, 0}, {940, 90}, 56));
    ctrl.txtSegundos = &ui::Texto(e, "TxtSegundos", &espera, "", {0, 260, 0}, {400, 90}, 56);
    espera.SetActive(false);
    ctrl.goEsperaAmigo = &espera;
    vx::Label& conectando = ui::Ajustado(ui::Etiqueta(
        e, "TxtConectando", &raiz, text_codes::ONLINE_CONNECTING, {0, 360, 0}, {940, 90}, 56));
    conectando.object().SetActive(false);
    ctrl.goConectando = &conectando.object();
    vx::Object& salir = ui::Boton(e, "BotSalirOnline", &raiz, "boton_secundario", {0, 130, 0},
                                  {400, 130}, ui::Llamar(ctrl, &Ctrl_PartidaOnline::ClickSalir));
    ui::Ajustado(ui::Etiqueta(e, "Texto", &salir, text_codes::ONLINE_LEAVE, {}, {340, 100}, 52));
    salir.SetActive(false);
    ctrl.botSalir = &salir;
}

void ConstruirJuegoVorlix(vx::Engine& e) {
    CrearObjetoPersistente(e);
    e.Create("OpcionesDebug").Add<OpcionesDebug>();
    // First among the screen's own roots, so that a new layout comes before their Update.
    ui::Orientacion& orientacion = e.Create("Orientacion").Add<ui::Orientacion>();

    Imagen(e, "Fondo", nullptr, "fondo", {1600, 2600}).object().Add<vx::FillScreen>().mode =
        vx::FillScreen::Mode::Cover;

    // The match: controller, table, board, touch band and pointer.
    vx::Object& juego = e.Create("Juego");
    Ctrl_Game& game = juego.Add<Ctrl_Game>();
    juego.Add<Ctrl_IA4Raya>().ctrlGame = &game;
    juego.Add<ToqueTemprano>().game = &game;
    juego.Add<vx::Animator>();
    Ctrl_Caja& caja = CrearTablero(e, juego, game);
    CrearPuntero(e, juego, game, caja);
    vx::Object& cabecera = CrearCabecera(e, game);
    vx::Object& pie = CrearPie(e, game);

    // A pulled-out piece slides out of the board in front of its frame, the table and the
    // footer: this layer comes after them and stands where the board stands.
    vx::Object& frenteCaja = e.Create("FrenteCaja");
    frenteCaja.localPosition = caja.object().localPosition;
    frenteCaja.scale = kEscalaCaja;
    game.goFrenteCaja = &frenteCaja;

    CrearResultado(e, juego, game);
    {
        vx::Ref<vx::Object> arriba = &cabecera, abajo = &pie;
        juego.Get<vx::Animator>()->animations["quitar"] = [arriba, abajo](vx::Animator&) {
            return QuitarCabeceraYPie(arriba, abajo, 0.3f);
        };
    }
    CrearBotonesSacar(e, juego, game, caja);
    AsignarEfectosYSonidos(game);

    // Last, so that it draws over everything and its buttons take taps first.
    game.vTutorial = &CrearVentanaTutorial(e, nullptr);

    {
        vx::Ref<vx::Object> j = &juego, c = &cabecera, p = &pie, f = &frenteCaja;
        vx::Ref<Ctrl_Game> g = &game;
        orientacion.aplicar = [j, c, p, f, g](bool apaisada) {
            if (j && c && p && f && g) Disponer(apaisada, *j, *c, *p, *f, *g);
        };
    }

    if (online::Session* s = JuegoOnline::Sesion();
        s && s->phase() == online::Session::Phase::Playing)
        CrearPartidaOnline(e, *s, game);

    if (vx::Settings::Has("debug_moves")) {
        JugadasDebug& jugadas = e.Create("JugadasDebug").Add<JugadasDebug>();
        jugadas.game = &game;
        jugadas.columnas = JugadasDebug::Leer(vx::Settings::Get("debug_moves"));
    }
}

namespace {
[[maybe_unused]] const bool kJuegoRegistrado =
    (vx::Engine::RegisterScreen(kPantallaJuego, ConstruirJuegoVorlix), true);
}  // namespace

}  // namespace vorlix
