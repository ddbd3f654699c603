/*
 * Forwards each question to the one IA4Raya that the object holds, so its evaluation count and its
 * level carry over from one call to the next.
 */
#include "ai/rival.h"

namespace vorlix::ia {

int RivalDelJuego::Evaluar(const MatrizInt& m, int t) {
    return ia_.HeuristicaParaEstadoJug2(m, t, false);
}

std::vector<Rival::Movimiento> RivalDelJuego::Candidatos(const MatrizInt& m, TipoTurno k, int j) {
    return ia_.ObtMovsPosibles(m, k, j);
}

int RivalDelJuego::Valor(const MatrizInt& m, int p, int turno,
                         const std::vector<TipoTurno>& tipos) {
    // Only the resulting board is filled in, since the value asked for is that of a position and
    // not of a particular move.
    Movimiento mov;
    mov.mResultado = m;
    return ia_.CalcularHValor(mov, p, turno, tipos, 0);
}

std::vector<Rival::Movimiento> RivalDelJuego::Valorar(const MatrizInt& m,
                                                      const std::vector<TipoTurno>& tipos) {
    return ia_.ObtMovsValorados(m, tipos);
}

Rival::Movimiento RivalDelJuego::Mover(const MatrizInt& m, const std::vector<TipoTurno>& tipos,
                                       int nivel) {
    // The level stays set after the call.
    ia_.nivelIA = nivel;
    return ia_.CalcularMovIa(m, tipos);
}

}  // namespace vorlix::ia
