/*
 * Glides the pointer to posXObj, or puts it there at once, changing only x.
 */
#include "board/ctrl_ficha_actual.h"

namespace vorlix {

void Ctrl_FichaActual::Update() {
    vx::Object& o = object();
    const vx::Vec3 actual = o.position();
    const vx::Vec3 objetivo{posXObj, actual.y, actual.z};
    // At 25 * 192 = 4800 world units per second, a frame of 1/60 s covers at most 80.
    o.SetPosition(vx::MoveTowards(actual, objetivo, VelocidadMundo() * engine().deltaTime()));
}

vx::Motion Ctrl_FichaActual::NextUpdate() const {
    return object().position().x == posXObj ? vx::Motion::Still : vx::Motion::Moving;
}

void Ctrl_FichaActual::ColocarInsta() {
    vx::Object& o = object();
    const vx::Vec3 actual = o.position();
    o.SetPosition({posXObj, actual.y, actual.z});
}

}  // namespace vorlix
