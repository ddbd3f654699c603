#include "ai/busqueda.h"

namespace vorlix::ia {

int Busqueda::Valor(const Tablero& b, int p, int turno, const TipoTurno* tipos) {
    if (p == 0) {
        ++evaluaciones_;
        return Valorar(b).Valor(turno);
    }
    ListaCandidatos replicas;
    GenerarCandidatos(b, tipos[0], turno, replicas);
    const int n = replicas.n;
    if (n == 0) return 0;
    const int otro = turno == 1 ? 2 : 1;
    int valores[ListaCandidatos::kMax] = {};
    if (p == 1) {
        // Each reply is evaluated for the player to move here (the shortcut) and, as a leaf, for
        // the other player: one pass over its lines gives both.
        for (int i = 0; i < n; ++i) {
            const Valoracion v = Valorar(replicas.movs[size_t(i)].resultado);
            ++evaluaciones_;
            const int a = v.Valor(turno);
            if (AlcanzaUmbralVictoria(turno, a)) return a;
            valores[i] = v.Valor(otro);
        }
        evaluaciones_ += n;
    } else {
        for (int i = 0; i < n; ++i) {
            ++evaluaciones_;
            const int a = Valorar(replicas.movs[size_t(i)].resultado).Valor(turno);
            if (AlcanzaUmbralVictoria(turno, a)) return a;
        }
        for (int i = 0; i < n; ++i)
            valores[i] = Valor(replicas.movs[size_t(i)].resultado, p - 1, otro, tipos + 1);
    }
    const auto valor = [&](int i) { return valores[i]; };
    return turno == 2 ? valores[IndiceMaximo(n, valor)] : valores[IndiceMinimo(n, valor)];
}

}  // namespace vorlix::ia
