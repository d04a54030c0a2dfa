# Include folders by layer. Sources include headers as "folder/File.h" from
# the source root, and a folder may use only itself and the folders before
# it (scripts/check-layers.sh has the order). So that the compiler itself
# refuses an include of a later folder, no target sees the source root:
# each library gets an include root of its own in the build tree, holding
# nothing but a link named after its folder to that folder. A library sees
# its own root and, through the libraries it links, those of the earlier
# layers; a header of a later folder is not found.
#
#   add_library(parser STATIC ...)
#   quarnel_layer_includes(parser)          in parser/CMakeLists.txt
#   target_link_libraries(parser PUBLIC support)
#
# Tests, benchmarks and the fuzz target may use every folder: their own
# CMakeLists.txt give them the source root.
function(quarnel_layer_includes target)
  file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REPLACE "/" "_" name "${folder}")
  set(root "${CMAKE_BINARY_DIR}/layer_include/${name}")
  get_filename_component(parent "${root}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${folder}" SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()
