/*
 * Keeps the match board as two parallel matrices, one of owners (0 for a free cell, otherwise the
 * player's number) and one of the pieces themselves. Start sizes both and must run before a drop.
 * A click becomes the nearest column, then its lowest free row, then a copied piece that falls
 * while its cell is already taken. Removing a piece and lowering those above it are separate
 * steps. Comprobar4Raya gathers the winning pieces from the matrices, and Marcar4Raya then
 * animates what that last scan collected.
 */
#include "board/ctrl_caja.h"

#include <cmath>
#include <string>

#include "board/ctrl_ficha.h"
#include "core/log.h"
#include "match/ctrl_game.h"

namespace vorlix {
namespace {
// A column or a cell outside the board is the caller's mistake: one error line naming the
// operation, and the caller gets the operation's failure value.
void FueraDelTablero(const char* operacion, const std::string& que) {
    vx::Log::Error(std::string(operacion) + ": " + que + " is not on the board");
}
}  // namespace

void Ctrl_Caja::Start() {
    IniciasPosOcupadas();
    lObjColumnas.clear();
    // One marker per column, all at row 0: only their x is used, in world space by ObtPosXColumna
    // and in screen space for clicks.
    for (int i = 0; i < numPosicionesX; ++i) {
        vx::Object& marcador = engine().Create("Columna" + std::to_string(i), &object());
        marcador.localPosition = CentroCasilla({i, 0});
        lObjColumnas.emplace_back(&marcador);
    }
    TomarPosicionesPantalla();
}

void Ctrl_Caja::TomarPosicionesPantalla() {
    const vx::Camera& camara = engine().camera();
    posXPantallas = {};
    for (const auto& marcador : lObjColumnas)
        posXPantallas.push_back(camara.WorldToScreen(marcador->position()).x);
    // Remembered together with the columns, since Update and NextUpdate compare against it to tell
    // whether posXPantallas is out of date.
    pantallaTomada_ = camara.screenSize;
}

void Ctrl_Caja::Update() {
    // Kept from the start of the match; only a new window size moves the columns on screen.
    if (!(engine().camera().screenSize == pantallaTomada_)) TomarPosicionesPantalla();
}

// Makes the same test as Update, so the board counts as moving only while a new window size waits
// to be taken in. Keep the two conditions in step.
vx::Motion Ctrl_Caja::NextUpdate() const {
    return engine().camera().screenSize == pantallaTomada_ ? vx::Motion::Still : vx::Motion::Moving;
}

void Ctrl_Caja::IniciasPosOcupadas() {
    mPosicionesEstado = MatrizInt(numPosicionesX, numPosicionesY);
    mFichas = MatrizFichas(numPosicionesX, numPosicionesY);
}

// Column numbers run against the x axis and rows along the y axis: with v0.x = 3 and a column step
// of 1, column 2 is centred at x = 1.
vx::Vec3 Ctrl_Caja::CentroCasilla(Casilla c) const {
    return {v0.x - PasoColumna() * float(c.x), v0.y + PasoFila() * float(c.y), v0.z};
}

float Ctrl_Caja::ObtPosXColumna(int colAct) const {
    if (colAct >= 0 && size_t(colAct) < lObjColumnas.size())
        return lObjColumnas[size_t(colAct)]->position().x;
    FueraDelTablero("ObtPosXColumna", "column " + std::to_string(colAct));
    return object().position().x;
}

// Compares x only, so a click far to one side still picks the outermost column. On a tie the lower
// index wins, as the test is strict: with columns at 100 and 200, a pointer at 150 gives the
// first. The result is -1 only when no columns have been recorded.
int Ctrl_Caja::ObtColumnaCLickMasCercana() const {
    const float x = engine().pointer().position.x;
    int mejor = -1;
    float mejorDist = 0;
    for (size_t i = 0; i < posXPantallas.size(); ++i) {
        const float d = std::abs(x - posXPantallas[i]);
        if (mejor < 0 || d < mejorDist) {
            mejor = int(i);
            mejorDist = d;
        }
    }
    return mejor;
}

bool Ctrl_Caja::ClickPantalla(TipoFicha tipo) {
    const int columna = ObtColumnaCLickMasCercana();
    if (columna < 0) return false;
    return CrearFichaColumna(columna, ctrlGame->turnoPlayerI, tipo);
}

bool Ctrl_Caja::ComprobarColumna(int iColumna, const char* operacion) const {
    if (iColumna >= 0 && iColumna < mPosicionesEstado.columnas()) return true;
    FueraDelTablero(operacion, "column " + std::to_string(iColumna));
    return false;
}

bool Ctrl_Caja::ComprobarCasilla(int x, int y, const char* operacion) const {
    if (mPosicionesEstado.Dentro(x, y)) return true;
    FueraDelTablero(operacion, "cell [" + std::to_string(x) + ", " + std::to_string(y) + "]");
    return false;
}

// Returns false, creating nothing, when the column is full or off the board. The cell is marked as
// soon as the piece is made, not when it lands, so a second drop into the column meanwhile finds
// the next row up.
bool Ctrl_Caja::CrearFichaColumna(int iColumna, int iJugador, TipoFicha tipo) {
    const int fila = BuscarPosLibreColumna(iColumna);
    if (fila < 0) return false;
    CtrlFicha* ficha = CrearFichaCoordinadas({iColumna, fila}, iJugador, tipo);
    ficha->posX = iColumna;
    ficha->posY = fila;
    // Special pieces stay out of both matrices; their effect applies when they land.
    if (tipo == TipoFicha::Normal) {
        mPosicionesEstado(iColumna, fila) = iJugador;
        mFichas(iColumna, fila) = ficha;
    }
    return true;
}

CtrlFicha* Ctrl_Caja::CrearFichaCoordinadas(Casilla vCoord, int iJugador, TipoFicha tipo) {
    // BajarColumna later lowers a piece's target by movYFicha, so it has to equal the row spacing
    // CentroCasilla used for that target.
    movXFicha = PasoColumna();
    movYFicha = PasoFila();
    return CrearFichaPosicion(CentroCasilla(vCoord), iJugador, tipo);
}

// Only the height of vPos is used, as the target of the fall; x and z come from the preview, which
// must therefore already stand over the chosen column. pfFicha must carry a CtrlFicha, as the
// result is used unchecked.
CtrlFicha* Ctrl_Caja::CrearFichaPosicion(vx::Vec3 vPos, int iJugador, TipoFicha tipo) {
    // The piece starts at the preview, which stands over the chosen column, and falls straight
    // down from there.
    const vx::Vec3 inicio = ctrlGame->ctrFichaSiguiente->object().position();
    vx::Object& copia = engine().CopyAt(pfFicha, inicio, &object());
    CtrlFicha* ficha = copia.GetInChildren<CtrlFicha>();
    ficha->SetJugador(iJugador);
    ficha->SetTipo(tipo);
    ficha->posYObj = vPos.y;
    ficha->moviendo = true;
    ficha->ctrlGame = ctrlGame;
    return ficha;
}

// Searches upwards from row 0. A full column gives -1 silently, while a column off the board gives
// -1 with an error line.
int Ctrl_Caja::BuscarPosLibreColumna(int iColumna) const {
    if (!ComprobarColumna(iColumna, "BuscarPosLibreColumna")) return -1;
    for (int y = 0; y < mPosicionesEstado.filas(); ++y)
        if (mPosicionesEstado(iColumna, y) == 0) return y;
    return -1;
}

// Frees the cell in both matrices and hands the piece to the caller without destroying it. The
// pieces above stay where they are until BajarColumna is called. An already free cell gives an
// empty reference.
vx::Ref<CtrlFicha> Ctrl_Caja::VaciarCasilla(int x, int y) {
    if (!ComprobarCasilla(x, y, "VaciarCasilla")) return nullptr;
    vx::Ref<CtrlFicha> ficha = mFichas(x, y);
    mPosicionesEstado(x, y) = 0;
    mFichas(x, y) = nullptr;
    return ficha;
}

vx::Ref<CtrlFicha> Ctrl_Caja::SacarFichaFondo(int x) {
    if (!ComprobarCasilla(x, 0, "SacarFichaFondo")) return nullptr;
    return VaciarCasilla(x, 0);
}

// Moves each piece above alturaMin down by one row, whatever gaps lie between. Owners 0, 1, 2, 0
// from row 0 up become 1, 2, 0, 0 with alturaMin 0. The cell at alturaMin should be emptied first,
// because its entry is overwritten when the one above is occupied.
void Ctrl_Caja::BajarColumna(int x, int alturaMin, float velocidad) {
    if (!ComprobarCasilla(x, alturaMin, "BajarColumna")) return;
    for (int a = alturaMin; a <= mPosicionesEstado.filas() - 2; ++a) {
        if (mPosicionesEstado(x, a + 1) == 0) continue;
        mPosicionesEstado(x, a) = mPosicionesEstado(x, a + 1);
        mFichas(x, a) = mFichas(x, a + 1);
        if (CtrlFicha* f = mFichas(x, a).get()) {
            // The target is lowered, not the current position, so a piece still falling simply
            // carries on to a row further down.
            f->posYObj -= movYFicha;
            f->velMov = velocidad;
            f->moviendo = true;
            f->posY = a;
        }
        mPosicionesEstado(x, a + 1) = 0;
        mFichas(x, a + 1) = nullptr;
    }
}

// Pieces still in the air count as placed, because their cells were marked when they were dropped;
// special pieces do not appear.
reglas::Estado Ctrl_Caja::ObtEstado() const {
    reglas::Estado e;
    // Before the board starts its matrices are empty, and so is the state.
    for (int x = 0; x < reglas::kColumnas && x < mPosicionesEstado.columnas(); ++x)
        for (int y = 0; y < reglas::kFilas && y < mPosicionesEstado.filas(); ++y)
            e(x, y) = mPosicionesEstado(x, y);
    return e;
}

Coordenadas Ctrl_Caja::LineaVertical(int iVertical) const {
    return lineas::Vertical(numPosicionesX, numPosicionesY, iVertical);
}
Coordenadas Ctrl_Caja::LineaHorizontal(int iHorizontal) const {
    return lineas::Horizontal(numPosicionesX, numPosicionesY, iHorizontal);
}
Coordenadas Ctrl_Caja::LineaDiagonalDescendente(int iDiagonal) const {
    return lineas::DiagonalDescendente(numPosicionesX, numPosicionesY, iDiagonal);
}
Coordenadas Ctrl_Caja::LineaDiagonalAscendente(int iDiagonal) const {
    return lineas::DiagonalAscendente(numPosicionesX, numPosicionesY, iDiagonal);
}

int Ctrl_Caja::ComprobarVertical(int iVertical) {
    return Comprobar4RayaListaCoordenadas(LineaVertical(iVertical));
}
int Ctrl_Caja::ComprobarHorizontal(int iHorizontal) {
    return Comprobar4RayaListaCoordenadas(LineaHorizontal(iHorizontal));
}
int Ctrl_Caja::ComprobarDiagonalDescendente(int iDiagonal) {
    return Comprobar4RayaListaCoordenadas(LineaDiagonalDescendente(iDiagonal));
}
int Ctrl_Caja::ComprobarDiagonalAscendente(int iDiagonal) {
    return Comprobar4RayaListaCoordenadas(LineaDiagonalAscendente(iDiagonal));
}

// Adds to lFichas4Raya and the two player flags without clearing them; only Comprobar4Raya resets
// them. The whole line is checked first, so one with a cell off the board returns -1 and records
// nothing.
int Ctrl_Caja::Comprobar4RayaListaCoordenadas(const Coordenadas& lCoordenadas) {
    for (const Casilla c : lCoordenadas)
        if (!ComprobarCasilla(c.x, c.y, "Comprobar4RayaListaCoordenadas")) return -1;
    return lineas::BuscarCuatros(
        lCoordenadas, [&](Casilla c) { return mPosicionesEstado(c.x, c.y); },
        [&](size_t i, int dueno) {
            (dueno == 2 ? turnoP2completa : turnoP1completa) = true;
            // The four cells ending here, newest first; a longer run adds each new four.
            for (size_t k = 0; k < 4; ++k) {
                // A run of five gives cells 3, 2, 1, 0 and then 4, 3, 2, 1, so the list can hold
                // the same piece more than once.
                const Casilla c = lCoordenadas[i - k];
                lFichas4Raya.push_back(mFichas(c.x, c.y));
            }
            return true;
        });
}

int Ctrl_Caja::Comprobar4Raya() {
    lFichas4Raya = {};
    turnoP1completa = false;
    turnoP2completa = false;
    bool encontrada = false;
    // Every line is scanned, so that all the fours on the board are collected.
    lineas::ParaCadaLinea(numPosicionesX, numPosicionesY, [&](lineas::Direccion d, int i) {
        const Coordenadas linea = lineas::DeDireccion(d, numPosicionesX, numPosicionesY, i);
        // The scan has to run for its side effects even after a find, which a short-circuiting ||
        // would skip. A refused line returns -1 and does not count as a find.
        encontrada |= Comprobar4RayaListaCoordenadas(linea) > 0;
    });
    if (encontrada) {
        // Lowering a column moves several pieces at once and can complete a four for both players,
        // which counts as a draw.
        if (turnoP1completa && turnoP2completa) return kEmpate;
        return turnoP1completa ? 1 : 2;
    }
    // Reached only without a four: one free cell keeps the match going, and a full board is a
    // draw.
    for (int x = 0; x < numPosicionesX; ++x)
        for (int y = 0; y < numPosicionesY; ++y)
            if (mPosicionesEstado(x, y) == 0) return kSigueJugando;
    return kEmpate;
}

// Each piece gets its place in the list as its wait value, 0, 1, 2 and so on, so the marking
// follows the order of collection. An empty reference is skipped but still uses up its number.
void Ctrl_Caja::Marcar4Raya() {
    for (size_t k = 0; k < lFichas4Raya.size(); ++k)
        if (CtrlFicha* ficha = lFichas4Raya[k].get())
            ficha->StartSequence(ficha->EsperarYMarcarGanador(float(k)));
}

}  // namespace vorlix
