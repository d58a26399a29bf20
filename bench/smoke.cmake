# The fingerprint of the database file the benches are given: recorded once it is made, and
# compared when every bench has run, so a bench that changes or removes its input fails.
#   cmake -DMODE=record|compare -DDB=<file> -P smoke.cmake
if(NOT EXISTS "${DB}")
  message(FATAL_ERROR "${DB} is gone")
endif()
file(SHA256 "${DB}" sum)
if(MODE STREQUAL "record")
  file(WRITE "${DB}.sha256" "${sum}")
else()
  file(READ "${DB}.sha256" recorded)
  if(NOT sum STREQUAL recorded)
    message(FATAL_ERROR "${DB} was changed by a bench")
  endif()
endif()
