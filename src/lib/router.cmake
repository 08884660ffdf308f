# Command router: the eight own commands behind one table.
add_library(brumo_router STATIC ${CMAKE_CURRENT_LIST_DIR}/router.cpp)
target_link_libraries(brumo_router
    PUBLIC brumo_mp3_record nlohmann_json::nlohmann_json
    PRIVATE brumo_mp3 brumo_log brumo_panic)
