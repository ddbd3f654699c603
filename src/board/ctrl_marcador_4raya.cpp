/*
 * Turns the object about z by elapsed time, independent of frame rate.
 */
#include "board/ctrl_marcador_4raya.h"

namespace vorlix {

void Ctrl_Marcador4Raya::Update() {
    object().localRotation.z += velRot * engine().deltaTime();
}

}  // namespace vorlix
