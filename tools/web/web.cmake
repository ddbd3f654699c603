# The browser build (the web preset, with Emscripten's toolchain): the game as one page with
# its .js, .wasm and a packed data file of the assets. Included by the top CMakeLists.txt.

# Debian's Emscripten 3.1.6: its libc++ has the Coroutines TS only.
add_compile_options(-Wno-deprecated-experimental-coroutine)
# Built for size, after the build type's -O3 (the last -O wins), and linked so too (wasm-opt).
include(${CMAKE_CURRENT_LIST_DIR}/code_flags.cmake)
add_compile_options(${VORLIX_WEB_CODE_FLAGS})
add_link_options(${VORLIX_WEB_CODE_FLAGS})
# Debian's Python, which has fontTools (python3-fonttools) whatever python3 comes first on PATH.
find_program(VORLIX_BUILD_PYTHON python3 HINTS /usr/bin NO_DEFAULT_PATH)
if(NOT VORLIX_BUILD_PYTHON)
  find_program(VORLIX_BUILD_PYTHON python3 REQUIRED)
endif()
# The linker runs JavaScript tools that look for their modules here on Debian.
if(IS_DIRECTORY /usr/share/nodejs)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()

# The SDL stack built for the browser once, in a cache folder outside the build tree.
function(vorlix_web_sdl_target)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/deps.sh)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/web/deps.sh
    OUTPUT_VARIABLE deps OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT EXISTS "${deps}/complete")
    message(FATAL_ERROR "tools/web/deps.sh could not build the SDL stack for the browser")
  endif()
  message(STATUS "SDL stack for the browser: ${deps}")
  add_library(vorlix_web_sdl INTERFACE)
  target_include_directories(vorlix_web_sdl INTERFACE ${deps}/include/SDL2)
  target_link_libraries(vorlix_web_sdl INTERFACE ${deps}/lib/libSDL2_image.a
    ${deps}/lib/libSDL2_ttf.a ${deps}/lib/libSDL2_mixer.a ${deps}/lib/libfreetype.a
    ${deps}/lib/libSDL2.a)
endfunction()

# The page: <build>/page/index.html with index.js, index.wasm and index.data, then the
# manifest, the icons, the service worker and the compressed copies (tools/web/finish_page.py).
function(vorlix_web_page target full_font)
  set(web ${CMAKE_SOURCE_DIR}/src/platform/web)
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
  # The font cut to the glyphs the game shows; a text that needs a missing glyph stops here.
  set(font ${CMAKE_BINARY_DIR}/font/DejaVuSans.ttf)
  add_custom_command(OUTPUT ${font}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/font
    COMMAND ${VORLIX_BUILD_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/subset_font.py ${full_font}
      ${CMAKE_SOURCE_DIR}/assets/Texts.csv ${CMAKE_SOURCE_DIR}/src ${font}
    DEPENDS ${full_font} ${CMAKE_SOURCE_DIR}/assets/Texts.csv ${sources}
      ${CMAKE_SOURCE_DIR}/tools/web/subset_font.py
    COMMENT "Cutting the font to the game's glyphs" VERBATIM)
  add_custom_target(${target}_font DEPENDS ${font})
  add_dependencies(${target} ${target}_font)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${VORLIX_BUILD_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/finish_page.py ${CMAKE_BINARY_DIR}/page
      ${CMAKE_SOURCE_DIR}/assets/art/icono_app.svg ${web}/sw.js ${PROJECT_VERSION}
    COMMENT "Icons, manifest, service worker and compressed copies of the page" VERBATIM)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX ".html"
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/page)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${web}/shell.html ${web}/pre.js ${web}/library_funcs.txt ${web}/sw.js ${font} ${assets}
    ${CMAKE_SOURCE_DIR}/tools/web/finish_page.py)
  target_link_options(${target} PRIVATE
    --shell-file ${web}/shell.html --pre-js ${web}/pre.js -lidbfs.js -lwebsocket.js
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${font}@/assets/fonts/DejaVuSans.ttf"
    -sENVIRONMENT=web -sEXPORTED_RUNTIME_METHODS=ccall,callMain -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sMINIFY_HTML=0
    # JavaScript helpers that SDL's Web Audio code calls without declaring them (read from a
    # file: their names begin with $, which no shell leaves alone).
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web}/library_funcs.txt)
endfunction()
