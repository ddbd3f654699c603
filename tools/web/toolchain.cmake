# The web preset's toolchain: Emscripten's own CMake toolchain file, found through em-config
# wherever Emscripten is installed (Debian's package puts it under /usr/share/emscripten).
find_program(VORLIX_EM_CONFIG em-config)
if(NOT VORLIX_EM_CONFIG)
  message(FATAL_ERROR "em-config not found: install Emscripten (Debian's package emscripten)")
endif()
execute_process(COMMAND ${VORLIX_EM_CONFIG} EMSCRIPTEN_ROOT
  OUTPUT_VARIABLE VORLIX_EMSCRIPTEN_ROOT OUTPUT_STRIP_TRAILING_WHITESPACE)
include("${VORLIX_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
