# The page build and the asset table.
#
#   brumo_page_folder(<dir_var> <stamp_var>)
#       With BRUMO_WITH_UI=ON: runs `npm ci` in ui/ when its lock file changes and
#       `npm run build` (into ${CMAKE_BINARY_DIR}/dist) when a page source changes.
#       With BRUMO_WITH_UI=OFF: a small stub page written into the build folder, so that
#       sanitizer and fuzz builds link without Node.js.
#       Sets <dir_var> to the folder and <stamp_var> to what the table must depend on.
#
#   brumo_asset_table(NAME target DIR folder FUNCTION qualified::name [DEPENDS file ...])
#       A static library whose one generated source defines `qualified::name()` returning the
#       folder's files as an assets::AssetTable.
#
# The same file runs the npm steps in script mode (cmake -DBRUMO_PAGE_STEP=... -P Page.cmake),
# under a lock, because several build folders share ui/node_modules.

if(CMAKE_SCRIPT_MODE_FILE)
    if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
        set(_tmp "$ENV{TMPDIR}")
    else()
        set(_tmp /tmp)
    endif()
    string(MD5 _ui_hash "${UI_DIR}")
    file(LOCK "${_tmp}/brumo-page-${_ui_hash}.lock" GUARD PROCESS TIMEOUT 1800
        RESULT_VARIABLE _lock)
    if(_lock)
        message(FATAL_ERROR "page build: cannot lock ${_tmp}/brumo-page-${_ui_hash}.lock: ${_lock}")
    endif()

    macro(_brumo_npm)
        execute_process(COMMAND "${NPM}" ${ARGN} WORKING_DIRECTORY "${UI_DIR}"
            RESULT_VARIABLE _rc)
        if(_rc)
            string(JOIN " " _args ${ARGN})
            message(FATAL_ERROR "page build: npm ${_args} failed (${_rc})")
        endif()
    endmacro()

    # npm records the installed tree in node_modules/.package-lock.json; when that is newer
    # than the lock file, the packages are already the locked ones (installed by another
    # build folder or by hand) and npm ci, which starts from nothing, is skipped.
    macro(_brumo_npm_ci_when_stale)
        if(NOT EXISTS "${UI_DIR}/node_modules/.package-lock.json"
                OR "${UI_DIR}/package-lock.json" IS_NEWER_THAN "${UI_DIR}/node_modules/.package-lock.json")
            _brumo_npm(ci --no-audit --no-fund)
        endif()
    endmacro()

    if(BRUMO_PAGE_STEP STREQUAL "ci")
        _brumo_npm_ci_when_stale()
    elseif(BRUMO_PAGE_STEP STREQUAL "build")
        _brumo_npm_ci_when_stale()
        file(REMOVE_RECURSE "${OUT_DIR}")
        _brumo_npm(run build -- --outDir "${OUT_DIR}" --emptyOutDir)
        if(NOT EXISTS "${OUT_DIR}/index.html")
            message(FATAL_ERROR "page build: ${OUT_DIR}/index.html was not produced")
        endif()
    else()
        message(FATAL_ERROR "page build: unknown step '${BRUMO_PAGE_STEP}'")
    endif()
    file(TOUCH "${STAMP}")
    return()
endif()

set(BRUMO_PAGE_CMAKE ${CMAKE_CURRENT_LIST_FILE})

