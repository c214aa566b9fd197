# The installed archive is made of the objects of the public library and of
# every library of this project that it links, directly or through another, so
# that what is installed follows the targets.  The walk runs once every target
# is defined (a deferred call at the end of the top directory).

# Sets `out` to the static and object libraries built here that `root` links,
# `root` first.  Imported targets (Threads::Threads) and plain files or flags
# (Arb, FLINT, MPFR, GMP) are linked by the program that uses the archive, not
# archived.
function(gcrcrit_archived_libraries out root)
  set(found "")
  set(pending ${root})
  while(pending)
    list(POP_FRONT pending name)
    if(NOT TARGET ${name})
      continue()
    endif()
    get_target_property(aliased ${name} ALIASED_TARGET)
    if(aliased)
      set(name ${aliased})
    endif()
    get_target_property(imported ${name} IMPORTED)
    if(imported OR name IN_LIST found)
      continue()
    endif()
    get_target_property(type ${name} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "OBJECT_LIBRARY")
      list(APPEND found ${name})
      get_target_property(links ${name} LINK_LIBRARIES)
    elseif(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${name} INTERFACE_LINK_LIBRARIES)
    else()
      message(FATAL_ERROR "the installed archive cannot hold ${name}, a ${type}")
    endif()
    if(NOT links)
      continue()
    endif()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link MATCHES "\\$<")
        message(FATAL_ERROR "${name} links '${link}': the installed archive is derived from "
                            "plain link libraries only")
      endif()
      list(APPEND pending ${link})
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Gives `archive` (the static or the shared library) the objects of `root`
# and of the libraries under it, compiled as position-independent code so
# that the shared library can hold them.  The classic program
# (gcrcrit_classic_*) ends the run by exceptions that programs cannot name and
# keeps one request at a time: it must not reach the archive.
function(gcrcrit_fill_archive archive root)
  gcrcrit_archived_libraries(libraries ${root})
  foreach(library IN LISTS libraries)
    if(library MATCHES "^gcrcrit_classic_")
      message(FATAL_ERROR "the public library links ${library} of the classic program; "
                          "only the dialog and the program's main may")
    endif()
    set_property(TARGET ${library} PROPERTY POSITION_INDEPENDENT_CODE ON)
    target_sources(${archive} PRIVATE $<TARGET_OBJECTS:${library}>)
  endforeach()
  message(STATUS "Installed ${archive}: the objects of ${libraries}")
endfunction()
