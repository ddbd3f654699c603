#include "ai/ctrl_ia4raya.h"

#include <string>

#include "platform/log.h"
#include "platform/prefs.h"

namespace vorlix {

void Ctrl_IA4Raya::Start() {
    // Only CambiarNivel writes the key, within bounds, but an edited or damaged store may hold
    // anything: a level outside 1 … 5 would index outside aRandomPorNivel.
    nivelIA = NivelValido(vx::Prefs::GetInt(kPrefNivelIA, 2));
    vx::Log::Line("----IA Nivel " + std::to_string(nivelIA));
}

void Ctrl_IA4Raya::CambiarNivel(int cambio) {
    vx::Prefs::SetInt(kPrefNivelIA, NivelTrasCambio(cambio));
}

}  // namespace vorlix
