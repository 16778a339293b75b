# The Python module (python/), built with pybind11 against the distribution's python3 where
# both are found, so that a build without them still builds everything else. Not in sanitized
# or fuzzing builds: an instrumented module does not load into a plain interpreter.
option(CAMVIEW_PYTHON "Build the Python module where pybind11 and python3 are found" ON)
# The test command's build: the module and its tests, or no build at all.
option(CAMVIEW_PYTHON_REQUIRED "Refuse to configure when the Python module cannot be built" OFF)
set(camview_python OFF)
if(CAMVIEW_PYTHON AND NOT CAMVIEW_SANITIZE AND NOT CAMVIEW_FUZZ)
  # Debian's interpreter, whose dist-packages the module is installed into, rather than
  # whichever python3 comes first on PATH.
  if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
    set(Python3_EXECUTABLE /usr/bin/python3)
  endif()
  find_package(Python3 COMPONENTS Interpreter Development.Module QUIET)
  if(Python3_FOUND)
    find_package(pybind11 CONFIG QUIET)
  endif()
  if(Python3_FOUND AND pybind11_FOUND)
    set(camview_python ON)
    # The module links the system's static libraries into a shared object: every object is
    # position independent, and calls within a library may still be inlined.
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    add_compile_options(-fno-semantic-interposition)
    message(STATUS "The Python module is built for ${Python3_EXECUTABLE} (pybind11 ${pybind11_VERSION})")
  elseif(CAMVIEW_PYTHON_REQUIRED)
    message(FATAL_ERROR "The Python module cannot be built: pybind11 or python3's headers are "
                        "missing (scripts/install-deps.sh installs pybind11-dev and python3-dev)")
  else()
    message(STATUS "The Python module is not built: pybind11 or python3's headers are missing")
  endif()
endif()
# Where `cmake --install` puts the package camview, below the prefix: where Debian's python3
# finds it under /usr (and /usr/local).
set(CAMVIEW_PYTHON_DIR "lib/python3/dist-packages" CACHE STRING
    "Where the Python package is installed, below the prefix")
