// Where the end window and the rating window stand: at the end of a match both are open at
// once, and neither may hide a cell of the board (any of them can hold the marked line), nor
// the rating window the result text, on a phone or a tablet, upright or on its side.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/pref_keys.h"
#include "board/lineas.h"
#include "engine/ui.h"
#include "match/partida.h"

namespace vorlix {
namespace {

using prueba::Partida;

// A rectangle in world units.
struct Area {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Cruza(const Area& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool Dentro(const Area& o) const {
        return x0 >= o.x0 && x1 <= o.x1 && y0 >= o.y0 && y1 <= o.y1;
    }
};
std::ostream& operator<<(std::ostream& os, const Area& r) {
    return os << "[" << r.x0 << ", " << r.y0 << " .. " << r.x1 << ", " << r.y1 << "]";
}

Area Centrado(vx::Vec3 centro, vx::Vec2 tam) {
    return {centro.x - tam.x / 2, centro.y - tam.y / 2, centro.x + tam.x / 2, centro.y + tam.y / 2};
}

// The rectangle an object's picture, text or button fills on screen.
Area RectDe(const vx::Object& o) {
    const float s = std::abs(o.WorldScale());
    return Centrado(o.position(), {o.size.x * s, o.size.y * s});
}

// One drawn part of a window.
struct Parte {
    std::string nombre;
    Area rect;
};

// What a window draws: every shown object with a picture, a text or a button. Its backdrop
// (a button without action over everything) keeps taps away, and hides nothing as long as
// its tint lets at least half of what is beneath through.
void Partes(const vx::Object& o, const std::string& ruta, std::vector<Parte>& partes) {
    if (!o.activeSelf()) return;
    const std::string nombre = ruta.empty() ? o.name() : ruta + "/" + o.name();
    const auto* boton = o.Get<vx::Button>();
    const auto* img = o.Get<vx::Image>();
    const bool fondo = boton && !boton->onClick;
    const bool dibuja = (img && img->enabled) || o.Get<vx::Label>() || o.Get<vx::RawImage>() ||
                        (boton && boton->onClick);
    if (fondo ? img && img->enabled && img->color.a > 0.5f : dibuja)
        partes.push_back({nombre, RectDe(o)});
    for (const auto& c : o.children()) Partes(*c, nombre, partes);
}
std::vector<Parte> Partes(const vx::Object& ventana) {
    std::vector<Parte> partes;
    Partes(ventana, "", partes);
    return partes;
}

// Window sizes in pixels: the reference canvas's shape, a taller phone, tablets both ways
// and a phone on its side.
struct Pantalla {
    const char* nombre;
    vx::Vec2 pixeles;
};
void PrintTo(const Pantalla& p, std::ostream* os) {
    *os << p.nombre;
}
const Pantalla kPantallas[] = {
    {"phone 9:16 (the reference canvas)", {1080, 1920}},
    {"tall phone 9:20", {1080, 2400}},
    {"tablet 3:4", {1536, 2048}},
    {"tablet on its side 4:3", {2048, 1536}},
    {"phone on its side 16:9", {2400, 1080}},
};

class VentanasFin : public ::testing::TestWithParam<Pantalla> {
  protected:
    // A two-player match shown at the window size, player 1 to begin.
    void SetUp() override {
        p = std::make_unique<Partida>(2, 50);
        p->engine().camera().screenSize = GetParam().pixeles;
        p->h.Step();
    }
    // The visible world around the camera.
    Area Visible() const {
        const vx::Camera& cam = p->engine().camera();
        const vx::Vec2 half = cam.VisibleHalfSize();
        return Centrado(cam.position, {half.x * 2, half.y * 2});
    }
    // The rectangle of one cell of the board: a whole step of the grid, around its centre.
    Area Celda(Casilla c) const {
        const vx::Object& caja = p->caja->object();
        const float s = caja.WorldScale();
        const vx::Vec3 centro = caja.position() + p->caja->CentroCasilla(c) * s;
        return Centrado(centro, {std::abs(p->caja->movXFicha) * s, p->caja->movYFicha * s});
    }
    // Both windows' parts, each found on screen and clear of the other window; the rating
    // window also clear of the result text.
    std::vector<Parte> PartesAbiertas() {
        const vx::Object& fin = *p->game->vFin;
        const vx::Object& rate = *GameManager::Instance->vRate;
        EXPECT_TRUE(fin.activeInHierarchy());
        EXPECT_TRUE(rate.activeInHierarchy());
        std::vector<Parte> partes = Partes(fin);
        const std::vector<Parte> deRate = Partes(rate);
        EXPECT_GE(partes.size(), 4u);  // panel, result text, replay and home with their icons
        EXPECT_GE(deRate.size(), 4u);
        const Area texto = RectDe(p->game->txtGanador->object());
        for (const Parte& r : deRate) {
            EXPECT_FALSE(r.rect.Cruza(texto)) << r.nombre << " " << r.rect << " over the result";
            for (const Parte& f : partes)
                EXPECT_FALSE(r.rect.Cruza(f.rect)) << r.nombre << " over " << f.nombre;
        }
        partes.insert(partes.end(), deRate.begin(), deRate.end());
        for (const Parte& parte : partes)
            EXPECT_TRUE(parte.rect.Dentro(Visible()))
                << parte.nombre << " " << parte.rect << " off screen " << Visible();
        return partes;
    }

