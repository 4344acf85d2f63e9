# The exported class wrapVorn::CWebkitControl: objects of Tessark.dll, exported by
# lifecycle/tessark.def under the platform compiler's decorated names.
add_library(tessark_webkit_control OBJECT ${CMAKE_CURRENT_LIST_DIR}/webkit_control.cpp
            ${CMAKE_CURRENT_LIST_DIR}/webkit_control_abi.cpp)
target_include_directories(tessark_webkit_control PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(tessark_webkit_control PRIVATE tessark_webcontrol libYRQ)
target_link_libraries(Tessark PRIVATE tessark_webkit_control)

# Hosts of the platform's own compiler link the class (and every plain export) through an
# import library in that compiler's format: bin/Tessark.lib, made from the export list.
find_program(TESSARK_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
set(TESSARK_MSVC_IMPORT_LIB ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Tessark.lib)
add_custom_command(OUTPUT ${TESSARK_MSVC_IMPORT_LIB}
                   COMMAND ${TESSARK_DLLTOOL} -m i386 -D Tessark.dll -d ${PROJECT_SOURCE_DIR}/lifecycle/tessark.def
                           -l ${TESSARK_MSVC_IMPORT_LIB}
                   DEPENDS ${PROJECT_SOURCE_DIR}/lifecycle/tessark.def VERBATIM)
add_custom_target(tessark_msvc_import_lib ALL DEPENDS ${TESSARK_MSVC_IMPORT_LIB})
