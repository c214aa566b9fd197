# cmake -DR=... -DTARBALL=... -DWORK=... -DLIBRARY_VALUES=... -P check_package.cmake
# R CMD check --as-cran --no-manual of the source package; passes only when the
# check ends in "Status: OK" (no error, warning or note).  The checks that ask
# CRAN's servers (the incoming feasibility, the clock) are off: this machine
# has no network.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# A locale that every Debian has (C.UTF-8, from libc-bin): with one that is
# not installed, such as a LANG inherited from another machine, R warns that
# Sys.setlocale cannot be honored and the check is not clean.
set(ENV{LANG} C.UTF-8)
set(ENV{LC_ALL} C.UTF-8)
unset(ENV{LANGUAGE})
set(ENV{_R_CHECK_CRAN_INCOMING_} FALSE)
set(ENV{_R_CHECK_SYSTEM_CLOCK_} FALSE)
# The configure and cleanup scripts are checked for bashisms only where
# devscripts (checkbashisms) is installed, which the test suite does not need.
set(ENV{_R_CHECK_BASHISMS_} FALSE)
# The shared object linked without the debugging information that R's
# compiler flags (-g) give the library's sources, which would put the
# installed size above the check's 5 MB; its symbols stay, for the check of
# the compiled code.
file(WRITE ${WORK}/Makevars "LDFLAGS += -Wl,--strip-debug\n")
set(ENV{R_MAKEVARS_USER} ${WORK}/Makevars)
set(ENV{MAKEFLAGS} -j4)
set(ENV{GCRCRIT_LIBRARY_VALUES} ${LIBRARY_VALUES})

execute_process(COMMAND ${R} CMD check --as-cran --no-manual ${TARBALL}
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT status EQUAL 0 OR NOT output MATCHES "\nStatus: OK\n")
  file(GLOB failures ${WORK}/gcrcrit.Rcheck/tests/*.Rout.fail
       ${WORK}/gcrcrit.Rcheck/00install.out)
  foreach(failure ${failures})
    file(READ ${failure} text)
    string(APPEND output "\n== ${failure}\n${text}")
  endforeach()
  message(FATAL_ERROR "R CMD check is not clean:\n${output}")
endif()
message("${output}")
