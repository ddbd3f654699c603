// Built with the browser toolchain and the page's own flags (tools/web/code_flags.cmake) by
// tools/emscripten/checks.cmake: objects copied from a template at a world position, and moved
// to one, land there. Both calls take the position by value, which a wrong tail call in the
// compiler's WebAssembly backend hands to the callee from a freed stack frame.
#include <cstdio>

#include "engine/engine.h"

namespace {
bool Near(vx::Vec3 a, vx::Vec3 b) {
    return vx::Distance(a, b) < 0.01f;
}
}  // namespace

int main() {
    vx::Engine e;
    vx::Object& board = e.Create("board");
    board.localPosition = {0, -309, 0};
    board.scale = 0.5f;
    const vx::Template piece = [](vx::Engine& en, vx::Object* parent) -> vx::Object& {
        return en.Create("piece", parent);
    };
    int failures = 0;
    for (const vx::Vec3 at : {vx::Vec3{-142, 500, 0}, vx::Vec3{427, -80, 2}}) {
        vx::Object& copy = e.CopyAt(piece, at, &board);
        vx::Object& moved = e.Create("moved", &board);
        moved.SetPosition(at);
        for (const vx::Object* o : {&copy, &moved}) {
            const vx::Vec3 p = o->position();
            if (Near(p, at)) continue;
            std::printf("%s at (%g, %g, %g) instead of (%g, %g, %g)\n", o->name().c_str(), p.x, p.y,
                        p.z, at.x, at.y, at.z);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
