#pragma once
// The board of the match screen: the board matrix and the matrix of piece objects, where each
// column stands on screen, drops into columns, and the four-in-a-row check.
//
// Both matrices are addressed [x, y] (see board/types.h): x the column, 0 at the left; y the
// row, 0 at the bottom. In the board's own (local) coordinates the cell centres are
// (CentroCasilla)
//
//   x of column i = v0.x - movXFicha * i       -305, -203.33, ... 0 ... +305
//   y of row j    = v0.y + movYFicha * j       -71, 28.63, 128.27, 227.90, 327.53, 427.17
//
// with v0 = (-305, -71, 0), movXFicha = v0.x / (columns / 2 - 1/2) = -101.6667 and
// movYFicha = movXFicha * -0.98 = 99.6333. The column markers stand at the centres of row 0,
// pieces come to rest at their cell's centre, and the screen puts the landing highlights at the
// rows' centres. The board object's own placement and scale on the screen come from the
// screen data.
//
// The lines that the check scans are those of board/lineas.h.
#include <vector>

#include "board/lineas.h"
#include "board/types.h"
#include "engine/engine.h"
#include "rules/reglas.h"

namespace vorlix {

class Ctrl_Game;
class CtrlFicha;

// The piece objects of the board, addressed [x, y] like the board matrix; a cell without a
// piece reads as none.
using MatrizFichas = Matriz<vx::Ref<CtrlFicha>>;

class Ctrl_Caja : public vx::Component {
  public:
    // Line-check results of Comprobar4Raya.
    static constexpr int kSigueJugando = -1;
    static constexpr int kEmpate = 3;

    // Screen data: the match controller (player to move, next-piece preview) and the piece
    // template copied for every new piece.
    vx::Ref<Ctrl_Game> ctrlGame;
    vx::Template pfFicha;

  private:
    vx::Vec3 v0{-305, -71, 0};

  public:
    int numPosicionesX = 7;
    int numPosicionesY = 6;
    MatrizInt mPosicionesEstado;
    MatrizFichas mFichas;
    // Horizontal screen position (pixels) of each column's marker, taken when the board starts
    // and taken again only when the window changes size (a turned phone, a resized window).
    std::vector<float> posXPantallas;
    float movXFicha = PasoColumna();
    float movYFicha = PasoFila();

    // The board starts: matrices, column markers and their screen positions.
    void Start() override;
    // Retakes the columns' screen positions after a change of the window's size.
    void Update() override;
    vx::Motion NextUpdate() const override;

    void IniciasPosOcupadas();
    // The centre of a cell in the board's own coordinates (the drawing above).
    vx::Vec3 CentroCasilla(Casilla c) const;
    // World x of the column's marker. A column outside the board (or before the board has
    // started) is one error line and the board's own x, its middle.
    float ObtPosXColumna(int colAct) const;
    // The column whose marker is nearest the primary pointer on screen (ties: the lower
    // column), or -1 when there are no columns.
    int ObtColumnaCLickMasCercana() const;
    // Drops a piece of the player to move into the column nearest the pointer.
    bool ClickPantalla(TipoFicha tipo);
    // Drops a piece into a column; false, and nothing happens, when the column is full or not
    // on the board.
    bool CrearFichaColumna(int iColumna, int iJugador, TipoFicha tipo);
    CtrlFicha* CrearFichaCoordinadas(Casilla vCoord, int iJugador, TipoFicha tipo);
    CtrlFicha* CrearFichaPosicion(vx::Vec3 vPos, int iJugador, TipoFicha tipo);
    // Lowest empty row of the column, or -1 when it is full; -1 and one error line when the
    // column is not on the board.
    int BuscarPosLibreColumna(int iColumna) const;

    // The board is the one writer of its matrices and of its pieces' cells: these keep the
    // board matrix, the piece matrix and each piece's posX, posY in step. A cell or column
    // outside the board changes nothing: one error line, and none handed back.
    //
    // Empties [x, y] of both matrices and hands back the piece that was there (or none), for
    // the caller to break, destroy or send away.
    vx::Ref<CtrlFicha> VaciarCasilla(int x, int y);
    // Takes the bottom piece of a column out of both matrices (the column is not shifted: see
    // BajarColumna) and hands it back.
    vx::Ref<CtrlFicha> SacarFichaFondo(int x);
    // After [x, alturaMin] was emptied: every piece above moves one row down in both matrices,
    // bottom first, and glides there at `velocidad`; the top cell of the stack ends empty.
    void BajarColumna(int x, int alturaMin, float velocidad);
    // The board matrix as the rules model sees it.
    reglas::Estado ObtEstado() const;

    // -1 play goes on; 1 or 2 that player has four in a line; 3 a draw (both players have a
    // line, or the board is full without one). Also collects the winning pieces.
    int Comprobar4Raya();
    int ComprobarVertical(int iVertical);
    int ComprobarHorizontal(int iHorizontal);
    int ComprobarDiagonalDescendente(int iDiagonal);
    int ComprobarDiagonalAscendente(int iDiagonal);
    // Scans one line: the player of the last four in a row found in it, or -1 (also, with one
    // error line, for a line that leaves the board, as ComprobarVertical(7) would).
    int Comprobar4RayaListaCoordenadas(const Coordenadas& lCoordenadas);
    // Lights up the winning pieces one after another, a quarter of a second apart.
    void Marcar4Raya();

    // The cells of each line, in scan order.
    Coordenadas LineaVertical(int iVertical) const;
    Coordenadas LineaHorizontal(int iHorizontal) const;
    Coordenadas LineaDiagonalDescendente(int iDiagonal) const;
    Coordenadas LineaDiagonalAscendente(int iDiagonal) const;

    // The pieces found by the last Comprobar4Raya, in marking order (a piece of a run longer
    // than four appears more than once).
    const std::vector<vx::Ref<CtrlFicha>>& ObtFichas4Raya() const { return lFichas4Raya; }
    // The column markers, index = column.
    const std::vector<vx::Ref<vx::Object>>& ObtColumnas() const { return lObjColumnas; }

  private:
    // The steps from one column's centre to the next and from one row's to the next.
    float PasoColumna() const { return v0.x / (float(numPosicionesX) * 0.5f - 0.5f); }
    float PasoFila() const { return PasoColumna() * -0.98f; }
    // Whether the column (the cell) is on the board; otherwise one error line that names the
    // operation asking.
    bool ComprobarColumna(int iColumna, const char* operacion) const;
    bool ComprobarCasilla(int x, int y, const char* operacion) const;
    void TomarPosicionesPantalla();

    std::vector<vx::Ref<vx::Object>> lObjColumnas;
    std::vector<vx::Ref<CtrlFicha>> lFichas4Raya;
    bool turnoP1completa = false;
    bool turnoP2completa = false;
    vx::Vec2 pantallaTomada_{};
};

}  // namespace vorlix
