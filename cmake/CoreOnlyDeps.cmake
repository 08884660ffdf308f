# The native core's dependencies for the Windows cross-build, all from Debian's packages:
# zlib from libz-mingw-w64-dev, nlohmann-json's headers (header-only) and GoogleTest built from
# the sources that libgtest-dev ships.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# Only the nlohmann folder of the host's /usr/include: the rest of it is the host's C library.
find_path(BRUMO_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH
    NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(_nlohmann_dir ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${_nlohmann_dir})
file(CREATE_LINK ${BRUMO_NLOHMANN_INCLUDE}/nlohmann ${_nlohmann_dir}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${_nlohmann_dir})

if(BRUMO_WITH_TESTS)
    set(BRUMO_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources (libgtest-dev)")
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${BRUMO_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # GoogleTest's own build names its targets GTest::gtest and GTest::gtest_main.
endif()
