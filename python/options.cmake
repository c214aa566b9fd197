# GCRCRIT_PYTHON: build the Python package (AUTO, ON or OFF, as
# cmake/gcrcrit_components.cmake describes): pybind11 and a Python 3 with
# numpy and its development files.
#
# The interpreter is the first python3 on PATH that imports numpy, so that a
# pyenv or other python3 without the distribution's packages, earlier on PATH,
# is passed over for the system's (Debian's /usr/bin/python3 with
# python3-numpy); -DPython_EXECUTABLE=... chooses another.

function(gcrcrit_python_imports_numpy result candidate)
  execute_process(COMMAND ${candidate} -c "import numpy" RESULT_VARIABLE status
                  OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

gcrcrit_component_option(GCRCRIT_PYTHON "Build the Python package (pybind11, Python 3 with numpy)")
set(gcrcrit_python_missing "")
if(GCRCRIT_PYTHON)
  if(NOT DEFINED Python_EXECUTABLE)
    find_program(GCRCRIT_PYTHON_INTERPRETER NAMES python3
                 VALIDATOR gcrcrit_python_imports_numpy
                 DOC "The Python interpreter the package is built for")
    if(GCRCRIT_PYTHON_INTERPRETER)
      set(Python_EXECUTABLE ${GCRCRIT_PYTHON_INTERPRETER})
    endif()
  endif()
  if(NOT DEFINED Python_EXECUTABLE)
    list(APPEND gcrcrit_python_missing "no python3 on PATH imports numpy")
  else()
    find_package(Python 3.8 QUIET COMPONENTS Interpreter Development.Module)
    find_package(pybind11 2.6 CONFIG QUIET)
    if(NOT Python_FOUND)
      list(APPEND gcrcrit_python_missing
           "the development files of ${Python_EXECUTABLE} are not found")
    endif()
    if(NOT pybind11_FOUND)
      list(APPEND gcrcrit_python_missing "pybind11 is not found")
    endif()
  endif()
endif()
gcrcrit_choose_component(GCRCRIT_PYTHON GCRCRIT_WITH_PYTHON "Python package"
                         "${gcrcrit_python_missing}" "pybind11-dev, python3-dev and python3-numpy")