function(brumo_page_folder dir_var stamp_var)
    set(ui ${PROJECT_SOURCE_DIR}/ui)
    if(NOT BRUMO_WITH_UI)
        set(stub ${CMAKE_BINARY_DIR}/page-stub)
        set(shell [=[<!doctype html>
<html lang="en">
  <head>
    <meta charset="UTF-8" />
    <link rel="icon" type="image/svg+xml" href="/flame.svg" />
    <meta name="viewport" content="width=device-width, initial-scale=1.0" />
    <title>Brumo</title>
    <script type="module" crossorigin src="/assets/index-stub.js"></script>
    <link rel="stylesheet" crossorigin href="/assets/index-stub.css">
  </head>
  <body>
    <div id="root"></div>
  </body>
</html>
]=])
        set(script [=[const root = document.getElementById("root");
if (root) root.textContent = "Brumo was built without its page (BRUMO_WITH_UI=OFF).";
]=])
        set(style "body { font-family: sans-serif; margin: 2rem; }\n")
        file(READ ${PROJECT_SOURCE_DIR}/icons/flame.svg favicon)
        # file(CONFIGURE) rewrites only on change, so the table is not rebuilt each configure.
        file(CONFIGURE OUTPUT ${stub}/index.html CONTENT "${shell}" @ONLY)
        file(CONFIGURE OUTPUT ${stub}/assets/index-stub.js CONTENT "${script}" @ONLY)
        file(CONFIGURE OUTPUT ${stub}/assets/index-stub.css CONTENT "${style}" @ONLY)
        file(CONFIGURE OUTPUT ${stub}/flame.svg CONTENT "${favicon}" @ONLY)
        set(${dir_var} ${stub} PARENT_SCOPE)
        set(${stamp_var} ${stub}/index.html ${stub}/assets/index-stub.js
            ${stub}/assets/index-stub.css ${stub}/flame.svg PARENT_SCOPE)
        return()
    endif()

    if(NOT EXISTS ${ui}/package.json OR NOT EXISTS ${ui}/package-lock.json)
        message(FATAL_ERROR "BRUMO_WITH_UI=ON needs ui/package.json and ui/package-lock.json "
            "(configure with -DBRUMO_WITH_UI=OFF to build with a stub page)")
    endif()
    find_program(BRUMO_NPM npm REQUIRED)
    set(dist ${CMAKE_BINARY_DIR}/dist)
    set(ci_stamp ${CMAKE_BINARY_DIR}/page-npm-ci.stamp)
    set(build_stamp ${CMAKE_BINARY_DIR}/page-build.stamp)
    # Unit tests are no part of the page: the app's TypeScript project leaves them out and
    # nothing the build bundles imports them.
    file(GLOB_RECURSE page_sources CONFIGURE_DEPENDS ${ui}/src/* ${ui}/public/*)
    list(FILTER page_sources EXCLUDE REGEX "\\.test\\.[cm]?[jt]sx?$")
    # Every script module at the top of ui/, since the Vite config may import one beside it;
    # the browser tests' config only drives the tests.
    file(GLOB page_configs CONFIGURE_DEPENDS ${ui}/index.html ${ui}/package.json
        ${ui}/tsconfig*.json ${ui}/*.ts ${ui}/*.mts ${ui}/*.cts ${ui}/*.js ${ui}/*.mjs
        ${ui}/*.cjs)
    list(FILTER page_configs EXCLUDE REGEX "/playwright\\.config\\.[^/]*$")
    add_custom_command(OUTPUT ${ci_stamp}
        COMMAND ${CMAKE_COMMAND} -DBRUMO_PAGE_STEP=ci -DUI_DIR=${ui} -DNPM=${BRUMO_NPM}
            -DSTAMP=${ci_stamp} -P ${BRUMO_PAGE_CMAKE}
        DEPENDS ${ui}/package-lock.json ${ui}/package.json
        COMMENT "npm ci (ui/)"
        VERBATIM)
    add_custom_command(OUTPUT ${build_stamp}
        COMMAND ${CMAKE_COMMAND} -DBRUMO_PAGE_STEP=build -DUI_DIR=${ui} -DNPM=${BRUMO_NPM}
            -DOUT_DIR=${dist} -DSTAMP=${build_stamp} -P ${BRUMO_PAGE_CMAKE}
        DEPENDS ${ci_stamp} ${page_sources} ${page_configs}
        COMMENT "Building the page (ui/ -> ${dist})"
        VERBATIM)
    set(${dir_var} ${dist} PARENT_SCOPE)
    set(${stamp_var} ${build_stamp} PARENT_SCOPE)
endfunction()

function(brumo_asset_table)
    cmake_parse_arguments(A "" "NAME;DIR;FUNCTION" "DEPENDS" ${ARGN})
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}.cpp)
    add_custom_command(OUTPUT ${source}
        COMMAND brumo-asset-table --input ${A_DIR} --output ${source} --function ${A_FUNCTION}
        DEPENDS brumo-asset-table ${A_DEPENDS}
        COMMENT "Asset table ${A_NAME} from ${A_DIR}"
        VERBATIM)
    add_library(${A_NAME} STATIC ${source})
    target_link_libraries(${A_NAME} PUBLIC brumo_assets)
endfunction()
