# Fails when a file includes a header of a folder it may not use: each folder is one layer,
# and a layer includes its own headers and those of the folders listed for it, all beneath
# it. Every header and source is read, and an include in angle brackets counts as well when
# it names a header of the project's folders (<chart/plot.h>). Run as a build step:
# cmake -DROOT=<source dir> -P check_layers.cmake
#
cmake_minimum_required(VERSION 3.22)

include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

set(faults "")
foreach(folder IN LISTS folders)
  file(GLOB sources RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">].*" "\\1;\\2" parts
             "${line}")
      list(GET parts 0 quote)
      list(GET parts 1 header)
      # A header named without a folder is one the build makes beside the sources, or the
      # system's.
      if(NOT header MATCHES "/")
        continue()
      endif()
      string(REGEX MATCH "^[a-z_]+" target "${header}")
      # In angle brackets, only the project's own folders are the layers' business: the
      # system's headers (<sys/stat.h>, <SDL2/SDL.h>) are not.
      if(quote STREQUAL "<" AND NOT target IN_LIST folders)
        continue()
      endif()
      if(NOT target IN_LIST allowed_${folder})
        string(APPEND faults "  ${source} (${folder}) includes ${header} (${target})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes that point up a layer or out of their folder's reach:\n${faults}")
endif()
