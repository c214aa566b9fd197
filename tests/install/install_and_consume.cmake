# cmake -DBUILD_DIR=... -DWORK_DIR=... -DSOURCE_DIR=... -DCXX=... -DCXX_FLAGS=...
#       -DARB_DIRECTORIES=dir|dir... -P install_and_consume.cmake
# Installs the build into WORK_DIR/prefix, then builds and runs the consumer
# program against it through find_package and through pkg-config (with and
# without --static), and the README's example, whose output must be manova.out.
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# find_package(gcrcrit CONFIG)
run("configuring the consumer" ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/cmake -G Ninja
    -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" -DCMAKE_PREFIX_PATH=${prefix})
run("building the consumer" ${CMAKE_COMMAND} --build ${WORK_DIR}/cmake)
run("the consumer (find_package)" ${WORK_DIR}/cmake/consumer)
message(STATUS "find_package: ${output}")
# The README's example prints what the README shows.
run("the README's example" ${WORK_DIR}/cmake/manova)
file(READ ${SOURCE_DIR}/manova.out expected)
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "the README's example prints\n${output}\ninstead of\n${expected}")
endif()

# pkg-config, in its ordinary form and with --static: both link.
find_program(PKG_CONFIG NAMES pkg-config pkgconf REQUIRED)
file(GLOB pc_dirs ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
list(JOIN pc_dirs ":" pc_path)
set(ENV{PKG_CONFIG_PATH} "${pc_path}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
foreach(form plain static)
  set(option "")
  if(form STREQUAL "static")
    set(option --static)
  endif()
  run("pkg-config ${option}" ${PKG_CONFIG} ${option} --cflags --libs gcrcrit)
  string(STRIP "${output}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  run("compiling the consumer with pkg-config ${option}" ${CXX} -std=c++20 ${cxx_flags}
      ${SOURCE_DIR}/consumer.cpp -o ${WORK_DIR}/consumer-${form} ${flags} -pthread)
  run("the consumer (pkg-config ${option})" ${WORK_DIR}/consumer-${form})
  message(STATUS "pkg-config ${option}: ${output}")
endforeach()

# The headers installed are the public library's alone.
file(GLOB headers RELATIVE ${prefix}/include ${prefix}/include/gcrcrit/*)
if(NOT headers STREQUAL
   "gcrcrit/evaluator.h;gcrcrit/largest_root.h;gcrcrit/memory.h;gcrcrit/roy_test.h;gcrcrit/sampler.h")
  message(FATAL_ERROR "the installation's headers are '${headers}', not gcrcrit/evaluator.h, "
                      "gcrcrit/largest_root.h, gcrcrit/memory.h, gcrcrit/roy_test.h and "
                      "gcrcrit/sampler.h")
endif()

# Arb's directories hidden: find_package fails, naming the Debian package.
string(REPLACE "|" ";" hidden "${ARB_DIRECTORIES}")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/hidden -G Ninja
                        -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix}
                        "-DCMAKE_IGNORE_PATH=${hidden}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0 OR NOT output MATCHES "install the package libflint-arb-dev")
  message(FATAL_ERROR "without Arb, configuring the consumer gives (${status}):\n${output}")
endif()
