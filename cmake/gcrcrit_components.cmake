# The optional parts of the build and of its test suite (the Python package,
# the R package's check), each chosen by a cache variable:
#
#   AUTO  (the default) built or checked where what it needs is found, looked
#         for anew at every configure, so that packages installed after the
#         first configure are taken up;
#   ON    required: a configure that cannot find what it needs stops and says
#         what is missing (the test preset, whose command is meant to check
#         them);
#   OFF   left out.
#
# Any other CMake truth value counts as ON or OFF.

# gcrcrit_component_option(OPTION DOC): the cache variable, AUTO by default.
macro(gcrcrit_component_option option doc)
  set(${option} AUTO CACHE STRING "${doc}: AUTO, ON or OFF")
  set_property(CACHE ${option} PROPERTY STRINGS AUTO ON OFF)
endmacro()

# gcrcrit_choose_component(OPTION RESULT NAME MISSING INSTALL): sets RESULT to
# ON when the component NAME is to be built, given MISSING (a list of what was
# not found, empty when nothing is missing) and INSTALL (what to install).
function(gcrcrit_choose_component option result name missing install)
  set(value "${${option}}")
  list(JOIN missing "; " missing_text)
  if(value STREQUAL "AUTO")
    if(missing)
      message(STATUS "${name}: off, as ${missing_text} (install ${install}, or "
                     "configure with -D${option}=ON to require it)")
      set(chosen OFF)
    else()
      set(chosen ON)
    endif()
  elseif(value)
    if(missing)
      message(FATAL_ERROR "${option} is ON, but ${missing_text}: install ${install} "
                          "(tools/install-packages develop), or configure with "
                          "-D${option}=OFF to leave the ${name} out")
    endif()
    set(chosen ON)
  else()
    set(chosen OFF)
  endif()
  set(${result} ${chosen} PARENT_SCOPE)
endfunction()
