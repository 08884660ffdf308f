# Application context (brumo_context): the configuration, the package information, the
# resolved access tables and the default window icon, drawn from icons/flame.svg at build time.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(BRUMO_RSVG_CONVERT rsvg-convert REQUIRED)

set(BRUMO_ICON_DIR ${CMAKE_BINARY_DIR}/icons CACHE INTERNAL "Icons derived from icons/flame.svg")
set(_window_icon ${CMAKE_CURRENT_BINARY_DIR}/window_icon.cpp)
# Every file the script writes, so that a missing one is made again.
set(_icon_files ${BRUMO_ICON_DIR}/128x128@2x.png ${BRUMO_ICON_DIR}/icon.icns
    ${BRUMO_ICON_DIR}/icon.ico)
foreach(_size 16 24 32 48 64 128 256 512 1024)
    list(APPEND _icon_files ${BRUMO_ICON_DIR}/${_size}x${_size}.png)
endforeach()
add_custom_command(OUTPUT ${_window_icon} ${_icon_files}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/icons/make_icons.py
        --svg ${PROJECT_SOURCE_DIR}/icons/flame.svg --out-dir ${BRUMO_ICON_DIR}
        --cpp ${_window_icon} --rsvg ${BRUMO_RSVG_CONVERT}
    DEPENDS ${PROJECT_SOURCE_DIR}/icons/flame.svg ${PROJECT_SOURCE_DIR}/icons/make_icons.py
    COMMENT "Icons from icons/flame.svg"
    VERBATIM)
add_custom_target(brumo_icons DEPENDS ${_window_icon})

# The test-switch variant lets a test program force a failed start from inside
# generate_context (BRUMO_TEST_PANIC_IN_CONTEXT=1); the product links brumo_context.
foreach(_variant brumo_context brumo_context_test_switch)
    add_library(${_variant} STATIC
        ${CMAKE_CURRENT_LIST_DIR}/config.cpp
        ${CMAKE_CURRENT_LIST_DIR}/context.cpp
        ${_window_icon})
    target_link_libraries(${_variant} PUBLIC brumo_acl brumo_assets brumo_panic nlohmann_json::nlohmann_json)
endforeach()
target_compile_definitions(brumo_context_test_switch PRIVATE BRUMO_CONTEXT_TEST_SWITCH=1)
