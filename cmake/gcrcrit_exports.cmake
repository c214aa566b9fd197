# The version script of the shared library: it exports namespace gcrcrit, the
# public API of include/gcrcrit, with the type information and virtual
# tables of its classes (exceptions thrown to the caller need them), and
# keeps local the library's internal namespaces and the standard library's
# template instances.
#
# GNU ld lets a global wildcard win over a local one, so the internal
# namespaces are left out of the global patterns themselves: for each
# internal prefix such as `exact::`, the names that differ from it at some
# character (`[!e]*`, `e[!x]*`, `ex[!a]*`, ...) or continue its name
# (`exact[A-Za-z0-9_]*`).  The internal namespaces must
# begin with different letters.  Ld's `?` matches the blanks of "typeinfo for".
function(gcrcrit_write_exports file)
  set(internal ${ARGN})
  set(first_letters "")
  foreach(space IN LISTS internal)
    string(SUBSTRING ${space} 0 1 letter)
    string(APPEND first_letters ${letter})
  endforeach()
  set(patterns "")
  foreach(owner "" "typeinfo?for?" "typeinfo?name?for?" "vtable?for?")
    set(base "${owner}gcrcrit::")
    list(APPEND patterns "${base}[!${first_letters}]*")
    foreach(space IN LISTS internal)
      string(LENGTH ${space} length)
      math(EXPR last "${length} - 1")
      foreach(i RANGE 1 ${last})
        string(SUBSTRING ${space} 0 ${i} head)
        string(SUBSTRING ${space} ${i} 1 next)
        list(APPEND patterns "${base}${head}[!${next}]*")
      endforeach()
      # A longer identifier (ld's lexer refuses a colon in a pattern).
      list(APPEND patterns "${base}${space}[A-Za-z0-9_]*")
    endforeach()
  endforeach()
  list(JOIN patterns ";\n      " body)
  file(CONFIGURE OUTPUT ${file} CONTENT "GCRCRIT_1 {
  global:
    extern \"C++\" {
      ${body};
    };
  local:
    *;
};
" @ONLY)
endfunction()
