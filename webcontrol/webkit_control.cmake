# The exported class wrapVorn::CWebkitControl: objects of Tessark.dll, exported by
# lifecycle/tessark.def under the platform compiler's decorated names.
add_library(tessark_webkit_control OBJECT ${CMAKE_CURRENT_LIST_DIR}/webkit_control.cpp
            ${CMAKE_CURRENT_LIST_DIR}/webkit_control_abi.cpp)
target_include_directories(tessark_webkit_control PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(tessark_webkit_control PRIVATE tessark_client libYRQ)
target_link_libraries(Tessark PRIVATE tessark_webkit_control)
