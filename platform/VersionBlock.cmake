# quarnel_version_block(<target> <ProductName>)
#
# Gives the executable <target> its version block: company "Quarnel", the
# product name given (the program's own name), file and product version from
# the project version, our copyright text, and the debug flag in builds
# without NDEBUG. The block is compiled into the section ".quarnel_version",
# where ReadVersionInfo finds it at start.
function(quarnel_version_block target productName)
  set(QVB_TARGET "${target}")
  set(QVB_COMPANY "Quarnel")
  set(QVB_PRODUCT "${productName}")
  set(QVB_DESCRIPTION "Declaration-level diff for Object Pascal sources")
  set(QVB_COPYRIGHT "Copyright (C) 2026 Quarnel")
  set(QVB_VERSION "${CMAKE_PROJECT_VERSION}")
  foreach(part MAJOR MINOR PATCH TWEAK)
    set(QVB_${part} "${CMAKE_PROJECT_VERSION_${part}}")
    if(QVB_${part} STREQUAL "")
      set(QVB_${part} 0)
    endif()
  endforeach()
  get_target_property(fileName ${target} OUTPUT_NAME)
  if(NOT fileName)
    set(fileName "${target}")
  endif()
  set(QVB_FILE_NAME "${fileName}")
  # The values go into C++ string literals.
  foreach(var QVB_COMPANY QVB_PRODUCT QVB_DESCRIPTION QVB_COPYRIGHT QVB_VERSION QVB_FILE_NAME)
    string(REPLACE "\\" "\\\\" ${var} "${${var}}")
    string(REPLACE "\"" "\\\"" ${var} "${${var}}")
  endforeach()
  set(generated "${CMAKE_CURRENT_BINARY_DIR}/${target}_version_block.cpp")
  configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/VersionBlock.cpp.in" "${generated}" @ONLY)
  target_sources(${target} PRIVATE "${generated}")
endfunction()
