# cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DWORK_DIR=... -DPYTHON=... -P pip_install.cmake
# `pip install --no-build-isolation .` from the clone, into a fresh virtual
# environment that sees the system's packages (numpy, setuptools, pybind11):
# the package it installs is imported from the environment and gives the same
# doubles as the package of the CMake build.
file(REMOVE_RECURSE ${WORK_DIR})
set(venv ${WORK_DIR}/venv)
set(environment --unset=PYTHONPATH --unset=PYTHONHOME --unset=PYTHONUSERBASE
    HOME=${WORK_DIR}/home PYTHONDONTWRITEBYTECODE=1 PIP_NO_CACHE_DIR=1
    PIP_DISABLE_PIP_VERSION_CHECK=1 GCRCRIT_BUILD_JOBS=2)

function(run what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ${ARGN}
                  WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed:\n${output}\n${errors}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${WORK_DIR}/home)
run("python3 -m venv" ${PYTHON} -m venv --system-site-packages ${venv})
run("pip install" ${venv}/bin/python -m pip install --no-build-isolation --no-index ${SOURCE_DIR})

set(values [=[
import gcrcrit
root = gcrcrit.largest_root(3, 1.5, 10)
test = gcrcrit.roy_test([[2.0, 0.5], [0.5, 1.0]], [[10.0, 1.0], [1.0, 8.0]], 3, 20)
print(gcrcrit.__version__, gcrcrit.__file__)
print(*map(repr, [root.cdf(0.3), root.sf(0.6), root.pdf(0.4), root.isf(0.05), test.p_value]))
]=])
run("the pip-installed package" ${venv}/bin/python -c "${values}")
set(installed "${output}")
run("the CMake build's package" PYTHONPATH=${BUILD_DIR}/python ${PYTHON} -c "${values}")
set(built "${output}")

string(REGEX MATCH "^[^ ]+ ([^\n]+)\n" location "${installed}")
if(NOT CMAKE_MATCH_1 MATCHES "^${venv}/lib/python[^/]+/site-packages/gcrcrit/__init__\\.py$")
  message(FATAL_ERROR "the package was not imported from the environment: ${installed}")
endif()
string(REGEX REPLACE "^[^ ]+ [^\n]+\n" "" installed_values "${installed}")
string(REGEX REPLACE "^[^ ]+ [^\n]+\n" "" built_values "${built}")
string(REGEX MATCH "^[^ ]+" installed_version "${installed}")
string(REGEX MATCH "^[^ ]+" built_version "${built}")
if(NOT installed_values STREQUAL built_values OR NOT installed_version STREQUAL built_version)
  message(FATAL_ERROR "pip's package answers\n${installed}the CMake build's\n${built}")
endif()
