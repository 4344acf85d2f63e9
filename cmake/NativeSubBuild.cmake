# The native sanitizer build rides along with the cross build: it is configured and built
# as part of every build, and its tests join this build's CTest run.
include(ExternalProject)
find_program(TESSARK_CLANGXX NAMES clang++ clang++-14 REQUIRED)
find_program(TESSARK_CLANG NAMES clang clang-14 REQUIRED)
ExternalProject_Add(native
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/native
  CMAKE_GENERATOR ${CMAKE_GENERATOR}
  CMAKE_ARGS -DTESSARK_NATIVE=ON
             -DCMAKE_BUILD_TYPE=Debug
             -DCMAKE_C_COMPILER=${TESSARK_CLANG}
             -DCMAKE_CXX_COMPILER=${TESSARK_CLANGXX}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  TEST_COMMAND "")
file(WRITE ${CMAKE_BINARY_DIR}/native-tests.cmake "subdirs(\"${CMAKE_BINARY_DIR}/native\")\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/native-tests.cmake)
