# Writes a C++ source holding the files of capabilities/ as string constants.
#   cmake -DOUTPUT=<file.cpp> -DMAIN=<main.json> -DAPP=<app-permissions.json> -P embed_capabilities.cmake
# A file that is not valid JSON fails the build here rather than the program at start-up.
set(delimiter "brumo_capability")
set(body "")
foreach(pair "main_capability_json=${MAIN}" "app_permissions_json=${APP}")
    string(FIND "${pair}" "=" eq)
    string(SUBSTRING "${pair}" 0 ${eq} name)
    math(EXPR start "${eq} + 1")
    string(SUBSTRING "${pair}" ${start} -1 path)
    file(READ "${path}" text)
    string(JSON type ERROR_VARIABLE error TYPE "${text}")
    if(error)
        message(FATAL_ERROR "${path}: ${error}")
    endif()
    string(FIND "${text}" ")${delimiter}\"" clash)
    if(NOT clash EQUAL -1)
        message(FATAL_ERROR "${path} holds the text that ends the embedded string")
    endif()
    string(APPEND body "const std::string_view ${name} = R\"${delimiter}(${text})${delimiter}\";\n")
endforeach()
file(WRITE "${OUTPUT}.tmp"
    "// Generated from capabilities/ when the program is built; do not edit.\n"
    "#include \"webview/acl/embedded.hpp\"\n\n"
    "namespace brumo::acl::embedded {\n\n${body}\n} // namespace brumo::acl::embedded\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
