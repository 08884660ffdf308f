# Panics: the hook, the description and the unwind that the bridge and start-up stop.
add_library(brumo_panic STATIC ${CMAKE_CURRENT_LIST_DIR}/panic.cpp)
