#include "ai/ctrl_ia4raya.h"

#include <string>

#include "app/pref_keys.h"
#include "core/log.h"
#include "core/prefs.h"
#include "core/trace.h"

namespace vorlix {

void Ctrl_IA4Raya::Start() {
    // Only CambiarNivel writes the key, within bounds, but an edited or damaged store may hold
    // anything: a level outside 1 … 5 would index outside aRandomPorNivel.
    nivelIA = NivelValido(vx::Prefs::GetInt(PrefKeys::IaNivel, PrefKeys::IaNivelDefault));
    vx::Log::Line("----IA Nivel " + std::to_string(nivelIA));
}

void Ctrl_IA4Raya::CambiarNivel(int cambio) {
    const int antes = NivelValido(vx::Prefs::GetInt(PrefKeys::IaNivel, PrefKeys::IaNivelDefault));
    const int nuevo = NivelTrasCambio(cambio);
    vx::Prefs::SetInt(PrefKeys::IaNivel, nuevo);
    if (nuevo != antes && vx::Trace::On()) vx::Trace::Emit(vx::ev::Level{antes, nuevo});
}

}  // namespace vorlix
