# Settings for every Windows target: a static runtime, so the DLLs and programs need
# nothing beyond Windows' own DLLs, and one output folder, so programs find their DLLs.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
add_compile_options(-Wall -Wno-unknown-pragmas)
add_link_options(-static -static-libgcc -static-libstdc++)

set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_IMPORT_LIBRARY_PREFIX "")

# The thread checks of the engine's wrapper (yrq_helpers.h) at the entry of functions
# bound to one engine thread: on in every build but a release build, so the test suite
# always runs with them.
if(NOT CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
  add_compile_definitions(CEF_THREAD_CHECKS=1)
endif()
