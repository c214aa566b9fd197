# cmake -DR=... -DPACKAGE=... -DWORK=... -DLIBRARY_VALUES=... [-DPKG_CONFIG_PATH=...]
#       -P install_package.cmake
# R CMD INSTALL of PACKAGE (a tarball, or a package folder, copied first so
# that the build leaves it as it was) into a fresh R library, then, in a new
# R, the package loaded from there computes the C++ library's table of values
# bit for bit.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/library)
set(ENV{LANG} C.UTF-8)
set(ENV{LC_ALL} C.UTF-8)
set(ENV{MAKEFLAGS} -j4)
if(DEFINED PKG_CONFIG_PATH)
  set(ENV{PKG_CONFIG_PATH} ${PKG_CONFIG_PATH})
endif()
if(IS_DIRECTORY ${PACKAGE})
  file(COPY ${PACKAGE}/ DESTINATION ${WORK}/gcrcrit)
  set(PACKAGE ${WORK}/gcrcrit)
endif()

execute_process(COMMAND ${R} CMD INSTALL -l ${WORK}/library ${PACKAGE}
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "R CMD INSTALL failed:\n${output}")
endif()

# Each probability of the table, as the installed package computes it.
set(script [=[
library(gcrcrit, lib.loc = commandArgs(TRUE)[1])
table <- read.csv(commandArgs(TRUE)[2])
table <- table[table$quantity %in% c("cdf", "sf"), ]
value <- with(table, ifelse(quantity == "cdf", proy(x, s, m, n),
                            proy(x, s, m, n, lower.tail = FALSE)))
differ <- which(!(value == table$value))
if (nrow(table) == 0 || length(differ) > 0) {
  print(cbind(table[differ, ], package = value[differ]), digits = 17)
  stop(length(differ), " of ", nrow(table), " values differ from the library's")
}
cat(nrow(table), "values equal to the library's\n")
]=])
file(WRITE ${WORK}/values.R "${script}")
execute_process(COMMAND ${R} --vanilla --slave -f ${WORK}/values.R
                        --args ${WORK}/library ${LIBRARY_VALUES}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed package:\n${output}")
endif()
message("${output}")
