#include "ai/evaluacion.h"

#include <bit>

namespace vorlix::ia {
namespace {

constexpr int kLineasLargas = 6;  // long lines per direction, besides the 7 verticals
constexpr uint64_t kBytes7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr uint64_t kBit7 = 0x8080808080808080ULL;

// Where cell (x, y) lies in the per-line words of one direction: byte and bit, or byte −1
// when the cell is on no long line of that direction.
struct Posicion {
    int byte;
    int bit;
};
enum Direccion { kHorizontal, kDescendente, kAscendente };

constexpr Posicion PosicionEnLinea(Direccion dir, int x, int y) {
    if (dir == kHorizontal) return {y, x};
    const int d = dir == kDescendente ? x + y : 5 - y + x;
    if (d < 3 || d > 8) return {-1, 0};
    const int inicio = d - 5 > 0 ? d - 5 : 0;  // x of the line's first cell
    return {d - 3, x - inicio};
}

struct BitsColumna {
    uint64_t h = 0, d = 0, a = 0;
};
using TablaColumnas = std::array<std::array<BitsColumna, 64>, Tablero::kColumnas>;

// For column x holding the pattern c (bit y = row y), the bits it sets in each direction.
constexpr TablaColumnas CrearTablaColumnas() {
    TablaColumnas t{};
    for (int x = 0; x < Tablero::kColumnas; ++x)
        for (int c = 0; c < 64; ++c)
            for (int y = 0; y < Tablero::kFilas; ++y) {
                if (!(c & (1 << y))) continue;
                uint64_t* destino[3] = {&t[x][c].h, &t[x][c].d, &t[x][c].a};
                for (int dir = 0; dir < 3; ++dir) {
                    const Posicion p = PosicionEnLinea(Direccion(dir), x, y);
                    if (p.byte >= 0) *destino[dir] |= uint64_t(1) << (8 * p.byte + p.bit);
                }
            }
    return t;
}

constexpr uint64_t Fila0(Direccion dir) {
    uint64_t m = 0;
    for (int x = 0; x < Tablero::kColumnas; ++x) {
        const Posicion p = PosicionEnLinea(dir, x, 0);
        if (p.byte >= 0) m |= uint64_t(1) << (8 * p.byte + p.bit);
    }
    return m;
}

constexpr bool HayCuatro(unsigned linea) {
    return (linea & (linea >> 1) & (linea >> 2) & (linea >> 3)) != 0;
}

// For one line: j = the player's pieces, r = the reachable cells (bit i = i-th cell). Holds
// (cells that complete a four) << 16 | (run count) << 8 | (pieces), the run count scanning the
// line in order: a cell continues the run when it is the player's or, once per run, reachable;
// every cell that brings the run to three or more counts; any other cell ends the run without
// starting one. Summed over the 25 lines every field stays below 256.
constexpr uint32_t Linea(unsigned j, unsigned r) {
    int completan = 0;
    for (int i = 0; i < 7; ++i)
        if ((r & (1u << i)) && HayCuatro(j | (1u << i))) ++completan;
    int racha = 0, cuenta = 0, piezas = 0;
    bool hueco = false;
    for (int i = 0; i < 7; ++i) {
        const bool suya = j & (1u << i);
        const bool libre = r & (1u << i);
        piezas += suya;
        if (suya || (libre && !hueco)) {
            ++racha;
            if (racha > 2) ++cuenta;
            if (libre) hueco = true;
        } else {
            racha = 0;
            hueco = false;
        }
    }
    return uint32_t(completan << 16 | cuenta << 8 | piezas);
}

constexpr std::array<uint32_t, 1 << 14> CrearTablaLineas() {
    std::array<uint32_t, 1 << 14> t{};
    for (unsigned r = 0; r < 128; ++r)
        for (unsigned j = 0; j < 128; ++j)
            if ((j & r) == 0) t[j | r << 7] = Linea(j, r);
    return t;
}

constexpr TablaColumnas kBitsPorColumna = CrearTablaColumnas();
constexpr std::array<uint32_t, 1 << 14> kLineas = CrearTablaLineas();
constexpr uint64_t kFila0Horizontal = Fila0(kHorizontal);
constexpr uint64_t kFila0Descendente = Fila0(kDescendente);
constexpr uint64_t kFila0Ascendente = Fila0(kAscendente);

struct PorLineas {
    uint64_t v, h, d, a;
};

inline PorLineas Repartir(uint64_t b) {
    PorLineas l{b, 0, 0, 0};
    for (int x = 0; x < Tablero::kColumnas; ++x) {
        const BitsColumna& c = kBitsPorColumna[size_t(x)][(b >> (8 * x)) & 0x3F];
        l.h |= c.h;
        l.d |= c.d;
        l.a |= c.a;
    }
    return l;
}

// Bit 7 of each byte of f that is not 0; f has bits in positions 0…3 of each byte only.
inline uint64_t BytesConCuatro(uint64_t f) {
    return (f + kBytes7) & kBit7;
}
inline uint64_t Cuatros(uint64_t p) {
    return p & (p >> 1) & (p >> 2) & (p >> 3);
}

// Clears the lines that hold a four from the pieces and reachable cells of one direction (such
// a line scores only its four) and counts those fours.
inline bool QuitarCuatros(uint64_t& p1, uint64_t& p2, uint64_t& r, Valoracion& v) {
    const uint64_t c1 = BytesConCuatro(Cuatros(p1));
    const uint64_t c2 = BytesConCuatro(Cuatros(p2));
    if (!(c1 | c2)) return false;
    v.cuatros += std::popcount(c2) - std::popcount(c1);
    const uint64_t resto = ~(((c1 | c2) >> 7) * 0xFF);
    p1 &= resto;
    p2 &= resto;
    r &= resto;
    return true;
}

// Adds the table entries of the n lines of one direction.
template <int n>
inline void SumarLineas(uint64_t p1, uint64_t p2, uint64_t r, uint32_t& s1, uint32_t& s2) {
    for (int i = 0; i < n; ++i) {
        const unsigned libres = unsigned((r >> (8 * i)) & 0x7F) << 7;
        s1 += kLineas[unsigned((p1 >> (8 * i)) & 0x7F) | libres];
        s2 += kLineas[unsigned((p2 >> (8 * i)) & 0x7F) | libres];
    }
}

// Bottom-row pieces count twice in every line through them. Without a four on the board, cell
// (x, 0) lies on three long lines, (3, 0) on four.
inline int FilaCeroSinCuatros(uint64_t f) {
    const uint64_t abajo = f & Tablero::kFondo;
    return 3 * int((abajo * 0x0101010101010101ULL) >> 56) + int((abajo >> 24) & 1);
}

}  // namespace

Valoracion Valorar(const Tablero& t) {
    PorLineas p1 = Repartir(t.fichas[0]);
    PorLineas p2 = Repartir(t.fichas[1]);
    PorLineas r = Repartir(t.Alcanzables());
    Valoracion v;
    bool cuatros = QuitarCuatros(p1.v, p2.v, r.v, v);
    cuatros |= QuitarCuatros(p1.h, p2.h, r.h, v);
    cuatros |= QuitarCuatros(p1.d, p2.d, r.d, v);
    cuatros |= QuitarCuatros(p1.a, p2.a, r.a, v);
    uint32_t s1 = 0, s2 = 0;
    SumarLineas<Tablero::kColumnas>(p1.v, p2.v, r.v, s1, s2);
    SumarLineas<kLineasLargas>(p1.h, p2.h, r.h, s1, s2);
    SumarLineas<kLineasLargas>(p1.d, p2.d, r.d, s1, s2);
    SumarLineas<kLineasLargas>(p1.a, p2.a, r.a, s1, s2);
    v.completan[0] = int(s1 >> 16);
    v.rachas[0] = int((s1 >> 8) & 0xFF);
    v.completan[1] = int(s2 >> 16);
    v.rachas[1] = int((s2 >> 8) & 0xFF);
    v.presencia = int(s2 & 0xFF) - int(s1 & 0xFF);
    if (!cuatros) {
        v.presencia += FilaCeroSinCuatros(t.fichas[1]) - FilaCeroSinCuatros(t.fichas[0]);
    } else {
        const auto fila0 = [](const PorLineas& l) {
            return std::popcount(l.v & Tablero::kFondo) + std::popcount(l.h & kFila0Horizontal) +
                   std::popcount(l.d & kFila0Descendente) + std::popcount(l.a & kFila0Ascendente);
        };
        v.presencia += fila0(p2) - fila0(p1);
    }
    return v;
}

}  // namespace vorlix::ia
