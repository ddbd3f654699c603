#pragma once
// The timeline's record of a press of one of the shell's buttons (menu, settings, online),
// before anything the button does; `indice` -1 for a button that is not one of a row.
#include "core/trace.h"

namespace vorlix {

inline void Pulsado(const char* boton, int indice = -1) {
    if (vx::Trace::On()) vx::Trace::Emit(vx::ev::Button{boton, indice});
}

}  // namespace vorlix
