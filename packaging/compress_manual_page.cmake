# Run by CPack on its staging directory before the package is made: Debian
# packages carry their manual pages compressed (gzip -9n, so the same page
# gives the same bytes), while `cmake --install` leaves the page as written.
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_DIRECTORY}/*/share/man/man1/*.1")
if(NOT pages)
  message(FATAL_ERROR "no manual page under ${CPACK_TEMPORARY_DIRECTORY}")
endif()
foreach(page ${pages})
  execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip failed on ${page}")
  endif()
endforeach()
