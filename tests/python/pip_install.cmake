# cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DWORK_DIR=... -DPYTHON=... -P pip_install.cmake
# `pip install --no-build-isolation .` from the clone, into a fresh virtual
# environment that sees the system's packages (numpy, setuptools, pybind11):
# the package it installs is imported from the environment and gives the same
# doubles as the package of the CMake build.  Then the sdist that
# `python3 -m build` makes, built on its own away from the clone, installs in
# its place with the project's metadata.
file(REMOVE_RECURSE ${WORK_DIR})
set(venv ${WORK_DIR}/venv)
set(environment --unset=PYTHONPATH --unset=PYTHONHOME --unset=PYTHONUSERBASE
    HOME=${WORK_DIR}/home PYTHONDONTWRITEBYTECODE=1 PIP_NO_CACHE_DIR=1
    PIP_DISABLE_PIP_VERSION_CHECK=1 GCRCRIT_BUILD_JOBS=2 GCRCRIT_BUILD_BASE=${WORK_DIR}/build)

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

# Three lines: the values, the version and the package's file.
set(values [=[
import gcrcrit
root = gcrcrit.largest_root(3, 1.5, 10)
test = gcrcrit.roy_test([[2.0, 0.5], [0.5, 1.0]], [[10.0, 1.0], [1.0, 8.0]], 3, 20)
print(*map(repr, [root.cdf(0.3), root.sf(0.6), root.pdf(0.4), root.isf(0.05), test.pvalue]))
print(gcrcrit.__version__)
print(gcrcrit.__file__)
]=])
function(answers result what)
  run("${what}" ${ARGN})
  string(REPLACE "\n" ";" lines "${output}")
  set(${result} "${lines}" PARENT_SCOPE)
endfunction()
answers(installed "the pip-installed package" ${venv}/bin/python -c "${values}")
answers(built "the CMake build's package" PYTHONPATH=${BUILD_DIR}/python ${PYTHON} -c "${values}")

list(GET installed 2 location)
if(NOT location MATCHES "^${venv}/lib/python[^/]+/site-packages/gcrcrit/__init__\\.py$")
  message(FATAL_ERROR "the package was not imported from the environment: ${location}")
endif()
list(SUBLIST installed 0 2 installed_answers)
list(SUBLIST built 0 2 built_answers)
list(GET built 0 built_values)
if(NOT built_values MATCHES "^0\\.[0-9]+ " OR NOT installed_answers STREQUAL built_answers)
  message(FATAL_ERROR "pip's package answers '${installed_answers}', the CMake build's "
                      "'${built_answers}'")
endif()

run("python3 -m build --sdist" ${PYTHON} -m build --sdist --no-isolation --outdir ${WORK_DIR}/dist
    ${SOURCE_DIR})
file(GLOB sdist ${WORK_DIR}/dist/gcrcrit-*.tar.gz)
run("pip install of the sdist" ${venv}/bin/python -m pip install --no-build-isolation --no-index
    --force-reinstall --no-deps ${sdist})
set(metadata [=[
from importlib import metadata
import gcrcrit
info = metadata.metadata("gcrcrit")
print(info["Version"] == gcrcrit.__version__, info["License"], info["Summary"] != "",
      metadata.requires("gcrcrit")[0], repr(gcrcrit.largest_root(3, 1.5, 10).cdf(0.3)))
]=])
run("the sdist's package" ${venv}/bin/python -c "${metadata}")
string(REGEX MATCH "^[^ ]+" first_value "${built_values}")
if(NOT output STREQUAL "True MIT True numpy ${first_value}\n")
  message(FATAL_ERROR "the sdist's package answers '${output}', its cdf should be ${first_value}")
endif()
