# The program itself: panics, start-up (main, run, the setup and panic hooks) and the window.
add_library(brumo_panic STATIC ${CMAKE_CURRENT_LIST_DIR}/panic.cpp)
