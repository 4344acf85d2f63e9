# What `cmake --install` lays out: a folder a host project takes as it is.
#
#   bin/       Tessark.dll, render.exe, libYRQ.dll, quorvex.dll, packtool.exe, stripped,
#              each with its debug information beside it in <name>.debug
#   lib/       the MinGW import library and Tessark.lib (Microsoft format, from tessark.def)
#              lib/cmake/Tessark/: the CMake package (Tessark::Tessark)
#   include/   the public headers
#   platform/  the stand-in of the platform's wide string class (CStringW), which hosts
#              of this toolchain compile against and link
#   share/tessark/sample_host/: the sample host's sources and page
include(CMakePackageConfigHelpers)

set(TESSARK_INSTALL_CMAKEDIR lib/cmake/Tessark)

# Installs a program or DLL of the build stripped of its symbols and debug information,
# which go into <name>.debug beside it; the binary names that file in a .gnu_debuglink
# section (with its checksum), so debuggers and addr2line find it. Both are written from the
# build's file at every install, never from an earlier installed copy.
function(tessark_install_stripped target)
  set(dest "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/$<TARGET_FILE_NAME:${target}>")
  install(CODE "
    message(STATUS \"Installing (stripped, with ${dest}.debug): ${dest}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --only-keep-debug \"$<TARGET_FILE:${target}>\" \"${dest}.debug\"
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --strip-all \"--add-gnu-debuglink=${dest}.debug\"
                            \"$<TARGET_FILE:${target}>\" \"${dest}\"
                    COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"${dest}\" \"${dest}.debug\")")
endfunction()

foreach(target Tessark render libYRQ quorvex packtool)
  tessark_install_stripped(${target})
endforeach()

install(FILES $<TARGET_LINKER_FILE:Tessark> ${TESSARK_MSVC_IMPORT_LIB} DESTINATION lib)
install(FILES include/tessark.h include/tessark_webkit_control.h DESTINATION include)

# The platform's CStringW: its headers under the paths its own header includes them by.
install(FILES platform/atl/cstringw.h platform/atl/string_data.h DESTINATION platform/include/platform/atl)
install(FILES ipc/wire/wide.h DESTINATION platform/include/ipc/wire)
install(FILES $<TARGET_FILE:tessark_atl> DESTINATION platform/lib)

install(DIRECTORY examples/sample_host/ DESTINATION share/tessark/sample_host PATTERN smoke_test.cpp EXCLUDE)

# Names the package's config file refers to.
set(TESSARK_IMPORT_LIB_NAME ${CMAKE_IMPORT_LIBRARY_PREFIX}Tessark${CMAKE_IMPORT_LIBRARY_SUFFIX})
set(TESSARK_ATL_LIB_NAME ${CMAKE_STATIC_LIBRARY_PREFIX}tessark_atl${CMAKE_STATIC_LIBRARY_SUFFIX})
configure_package_config_file(cmake/TessarkConfig.cmake.in ${CMAKE_BINARY_DIR}/package/TessarkConfig.cmake
                              INSTALL_DESTINATION ${TESSARK_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/TessarkConfigVersion.cmake VERSION ${Tessark_VERSION}
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/TessarkConfig.cmake ${CMAKE_BINARY_DIR}/package/TessarkConfigVersion.cmake
        DESTINATION ${TESSARK_INSTALL_CMAKEDIR})
