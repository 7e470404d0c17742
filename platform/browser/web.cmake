# The WebAssembly build, under emcmake (scripts/build-web): the page
# pipehead.html, one file with the program embedded, and pipehead-cli.js,
# the headless program for node. Both link the product's code with the
# browser host or the headless one; what only a terminal needs stays out.
file(GLOB PIPEHEAD_WEB_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/console/*.cpp
  ${CMAKE_SOURCE_DIR}/calc/*.cpp
  ${CMAKE_SOURCE_DIR}/files/*.cpp
  ${CMAKE_SOURCE_DIR}/platform/*.cpp
  ${CMAKE_SOURCE_DIR}/platform/headless/*.cpp)
# The entry points (app/*_main.cpp) go to their own targets.
file(GLOB PIPEHEAD_WEB_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp)
list(FILTER PIPEHEAD_WEB_APP_SOURCES EXCLUDE REGEX "/app/[a-z]*_?main\\.cpp$")
list(APPEND PIPEHEAD_WEB_SOURCES ${PIPEHEAD_WEB_APP_SOURCES} ${CMAKE_SOURCE_DIR}/platform/windows/key_translate.cpp)
# The program ends by an exception. The small allocator (emmalloc): the
# program allocates little, and the page is 10 KB smaller with it. Optimised
# for size as a whole at the link (-flto, with Debian's emscripten's own
# LTO libraries; the page 31 KB smaller) and by -Oz (2 KB more).
add_compile_options(-fexceptions -flto -Oz)
add_link_options(-fexceptions -flto -Oz -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1 -sMALLOC=emmalloc)
# The run's report neither throws nor lets the end of the program through
# it: built without exception tables, and for size, its string work is a
# small part of the page instead of a large one.
set_source_files_properties(${CMAKE_SOURCE_DIR}/calc/run_report.cpp ${CMAKE_SOURCE_DIR}/files/report_formats.cpp
  ${CMAKE_SOURCE_DIR}/files/report_files.cpp ${CMAKE_SOURCE_DIR}/files/replace_file.cpp
  PROPERTIES COMPILE_OPTIONS "-fno-exceptions;-Oz")
add_library(pipehead_web_core STATIC ${PIPEHEAD_WEB_SOURCES})
target_include_directories(pipehead_web_core PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(pipehead_web_core PUBLIC PIPEHEAD_VERSION="${PROJECT_VERSION}")

# node: the real file system and standard streams, the environment of the
# process (the locale), the exit status of main.
set(PIPEHEAD_CLI_PRE ${CMAKE_SOURCE_DIR}/platform/browser/node_environment.js)
add_executable(pipehead-cli ${CMAKE_SOURCE_DIR}/app/node_main.cpp)
target_link_libraries(pipehead-cli PRIVATE pipehead_web_core)
target_link_options(pipehead-cli PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  "SHELL:--pre-js ${PIPEHEAD_CLI_PRE}")
set_target_properties(pipehead-cli PROPERTIES SUFFIX ".js" LINK_DEPENDS ${PIPEHEAD_CLI_PRE})

# The page: the wait for a key suspends the program (Asyncify) until the page
# has a key event; its markup and script around the program.
set(PIPEHEAD_PAGE_SHELL ${CMAKE_SOURCE_DIR}/platform/browser/page.html)
set(PIPEHEAD_PAGE_SCRIPT ${CMAKE_SOURCE_DIR}/platform/browser/page.js)
# Asyncify instruments only the functions that may be on the stack while the
# program waits: the page's waits (pageWaitForKeyEvent in BrowserHost's
# waitForInput, pageWaitForNextRun) and every caller of them, up to main.
# Left to itself it takes every indirect call, and every call the exception
# handling makes through JavaScript (invoke_*, through dynCall_*), for one
# that may wait, and instruments nearly the whole program: the page was
# 125 KB larger. So the list is by hand, and must grow with any new way to
# the wait: a function not on it that is on the stack at a wait breaks the
# page (scripts/test-web runs the page's dialogues once more in
# pipehead-page-checked, with Asyncify's checks on, which stop the program
# there). The calls made through pointers on the way: the runner's
# std::function to the run, the console's calls of the host's waitForInput
# (and lookForTypedKeys). Functions the compiler inlines need no entry, but
# are kept here so that the list holds however they are compiled (Asyncify
# warns of those it does not find).
set(PIPEHEAD_WAIT_CALLERS
  main "*waitForNextRun*" "dynCall_*"
  # the runner: the run's files around the program, the host set up
  "*runAsAsked*" "*runWithFiles*" "*__value_func<*>::operator()(*) const"
  "std::__2::function<*>::operator()(*) const" "*runOnHost*" "*runProgram*"
  # the calculator's dialogue, from the help screen to "New gpm"
  "*runCalculator*" "*showHelpScreen*" "*waitForAnyKey*" "*startRun()*" "*enterSection*" "*enterFlow*"
  "*enterHeads*" "*enterPipeType*" "*enterFluid*" "*enterList*" "*enterWaterProperties*"
  "*enterOtherFluidProperties*" "*askMorePipe*" "*askPumping*" "*runNewFlowLoop*" "ask(*)" "askHere(*)"
  # the console: line entry and the key waits, down to the host's
  "*inputNumber*" "*inputText*" "*promptAndEdit*" "*editLine*" "*waitForKeystroke*" "*waitForKeyOrEvent*"
  "*waitForKeyboard*" "*lookForTypedKeys*" "BrowserHost::waitForInput*")
list(TRANSFORM PIPEHEAD_WAIT_CALLERS PREPEND "'")
list(TRANSFORM PIPEHEAD_WAIT_CALLERS APPEND "'")
string(JOIN "," PIPEHEAD_WAIT_CALLERS ${PIPEHEAD_WAIT_CALLERS})

function(pipehead_page target)
  add_executable(${target} ${CMAKE_SOURCE_DIR}/app/browser_main.cpp ${CMAKE_SOURCE_DIR}/platform/browser/browser_host.cpp)
  target_link_libraries(${target} PRIVATE pipehead_web_core)
  target_link_options(${target} PRIVATE -sENVIRONMENT=web -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
    "-sASYNCIFY_ONLY=[${PIPEHEAD_WAIT_CALLERS}]"
    -sMINIFY_HTML=0 -sEXPORTED_RUNTIME_METHODS=UTF8ToString,FS
    "SHELL:--shell-file ${PIPEHEAD_PAGE_SHELL}" "SHELL:--pre-js ${PIPEHEAD_PAGE_SCRIPT}" ${ARGN})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME pipehead SUFFIX ".html"
    LINK_DEPENDS "${PIPEHEAD_PAGE_SHELL};${PIPEHEAD_PAGE_SCRIPT}")
endfunction()
pipehead_page(pipehead-page)
# The same page with emscripten's assertions, among them Asyncify's: a
# function left out of the list above that is on the stack when the program
# waits stops it with "unreachable". Built only when asked for, into
# build/web/checked/.
pipehead_page(pipehead-page-checked -sASSERTIONS=1)
set_target_properties(pipehead-page-checked PROPERTIES EXCLUDE_FROM_ALL ON
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/checked)
