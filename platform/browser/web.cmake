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
# program allocates little, and the page is 10 KB smaller with it.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1 -sMALLOC=emmalloc)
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
add_executable(pipehead-page ${CMAKE_SOURCE_DIR}/app/browser_main.cpp ${CMAKE_SOURCE_DIR}/platform/browser/browser_host.cpp)
target_link_libraries(pipehead-page PRIVATE pipehead_web_core)
# Asyncify instruments every function that may be on the stack at the wait,
# and every indirect call is taken to be one that may; the run's observers
# never wait, so they are left as they are (a tenth smaller); so is the
# report, collected at the run's moments and written or drawn from them.
set(PIPEHEAD_NEVER_WAIT "'RunAnswers::start*','SnapshotFile::*','RunRecording::*'"
  "'AnswersListener::*','RunListeners::*','RunReports::*','RunFiles::*','*codesOfAnswer*'"
  "'*collectReport*','*endReport*','*systemCurve*'"
  "'*computeSectionAside*','*reportText*','*reportJson*','*reportCsv*','*reportSvg*'"
  "'*pipehead_report*','*drawPlot*'")
string(JOIN "," PIPEHEAD_NEVER_WAIT ${PIPEHEAD_NEVER_WAIT})
target_link_options(pipehead-page PRIVATE -sENVIRONMENT=web -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
  "-sASYNCIFY_REMOVE=[${PIPEHEAD_NEVER_WAIT}]"
  -sMINIFY_HTML=0 -sEXPORTED_RUNTIME_METHODS=UTF8ToString,FS
  "SHELL:--shell-file ${PIPEHEAD_PAGE_SHELL}" "SHELL:--pre-js ${PIPEHEAD_PAGE_SCRIPT}")
set_target_properties(pipehead-page PROPERTIES OUTPUT_NAME pipehead SUFFIX ".html"
  LINK_DEPENDS "${PIPEHEAD_PAGE_SHELL};${PIPEHEAD_PAGE_SCRIPT}")
