# The distribution's hardening (fortified functions, stack protector, relro, bind-now) as
# dpkg-buildflags gives it, for every optimised build but a sanitized or fuzzing one: the
# sanitizers bring their own checks, and fortifying needs the optimiser. Its optimisation,
# debug, path-mapping and -Werror flags are left out: the build type and CAMVIEW_WERROR
# decide those, and a user's build must not fail on a warning.
option(CAMVIEW_HARDENING "Build with the hardening flags of dpkg-buildflags, where it is found" ON)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
set(camview_hardened OFF)
if(CAMVIEW_HARDENING AND DPKG_BUILDFLAGS AND NOT CAMVIEW_SANITIZE AND NOT CAMVIEW_FUZZ
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags
      OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O|g|Werror|f[a-z]*-prefix-map)")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
  endforeach()
  set(camview_hardened ON)
endif()
