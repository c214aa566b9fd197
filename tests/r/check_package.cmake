# cmake -DR=... -DPACKAGE=... -DWORK=... -DPKG_CONFIG_PATH=... -DLIBRARY_VALUES=...
#       -P check_package.cmake
# R CMD build, then R CMD check --no-manual; passes only when the check ends in
# "Status: OK" (no error, warning or note).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{PKG_CONFIG_PATH} ${PKG_CONFIG_PATH})
# A locale that every Debian has (C.UTF-8, from libc-bin): with one that is
# not installed, such as a LANG inherited from another machine, R warns that
# Sys.setlocale cannot be honored and the check is not clean.
set(ENV{LANG} C.UTF-8)
set(ENV{LC_ALL} C.UTF-8)
unset(ENV{LANGUAGE})
# The shared object linked without the debugging information of the library
# archive (built with it), which would put the installed size above the
# check's 5 MB; its symbols stay, for the check of the compiled code.
file(WRITE ${WORK}/Makevars "LDFLAGS += -Wl,--strip-debug\n")
set(ENV{R_MAKEVARS_USER} ${WORK}/Makevars)
set(ENV{GCRCRIT_LIBRARY_VALUES} ${LIBRARY_VALUES})

execute_process(COMMAND ${R} CMD build --no-build-vignettes --no-manual ${PACKAGE}
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
file(GLOB tarball ${WORK}/gcrcrit_*.tar.gz)
if(NOT status EQUAL 0 OR NOT tarball)
  message(FATAL_ERROR "R CMD build failed:\n${output}")
endif()

execute_process(COMMAND ${R} CMD check --no-manual --no-build-vignettes ${tarball}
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
