# The engine layer and the texts reader compiled with Emscripten as part of the desktop build,
# and two small programs over them that the tests run under Node.js: the engine's timed
# sequences (Emscripten's standard library has only the Coroutines TS) and the texts file's
# numbers (it has no floating-point from_chars). The sources are those of the build's own
# libraries, each one build step whose headers come from the compiler's depfile, so a build
# compiles again only what changed and a build where nothing did compiles nothing.
# Included by tests/CMakeLists.txt; without em++ or Node.js the tests say they are skipped.

find_program(VORLIX_EMXX em++)
find_program(VORLIX_EMAR emar)
find_program(VORLIX_NODE node)
set(VORLIX_EM_DIR ${CMAKE_BINARY_DIR}/emscripten)
# An optimised link runs JavaScript tools that look for their modules here on Debian.
if(IS_DIRECTORY /usr/share/nodejs)
  set(VORLIX_EM_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()
set(VORLIX_EM_FLAGS -std=c++20 -O1 -Wall -Wextra -Wpedantic -Werror
                    -Wno-deprecated-experimental-coroutine -I${CMAKE_SOURCE_DIR}/src)

# vorlix_em_object(SRC OUT DEFINITIONS...): compiles SRC, sets OUT to the object file.
function(vorlix_em_object src out)
  cmake_path(IS_PREFIX VORLIX_EM_DIR ${src} generated)
  if(generated)
    set(obj ${src}.o)
  else()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    set(obj ${VORLIX_EM_DIR}/${rel}.o)
  endif()
  get_filename_component(dir ${obj} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  list(TRANSFORM ARGN PREPEND -D)
  add_custom_command(OUTPUT ${obj}
    COMMAND ${VORLIX_EMXX} ${VORLIX_EM_FLAGS} ${ARGN} -MD -MF ${obj}.d -c ${src} -o ${obj}
    DEPENDS ${src} DEPFILE ${obj}.d COMMENT "Building ${rel} with em++" VERBATIM)
  set(${out} ${obj} PARENT_SCOPE)
endfunction()

# vorlix_em_library(TARGET OUT): every source of TARGET, with its definitions, in an archive
# (a check links what it uses); sets OUT to the archive. The sources are compiled as one file
# that includes them all, as the unity builds of the test presets do: most of each file's
# compile is the headers it shares with the others.
function(vorlix_em_library target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(base ${target} SOURCE_DIR)
  get_target_property(defs ${target} COMPILE_DEFINITIONS)
  if(NOT defs)
    set(defs "")
  endif()
  set(text "// Every source of ${target}, compiled as one for the em++ checks.\n")
  foreach(src IN LISTS sources)
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${base})
    string(APPEND text "#include \"${src}\"\n")
  endforeach()
  set(unity ${VORLIX_EM_DIR}/${target}_all.cpp)
  file(CONFIGURE OUTPUT ${unity} CONTENT "${text}" @ONLY)  # rewritten only when it changes
  vorlix_em_object(${unity} obj ${defs})
  set(archive ${VORLIX_EM_DIR}/lib${target}.a)
  add_custom_command(OUTPUT ${archive}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${archive}
    COMMAND ${VORLIX_EMAR} rcs ${archive} ${obj}
    DEPENDS ${obj} COMMENT "Archiving ${target} for em++" VERBATIM)
  set(${out} ${archive} PARENT_SCOPE)
endfunction()

# vorlix_em_check(TEST MAIN ARCHIVES...): links MAIN (a file of tools/emscripten/) with the
# archives into TEST.js, which the test TEST runs.
function(vorlix_em_check test main)
  vorlix_em_object(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${main} obj)
  set(js ${VORLIX_EM_DIR}/${test}.js)
  add_custom_command(OUTPUT ${js} BYPRODUCTS ${VORLIX_EM_DIR}/${test}.wasm
    COMMAND ${VORLIX_EM_LAUNCHER} ${VORLIX_EMXX} ${VORLIX_EM_FLAGS} ${obj} ${ARGN} -o ${js}
    DEPENDS ${obj} ${ARGN} COMMENT "Linking ${test}.js with em++" VERBATIM)
  # Node 18+ has fetch, which this Emscripten's loader mistakes for a browser.
  add_test(NAME ${test} COMMAND ${VORLIX_NODE} --no-experimental-fetch ${js})
  if(IS_DIRECTORY /usr/share/nodejs)
    set_tests_properties(${test} PROPERTIES ENVIRONMENT NODE_PATH=/usr/share/nodejs)
  endif()
endfunction()

# The engine once more, compiled as the page compiles it: what the optimiser of a size build
# does to it is not what -O1 does.
include(${CMAKE_SOURCE_DIR}/tools/web/code_flags.cmake)
function(vorlix_em_page_check test main)
  set(VORLIX_EM_DIR ${VORLIX_EM_DIR}/page)
  list(APPEND VORLIX_EM_FLAGS ${VORLIX_WEB_CODE_FLAGS})
  vorlix_em_library(vorlix_core core)
  vorlix_em_library(vorlix_engine engine)
  vorlix_em_check(${test} ${main} ${engine} ${core})
endfunction()

set(VORLIX_EM_TESTS emscripten_engine_sequences emscripten_texts_numbers)
if(VORLIX_EMXX AND VORLIX_EMAR AND VORLIX_NODE)
  # The start-up library carries the headless backend the sequence check steps.
  vorlix_em_library(vorlix_core core)
  vorlix_em_library(vorlix_engine engine)
  vorlix_em_library(vorlix_platform platform)
  vorlix_em_library(vorlix_texts texts)
  vorlix_em_check(emscripten_engine_sequences sequence_check.cpp ${platform} ${engine} ${core})
  vorlix_em_check(emscripten_texts_numbers texts_check.cpp ${texts} ${engine} ${core})
  vorlix_em_page_check(emscripten_page_engine page_engine_check.cpp)
  list(TRANSFORM VORLIX_EM_TESTS PREPEND ${VORLIX_EM_DIR}/ OUTPUT_VARIABLE programs)
  list(TRANSFORM programs APPEND .js)
  list(APPEND programs ${VORLIX_EM_DIR}/page/emscripten_page_engine.js)
  add_custom_target(emscripten_checks ALL DEPENDS ${programs})
else()
  foreach(t IN LISTS VORLIX_EM_TESTS ITEMS emscripten_page_engine)
    add_test(NAME ${t} COMMAND ${CMAKE_COMMAND} -E echo "em++ or node not installed: skipped")
    set_tests_properties(${t} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped")
  endforeach()
endif()
