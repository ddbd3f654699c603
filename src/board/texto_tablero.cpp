/*
 * Converts between board text, whose rows run from the top, and the matrix, whose row 0 is the
 * bottom. LeerTablero splits the text at '/', checks the row count, row lengths and characters,
 * then checks that no piece hangs over a gap; the first failure sets error and ends the reading.
 * TableroDeTexto wraps it, and TextoDeTablero writes the reverse.
 */
#include "board/texto_tablero.h"

#include <vector>

#include "core/log.h"
#include "core/quote.h"

namespace vorlix {

std::optional<MatrizInt> LeerTablero(std::string_view texto, std::string& error) {
    std::vector<std::string_view> filas;
    // The part after the last '/' is added too, so five bars give six rows, and a trailing sixth
    // adds an empty row that fails the count.
    for (size_t inicio = 0;;) {
        const size_t barra = texto.find('/', inicio);
        filas.push_back(texto.substr(inicio, barra == texto.npos ? texto.npos : barra - inicio));
        if (barra == texto.npos) break;
        inicio = barra + 1;
    }
    if (filas.size() != size_t(kFilasTablero)) {
        error = "board " + vx::Quote(texto) + ": expected six rows separated by '/'";
        return std::nullopt;
    }
    MatrizInt m(kColumnasTablero, kFilasTablero);
    for (int f = 0; f < kFilasTablero; ++f) {
        const std::string_view fila = filas[size_t(f)];
        const std::string numero = std::to_string(f + 1);
        if (fila.size() != size_t(kColumnasTablero)) {
            error = "board row " + numero + " " + vx::Quote(fila) + ": expected seven cells";
            return std::nullopt;
        }
        for (int x = 0; x < kColumnasTablero; ++x) {
            const char c = fila[size_t(x)];
            if (c != '.' && c != '1' && c != '2') {
                error = "board row " + numero + " from the top, cell " + std::to_string(x + 1) +
                        ": " + vx::Quote(std::string_view(&c, 1)) + " is not one of '.', '1', '2'";
                return std::nullopt;
            }
            // Flips the rows: f = 0, the first in the text, goes to y = 5 and f = 5 to y = 0.
            m(x, kFilasTablero - 1 - f) = c == '.' ? 0 : c - '0';
        }
    }
    // Pieces rest on the bottom or on another piece.
    for (int x = 0; x < kColumnasTablero; ++x)
        for (int y = 1; y < kFilasTablero; ++y)
            if (m(x, y) != 0 && m(x, y - 1) == 0) {
                // Turns y back into the text's numbering: y = 1 is row 5 from the top.
                error = "board row " + std::to_string(kFilasTablero - y) + " from the top, cell " +
                        std::to_string(x + 1) + ": a piece above an empty cell (rows go top first)";
                return std::nullopt;
            }
    return m;
}

MatrizInt TableroDeTexto(std::string_view texto) {
    std::string error;
    std::optional<MatrizInt> m = LeerTablero(texto, error);
    if (m) return *std::move(m);
    vx::Log::Error(error);
    return MatrizInt(kColumnasTablero, kFilasTablero);
}

std::string TextoDeTablero(const MatrizInt& m) {
    std::string s;
    for (int y = m.filas() - 1; y >= 0; --y) {
        for (int x = 0; x < m.columnas(); ++x) s += m(x, y) == 0 ? '.' : char('0' + m(x, y));
        if (y > 0) s += '/';
    }
    return s;
}

}  // namespace vorlix
