# Runs localedef and decides for itself whether it succeeded.  Its exit
# status cannot be trusted either way: 1 only means "warnings", and a
# statement it could not parse is reported but dropped with status 0 -- a
# class silently missing from the locale.  The generated source compiles
# without a single diagnostic, so any output at all fails the build.

foreach(_v LOCALEDEF CHARMAP SOURCE OUTPUT)
  if(NOT DEFINED ${_v})
    message(FATAL_ERROR "run_localedef.cmake: -D${_v}=... missing")
  endif()
endforeach()

# A stale compiled locale must not pass the check below.
file(REMOVE_RECURSE "${OUTPUT}")

execute_process(
  COMMAND "${LOCALEDEF}" -f "${CHARMAP}" -i "${SOURCE}" "${OUTPUT}"
  RESULT_VARIABLE _rc
  OUTPUT_VARIABLE _out
  ERROR_VARIABLE _out)

string(STRIP "${_out}" _out)
if(NOT _rc EQUAL 0 OR NOT _out STREQUAL "")
  file(REMOVE_RECURSE "${OUTPUT}")
  message(FATAL_ERROR
    "localedef (exit status ${_rc}) reported problems with ${SOURCE}:\n${_out}")
endif()
if(NOT EXISTS "${OUTPUT}/LC_CTYPE")
  message(FATAL_ERROR "localedef produced no ${OUTPUT}/LC_CTYPE")
endif()
