# The tests' temporary folder: every test runs with TMPDIR pointing at it.
#   cmake -DDIR=<folder> -DMODE=prepare -P temp_folder.cmake   empties it before the tests
#   cmake -DDIR=<folder> -DMODE=check -P temp_folder.cmake     fails when a test left anything
if(MODE STREQUAL "prepare")
  file(REMOVE_RECURSE "${DIR}")
  file(MAKE_DIRECTORY "${DIR}")
else()
  file(GLOB _left LIST_DIRECTORIES true "${DIR}/*" "${DIR}/.*")
  if(_left)
    list(JOIN _left "\n  " _names)
    message(FATAL_ERROR "the tests left these in their temporary folder:\n  ${_names}")
  endif()
  message(STATUS "the tests left nothing in their temporary folder")
endif()
