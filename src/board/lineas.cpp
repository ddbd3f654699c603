/*
 * Builds the cell list of a vertical, horizontal or diagonal line from the board's size;
 * DeDireccion picks the builder.
 */
#include "board/lineas.h"

#include <algorithm>

namespace vorlix::lineas {

Coordenadas Vertical(int /*columnas*/, int filas, int i) {
    Coordenadas l;
    // A negative count cast to size_t would ask for a huge reserve, hence the floor of 0.
    l.reserve(size_t(std::max(filas, 0)));
    for (int y = 0; y < filas; ++y) l.push_back({i, y});
    return l;
}

Coordenadas Horizontal(int columnas, int /*filas*/, int j) {
    Coordenadas l;
    l.reserve(size_t(std::max(columnas, 0)));
    for (int x = 0; x < columnas; ++x) l.push_back({x, j});
    return l;
}

Coordenadas DiagonalDescendente(int columnas, int filas, int d) {
    Coordenadas l;
    l.reserve(size_t(std::max(std::min(columnas, filas), 0)));
    // Starts on the left edge, or on the top row once d exceeds filas - 1: on 7 × 6, d = 8 gives
    // (3, 5) to (6, 2).
    int x = std::max(d - filas + 1, 0);
    int y = std::min(d, filas - 1);
    for (; x < columnas && y >= 0; ++x, --y) l.push_back({x, y});
    return l;
}

Coordenadas DiagonalAscendente(int columnas, int filas, int d) {
    Coordenadas l;
    l.reserve(size_t(std::max(std::min(columnas, filas), 0)));
    // Starts on the left edge until d passes filas - 1, then on the bottom row: on 7 × 6, d = 8
    // gives (3, 0) to (6, 3).
    int x = std::max(d - filas + 1, 0);
    int y = std::max(filas - 1 - d, 0);
    for (; x < columnas && y < filas; ++x, ++y) l.push_back({x, y});
    return l;
}

Coordenadas DeDireccion(Direccion direccion, int columnas, int filas, int indice) {
    switch (direccion) {
        case Direccion::Vertical:
            return Vertical(columnas, filas, indice);
        case Direccion::Horizontal:
            return Horizontal(columnas, filas, indice);
        case Direccion::Descendente:
            return DiagonalDescendente(columnas, filas, indice);
        case Direccion::Ascendente:
            return DiagonalAscendente(columnas, filas, indice);
    }
    return {};
}

}  // namespace vorlix::lineas
