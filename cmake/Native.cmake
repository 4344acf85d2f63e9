# Native build with sanitizers: every target here runs under ASan and UBSan.
set(TESSARK_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_compile_options(-g -O1 -Wall ${TESSARK_SANITIZE})
add_link_options(${TESSARK_SANITIZE})

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

function(tessark_add_native_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  add_test(NAME native.${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(native.${name} PROPERTIES LABELS native TIMEOUT 300)
endfunction()

# tessark_add_fuzzer(NAME SOURCES ... LIBS ... [SECONDS n]): a libFuzzer target that the
# test run drives for a bounded time, starting from its seed folder when there is one.
function(tessark_add_fuzzer name)
  cmake_parse_arguments(T "" "SECONDS;CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  if(NOT T_SECONDS)
    set(T_SECONDS 30)
  endif()
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  file(MAKE_DIRECTORY ${work})
  set(seeds "")
  if(T_CORPUS)
    set(seeds ${T_CORPUS})
  endif()
  add_test(NAME fuzz.${name}
           COMMAND ${name} -max_total_time=${T_SECONDS} -timeout=10 -rss_limit_mb=2048
                   -print_final_stats=1 ${work} ${seeds})
  math(EXPR limit "${T_SECONDS} + 120")
  set_tests_properties(fuzz.${name} PROPERTIES LABELS "native;fuzz" TIMEOUT ${limit})
endfunction()
