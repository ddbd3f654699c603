# How the browser build compiles and links the game's own code (the SDL stack has its own flags
# in tools/web/deps.sh). Read by tools/web/web.cmake and by tools/emscripten/checks.cmake, whose
# page check builds the engine with these same flags and runs it under Node.js.
#
# No -mtail-call: the WebAssembly backend of Debian's Emscripten (LLVM 14) turns a call that
# passes a struct by value into a tail call after it has freed the stack frame holding the copy,
# so the callee reads whatever it puts there itself (a piece copied at the pointer's position
# started at the board's centre instead). No sequence awaits another, which would need them.
set(VORLIX_WEB_CODE_FLAGS -Oz)
