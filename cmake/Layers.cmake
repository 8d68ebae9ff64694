# quillmere_layer(<name> SOURCES <files...> [LAYERS <layers below...>] [LIBS <other libraries...>])
#
# One layer of the code as a static library, quillmere_<name>, built from the
# listed files and linking only the layers it stands on (their names without
# the prefix) and the libraries named. scripts/check-layers holds the order
# of the layers; the lists given here follow it.
#
# Beside it, quillmere_<name>_linkcheck links the whole layer into a shared
# object that must leave no symbol undefined: code that calls into a layer it
# does not stand on fails to link there, whoever else links it later. A
# sanitized build leaves the runtime's symbols to the executable, so it
# has no link checks.
function(quillmere_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "" "SOURCES;LAYERS;LIBS")
  set(target quillmere_${name})
  list(TRANSFORM LAYER_LAYERS PREPEND quillmere_ OUTPUT_VARIABLE below)
  add_library(${target} STATIC ${LAYER_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${target} PUBLIC ${below} ${LAYER_LIBS})

  if(QUILLMERE_SANITIZE)
    return()
  endif()
  set(empty ${CMAKE_BINARY_DIR}/generated/linkcheck.cpp)
  if(NOT EXISTS ${empty})
    file(WRITE ${empty} "// The layer link checks need one source of their own.\n")
  endif()
  add_library(${target}_linkcheck SHARED ${empty})
  set_target_properties(${target}_linkcheck PROPERTIES
    AUTOMOC OFF
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/linkcheck)
  add_dependencies(${target}_linkcheck ${target})
  target_link_libraries(${target}_linkcheck PRIVATE
    -Wl,--whole-archive $<TARGET_FILE:${target}> -Wl,--no-whole-archive ${target})
  target_link_options(${target}_linkcheck PRIVATE -Wl,--no-undefined)
endfunction()
