# Writes OUT, the page's table of what the user's guide (GUIDE, docs/guide.md)
# says of the error reports, for the results read aloud: the meaning of each
# error number (the table "| Error | Meaning |") and every cause it lists for
# each report (the table after "<!-- error table"), as the answer that leads
# to it, a dash, and the guide's words. Run at build time by
# web.cmake (cmake -P), so the page says what the guide says.
#
#   Module.guideReports = {meanings: {"11": "..."}, causes: {"Error 11 at pgm-ctr: 401": ["... — ..."]}};
cmake_minimum_required(VERSION 3.20)
file(READ "${GUIDE}" text)
# One list item a line: the characters a CMake list treats apart are kept
# aside as words of their own, and put back in each line.
string(REPLACE ";" "@semicolon@" text "${text}")
string(REPLACE "[" "@open@" text "${text}")
string(REPLACE "]" "@close@" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

# A cell's text as a JSON string's inside: no Markdown code marks or
# emphasis, backslashes and quotes escaped.
function(json_text out cell)
  string(REPLACE "`" "" cell "${cell}")
  string(REPLACE "**" "" cell "${cell}")
  string(REPLACE "\\" "\\\\" cell "${cell}")
  string(REPLACE "\"" "\\\"" cell "${cell}")
  string(STRIP "${cell}" cell)
  set(${out} "${cell}" PARENT_SCOPE)
endfunction()

set(table "")
set(meanings "")
set(reports "")
foreach(line IN LISTS lines)
  string(REPLACE "@semicolon@" ";" line "${line}")
  string(REPLACE "@open@" "[" line "${line}")
  string(REPLACE "@close@" "]" line "${line}")
  if(line MATCHES "^\\| Error \\| Meaning \\|")
    set(table meanings)
  elseif(line MATCHES "^<!-- error table")
    set(table causes)
  elseif(NOT line MATCHES "^\\|")
    set(table "")
  elseif(table STREQUAL "meanings" AND line MATCHES "^\\| ([0-9]+) \\| (.+) \\|$")
    json_text(meaning "${CMAKE_MATCH_2}")
    if(NOT meanings STREQUAL "")
      string(APPEND meanings ", ")
    endif()
    string(APPEND meanings "\"${CMAKE_MATCH_1}\": \"${meaning}\"")
  elseif(table STREQUAL "causes" AND line MATCHES "^\\| ([^|]+) \\| `(Error [0-9]+ at pgm-ctr: [0-9]+)` \\| ([^|]+) \\|$")
    # The answer that leads to it (in the worked run), then what it means.
    set(report "${CMAKE_MATCH_2}")
    json_text(cause "${CMAKE_MATCH_1} — ${CMAKE_MATCH_3}")
    string(MAKE_C_IDENTIFIER "${report}" key)
    if(NOT DEFINED causes_${key})
      list(APPEND reports "${report}")
      set(causes_${key} "\"${cause}\"")
    else()
      set(causes_${key} "${causes_${key}}, \"${cause}\"")
    endif()
  endif()
endforeach()

if(meanings STREQUAL "" OR reports STREQUAL "")
  message(FATAL_ERROR "${GUIDE}: no table of error numbers or of reports' causes found")
endif()
set(entries "")
foreach(report IN LISTS reports)
  string(MAKE_C_IDENTIFIER "${report}" key)
  if(NOT entries STREQUAL "")
    string(APPEND entries ",\n    ")
  endif()
  string(APPEND entries "\"${report}\": [${causes_${key}}]")
endforeach()
# Written anew only when it changes, so the page is linked again only then.
file(WRITE "${OUT}.new"
  "// Made from docs/guide.md at build time (platform/browser/guide_reports.cmake).\n"
  "Module.guideReports = {\n  meanings: {${meanings}},\n  causes: {\n    ${entries}\n  }\n};\n")
configure_file("${OUT}.new" "${OUT}" COPYONLY)
file(REMOVE "${OUT}.new")
