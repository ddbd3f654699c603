#pragma once
// Boards as the tests write them (board/texto_tablero.h: rows from the top, '.' empty) and two
// that several tests play on.
#include <string>

#include "board/texto_tablero.h"

namespace pruebas_ia {

inline vorlix::MatrizInt Tablero(const char* texto) {
    return vorlix::TableroDeTexto(texto);
}
inline std::string Texto(const vorlix::MatrizInt& m) {
    return vorlix::TextoDeTablero(m);
}

inline constexpr const char* kVacio = "......./......./......./......./......./.......";
// Player 2 can win in column 3; player 1 has three in column 6.
inline constexpr const char* kGana2 = "......./......./......./......./......1/222..11";

}  // namespace pruebas_ia