    std::unique_ptr<Partida> p;
};

const char* NombreDireccion(lineas::Direccion d) {
    switch (d) {
        case lineas::Direccion::Vertical:
            return "column";
        case lineas::Direccion::Horizontal:
            return "row";
        case lineas::Direccion::Descendente:
            return "descending diagonal";
        case lineas::Direccion::Ascendente:
            return "ascending diagonal";
    }
    return "";
}

// Every line that can hold four: the seven columns, the six rows and the six diagonals of
// each direction.
TEST_P(VentanasFin, NoCellOfAnyLineLiesUnderEitherWindow) {
    p->game->vFin->SetActive(true);
    GameManager::Instance->MostrarRate();
    p->h.Step();
    const std::vector<Parte> partes = PartesAbiertas();
    int lineasVistas = 0;
    lineas::ParaCadaLinea(
        p->caja->numPosicionesX, p->caja->numPosicionesY, [&](lineas::Direccion d, int i) {
            const Coordenadas linea =
                lineas::DeDireccion(d, p->caja->numPosicionesX, p->caja->numPosicionesY, i);
            if (linea.size() < 4) return;
            ++lineasVistas;
            for (const Casilla c : linea) {
                const Area celda = Celda(c);
                EXPECT_TRUE(celda.Dentro(Visible())) << "cell (" << c.x << "," << c.y << ")";
                for (const Parte& parte : partes)
                    EXPECT_FALSE(celda.Cruza(parte.rect))
                        << NombreDireccion(d) << " " << i << ": cell (" << c.x << "," << c.y << ") "
                        << celda << " under " << parte.nombre << " " << parte.rect;
            }
        });
    EXPECT_EQ(lineasVistas, 7 + 6 + 6 + 6);
}

// The same through a match played to its end: the marked pieces themselves, with the windows
// where the ending put them.
TEST_P(VentanasFin, TheMarkedPiecesOfAPlayedWinStayInSight) {
    for (int c : {1, 1, 2, 2, 3, 3, 4}) p->Jugar(c);  // player 1 along the bottom row
    ASSERT_EQ(p->game->ObtGanador(), 1);
    ASSERT_TRUE(p->h.StepUntil([&] { return p->game->vFin->activeInHierarchy(); }, 600));
    ASSERT_EQ(vx::Prefs::GetInt(PrefKeys::RateMostrado, 0), 0);
    const std::vector<Parte> partes = PartesAbiertas();
    const auto& marcadas = p->caja->ObtFichas4Raya();
    ASSERT_EQ(marcadas.size(), 4u);
    for (const auto& f : marcadas) {
        ASSERT_TRUE(f);
        const Area ficha = RectDe(f->object());
        EXPECT_TRUE(ficha.Dentro(Visible()));
        for (const Parte& parte : partes)
            EXPECT_FALSE(ficha.Cruza(parte.rect))
                << "piece (" << f->posX << "," << f->posY << ") under " << parte.nombre;
    }
}

std::string NombreDePantalla(const ::testing::TestParamInfo<Pantalla>& info) {
    const vx::Vec2 px = info.param.pixeles;
    return std::to_string(int(px.x)) + "x" + std::to_string(int(px.y));
}

INSTANTIATE_TEST_SUITE_P(Pantallas, VentanasFin, ::testing::ValuesIn(kPantallas), NombreDePantalla);

}  // namespace
}  // namespace vorlix
