# Header-only dependencies from Debian. Each gets a folder of its own holding only a link
# to its headers, so that the cross compiler never sees the rest of /usr/include.
set(TESSARK_THIRDPARTY_INCLUDE ${CMAKE_BINARY_DIR}/thirdparty/include)
file(MAKE_DIRECTORY ${TESSARK_THIRDPARTY_INCLUDE})

function(tessark_link_headers name path)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "Missing ${path}: run scripts/setup.sh")
  endif()
  file(CREATE_LINK ${path} ${TESSARK_THIRDPARTY_INCLUDE}/${name} SYMBOLIC)
endfunction()

tessark_link_headers(boost /usr/include/boost)
tessark_link_headers(nlohmann /usr/include/nlohmann)

add_library(tessark_thirdparty INTERFACE)
target_include_directories(tessark_thirdparty SYSTEM INTERFACE ${TESSARK_THIRDPARTY_INCLUDE})
target_compile_definitions(tessark_thirdparty INTERFACE BOOST_ALL_NO_LIB)
