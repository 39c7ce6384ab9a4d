# Makes the installed data files that are built rather than copied, in the build folder:
#   velmarch.dat   the binary opening book, compiled by the program from misc/velmarch.book
#   velmarch.6.gz  the manual page, compressed as Debian's man expects it
#   changelog.gz   the changelog of the Debian package
# Run with cmake -P, or included by the install step; needs VELMARCH_PROGRAM (the built
# program), VELMARCH_SOURCE_DIR and VELMARCH_BINARY_DIR. Each file is remade only when it is
# missing or older than what it is made from.

function(velmarch_out_of_date output)
  set(stale FALSE)
  if(NOT EXISTS "${output}")
    set(stale TRUE)
  else()
    foreach(input ${ARGN})
      if("${input}" IS_NEWER_THAN "${output}")
        set(stale TRUE)
      endif()
    endforeach()
  endif()
  set(stale ${stale} PARENT_SCOPE)
endfunction()

function(velmarch_gzip input output)
  velmarch_out_of_date("${output}" "${input}")
  if(NOT stale)
    return()
  endif()
  find_program(VELMARCH_GZIP gzip REQUIRED)
  execute_process(COMMAND "${VELMARCH_GZIP}" -9 -n -c "${input}" OUTPUT_FILE "${output}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip of ${input} failed")
  endif()
endfunction()

# The binary book: the program merges the text book into a new binary book in a folder of its
# own, where it finds the language file as velmarch.lan, and quits.
function(velmarch_compile_book)
  set(book "${VELMARCH_BINARY_DIR}/velmarch.dat")
  set(text "${VELMARCH_SOURCE_DIR}/misc/velmarch.book")
  set(language "${VELMARCH_SOURCE_DIR}/misc/velmarch.lang")
  velmarch_out_of_date("${book}" "${text}" "${language}" "${VELMARCH_PROGRAM}")
  if(NOT stale)
    return()
  endif()
  set(work "${VELMARCH_BINARY_DIR}/book-compiling")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")
  configure_file("${language}" "${work}/velmarch.lan" COPYONLY)
  file(WRITE "${work}/quit" "quit\n")
  execute_process(COMMAND "${VELMARCH_PROGRAM}" -b "${text}" -B velmarch.dat
    WORKING_DIRECTORY "${work}" INPUT_FILE "${work}/quit" OUTPUT_VARIABLE output
    ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR output MATCHES "matches = " OR NOT EXISTS "${work}/velmarch.dat")
    message(FATAL_ERROR "compiling the opening book failed (${status}):\n${output}${errors}")
  endif()
  file(RENAME "${work}/velmarch.dat" "${book}")
  file(REMOVE_RECURSE "${work}")
endfunction()

velmarch_compile_book()
velmarch_gzip("${VELMARCH_SOURCE_DIR}/misc/velmarch.6" "${VELMARCH_BINARY_DIR}/velmarch.6.gz")
velmarch_gzip("${VELMARCH_SOURCE_DIR}/debian/changelog" "${VELMARCH_BINARY_DIR}/changelog.gz")
