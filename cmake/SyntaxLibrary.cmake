# quillmere_syntax_library()
#
# Makes quillmere_ksyntax, the one target through which the code links KDE's
# KSyntaxHighlighting built for Qt 6: the distribution's package where it has
# one (KF6SyntaxHighlighting), else the static build that
# scripts/syntax-library leaves in QUILLMERE_DEPS_DIR (it keeps the upstream
# name KF5SyntaxHighlighting). A library found elsewhere under the KF5 name
# is never taken: Debian 12's own package of it is built for Qt 5.

# The same folder as the script's: QUILLMERE_DEPS_DIR from the environment,
# else build/deps in the source tree, whichever folder the build is in.
if(DEFINED ENV{QUILLMERE_DEPS_DIR})
  set(_deps "$ENV{QUILLMERE_DEPS_DIR}")
else()
  set(_deps "${CMAKE_SOURCE_DIR}/build/deps")
endif()
set(QUILLMERE_DEPS_DIR "${_deps}" CACHE PATH
  "Where scripts/syntax-library builds the libraries the distribution lacks")

# The build of scripts/syntax-library, or a fatal error that says what to run;
# sets `found` in the caller to what it found.
function(quillmere_built_syntax_library)
  set(prefix "${QUILLMERE_DEPS_DIR}/ksyntax-highlighting/prefix")
  if(NOT EXISTS "${prefix}/quillmere-stamp")
    message(FATAL_ERROR "KSyntaxHighlighting for Qt 6 is neither packaged nor built in ${prefix}: "
      "run scripts/install-deps (./test and ./run do)")
  endif()
  # The static library names Qt's network module among its own needs.
  find_package(Qt6 REQUIRED COMPONENTS Network)
  find_package(KF5SyntaxHighlighting REQUIRED CONFIG PATHS "${prefix}" NO_DEFAULT_PATH)
  get_target_property(type KF5::SyntaxHighlighting TYPE)
  get_target_property(needs KF5::SyntaxHighlighting INTERFACE_LINK_LIBRARIES)
  if(NOT type STREQUAL "STATIC_LIBRARY" OR NOT "Qt6::Gui" IN_LIST needs)
    message(FATAL_ERROR "${prefix} holds no static KSyntaxHighlighting for Qt 6 (${type}, links ${needs}): "
      "remove it and run scripts/install-deps")
  endif()
  set(found "KSyntaxHighlighting ${KF5SyntaxHighlighting_VERSION}, built for Qt 6 in ${prefix}" PARENT_SCOPE)
endfunction()

function(quillmere_syntax_library)
  find_package(KF6SyntaxHighlighting QUIET CONFIG)
  add_library(quillmere_ksyntax INTERFACE)
  if(TARGET KF6::SyntaxHighlighting)
    target_link_libraries(quillmere_ksyntax INTERFACE KF6::SyntaxHighlighting)
    set(found "KSyntaxHighlighting ${KF6SyntaxHighlighting_VERSION}, the distribution's package")
  else()
    quillmere_built_syntax_library()
    target_link_libraries(quillmere_ksyntax INTERFACE KF5::SyntaxHighlighting)
  endif()
  message(STATUS "Syntax colouring: ${found}")
endfunction()
