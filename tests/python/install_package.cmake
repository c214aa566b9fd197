# cmake -DBUILD_DIR=... -DWORK_DIR=... -DPYTHON=... -P install_package.cmake
# cmake --install puts the package where the prefix's Python finds it: under a
# user's ~/.local it imports with neither PYTHONPATH nor any setting, and
# under the interpreter's own prefix and /usr/local (staged with DESTDIR) it
# lands in a directory of the interpreter's sys.path.
file(REMOVE_RECURSE ${WORK_DIR})
set(home ${WORK_DIR}/home)
set(python_environment --unset=PYTHONPATH --unset=PYTHONUSERBASE --unset=PYTHONNOUSERSITE
    --unset=PYTHONHOME HOME=${home} PYTHONDONTWRITEBYTECODE=1)

function(install_python prefix)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${python_environment} ${ARGN}
                          ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                          --component python
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install of the python component in ${prefix} failed:\n${output}")
  endif()
endfunction()

function(run_python script)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${python_environment} ${PYTHON} -c "${script}"
                          ${ARGN}
                  WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PYTHON} failed: ${errors}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

# A user's prefix: imported from the user site.
install_python(${home}/.local)
run_python("import gcrcrit; print(gcrcrit.__file__); print(gcrcrit.largest_root(2, 0, 1).cdf(0.5))")
if(NOT output MATCHES "^${home}/\\.local/lib/[^\n]*/gcrcrit/__init__\\.py\n0\\.34375\n$")
  message(FATAL_ERROR "installed in ${home}/.local, the package answers '${output}'")
endif()

# System prefixes, staged: the package's directory is on sys.path, wherever
# the interpreter searches that prefix at all.
run_python("import sys; print(sys.prefix, end='')")
foreach(prefix ${output} /usr/local)
  string(MAKE_C_IDENTIFIER ${prefix} name)
  set(stage ${WORK_DIR}/stage/${name})
  install_python(${prefix} DESTDIR=${stage})
  file(GLOB_RECURSE installed RELATIVE ${stage} ${stage}/__init__.py)
  run_python([[
import os, sys
prefix, installed = sys.argv[1], sys.argv[2]
site_dir = os.path.dirname(os.path.dirname(installed))
searched = [p for p in sys.path if p.startswith(prefix.rstrip("/") + "/")]
print("ok" if not searched or site_dir in sys.path else "not on sys.path %s" % sys.path, end="")
]] ${prefix} /${installed})
  if(NOT output STREQUAL "ok")
    message(FATAL_ERROR "installed in ${prefix}, the package is in /${installed}: ${output}")
  endif()
endforeach()
