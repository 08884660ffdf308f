# Diagnostics log (brumo_crash_log.txt in the temporary folder).
add_library(brumo_log STATIC ${CMAKE_CURRENT_LIST_DIR}/crash_log.cpp)
target_link_libraries(brumo_log PUBLIC brumo_platform)
