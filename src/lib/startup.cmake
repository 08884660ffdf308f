# The program itself: panics, start-up (main, run, the setup and panic hooks) and the window.
#   brumo          the desktop program
#   brumo-testing  the same program with the tests' switches (BRUMO_TEST_HOOKS, and the context
#                  library's own): a forced failure at a start-up step and a remote control of
#                  the window; never shipped.
add_library(brumo_panic STATIC ${CMAKE_CURRENT_LIST_DIR}/panic.cpp)

if(BRUMO_WITH_GTK)
    set(_brumo_startup_sources ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/run.cpp)
    # The context library comes through brumo_webview, which picks the variant.
    set(_brumo_startup_libs
        brumo_gtk brumo_webview brumo_router brumo_embedded_assets brumo_log brumo_panic
        brumo_platform Threads::Threads)

    add_executable(brumo ${_brumo_startup_sources})
    target_link_libraries(brumo PRIVATE ${_brumo_startup_libs})

    if(BRUMO_WITH_TESTS)
        add_executable(brumo-testing ${_brumo_startup_sources})
        target_compile_definitions(brumo-testing PRIVATE BRUMO_TEST_HOOKS=1)
        # generate_context itself fails on BRUMO_TEST_PANIC_IN_CONTEXT=1.
        set_target_properties(brumo-testing PROPERTIES BRUMO_CONTEXT_TEST_SWITCH ON)
        target_link_libraries(brumo-testing PRIVATE ${_brumo_startup_libs} brumo_gtk_testing)
    endif()
endif()
