# Fails when a file of the system includes a header of a layer above its own, or of a
# stand-in for the machine. Run as a build step: cmake -DROOT=<source dir> -P check_layers.cmake
#
cmake_minimum_required(VERSION 3.22)
# The layers, bottom first; each may include its own headers and those listed for it.
set(allowed_state   state)
set(allowed_camac   camac)
set(allowed_screen  state screen raster)
set(allowed_view    state screen view)
set(allowed_chart   state screen view chart)
set(allowed_acquire state screen camac acquire)
# Record files: written, read and named; saving the picture beside a record. A record is
# the recorder's codes, so the files name its facts and convert as the readout does.
set(allowed_records state screen acquire files records)
set(allowed_shell   state screen view chart acquire camac files records shell)

# The state's files live in app/ beside the shell's.
set(state_files app/state.h app/state.cpp app/vect.h app/vect.cpp app/numeric.h
                app/exit_status.h)

function(layer_of path out)
  if(path IN_LIST state_files)
    set(${out} state PARENT_SCOPE)
    return()
  endif()
  string(REGEX MATCH "^[a-z_]+" folder "${path}")
  if(folder STREQUAL "app")
    set(${out} shell PARENT_SCOPE)
  elseif(folder MATCHES "^(camac|screen|view|chart|acquire|records)$")
    set(${out} ${folder} PARENT_SCOPE)
  else()
    # raster/, sim_crate/, headless/, sdl_window/, port_hw/ and the rest: not the system.
    set(${out} ${folder} PARENT_SCOPE)
  endif()
endfunction()

set(faults "")
foreach(folder app camac screen view chart acquire records)
  file(GLOB sources RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    layer_of("${source}" layer)
    file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
      layer_of("${header}" target)
      if(NOT target IN_LIST allowed_${layer})
        string(APPEND faults "  ${source} (${layer}) includes ${header} (${target})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes that point up a layer or out of the system:\n${faults}")
endif()
