# Installation and the Debian package: the programs, their manual pages, a desktop entry
# for camview with its icons, the type of record files, and the package's copyright and
# changelog.
include(GNUInstallDirs)
set(packaging_dir ${CMAKE_CURRENT_LIST_DIR})
set(packaging_out ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_out})
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})

# The changelog is the home of the release versions and of the maintainer.
file(STRINGS ${packaging_dir}/changelog changelog_lines)
list(GET changelog_lines 0 changelog_top)
if(NOT changelog_top MATCHES "^${PROJECT_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with '${changelog_top}': its first entry "
                      "must be for version ${PROJECT_VERSION}")
endif()
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^ -- (.+ <[^>]+>)  ")
    set(maintainer "${CMAKE_MATCH_1}")
    break()
  endif()
endforeach()
if(NOT maintainer)
  message(FATAL_ERROR "packaging/changelog has no ' -- NAME <ADDRESS>  DATE' line")
endif()

# Manual pages, made from each program's --help and --version, so that they say what the
# program does. help2man runs the programs: a cross build would need a way to run them.
find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)
set(man_camview "show a CAMAC transient record as a 3-D time-frequency chart")
set(man_camview-render "run camview headless with scripted keys and write the picture")
set(man_camview-hw "run camview on the real CAMAC interface card")
set(man_camview-serve "serve camview's runs and records, read only, to a browser")
set(man_camview-crated "serve a CAMAC crate to camview on other machines")
# The keys' table of camview's page, from the program's own table of them.
set(key_table ${packaging_out}/keys.tbl)
add_custom_command(
  OUTPUT ${key_table}
  COMMAND key_table roff ${key_table}
  DEPENDS key_table
  COMMENT "Making the manual page's table of the keys"
  VERBATIM)
set(packaging_files)
foreach(program camview camview-render camview-hw camview-serve camview-crated)
  if(NOT TARGET ${program})
    continue()
  endif()
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(page ${packaging_out}/${program}.1)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${HELP2MAN} -DGZIP=${GZIP}
            -DPROGRAM=$<TARGET_FILE:${program}> "-DNAME=${man_${program}}"
            -DINCLUDE=${packaging_dir}/man/${program}.h2m -DOUTPUT=${page}
            -DKEY_TABLE=${key_table} -P ${packaging_dir}/man_page.cmake
    DEPENDS ${program} ${packaging_dir}/man/${program}.h2m ${packaging_dir}/man_page.cmake
            ${key_table}
    COMMENT "Making the manual page of ${program}"
    VERBATIM)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  list(APPEND packaging_files ${page}.gz)
endforeach()

# The formats of the files the programs read and write have a page of their own.
set(formats_page ${packaging_out}/camview-files.5)
configure_file(${packaging_dir}/man/camview-files.5.in ${formats_page} @ONLY)
add_custom_command(
  OUTPUT ${formats_page}.gz
  COMMAND ${GZIP} -9nkf ${formats_page}
  DEPENDS ${formats_page}
  COMMENT "Compressing the manual page of the file formats"
  VERBATIM)
install(FILES ${formats_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
list(APPEND packaging_files ${formats_page}.gz)

# The icons are the chart of the start-up picture, as the render tool draws it, without the
# picture's text: square bitmaps of the hicolor theme's sizes, and a scalable SVG.
if(TARGET camview-render)
  add_executable(make_icon ${PROJECT_SOURCE_DIR}/tools/make_icon.cpp)
  target_link_libraries(make_icon PRIVATE PNG::PNG)
  # The part of the picture the chart lies in: x, y, width, height.
  set(icon_region 64 62 528 396)
  set(picture ${packaging_out}/start-up)
  add_custom_command(
    OUTPUT ${picture}.png ${picture}.svg
    COMMAND camview-render --png ${picture}.png --svg ${picture}.svg
    DEPENDS camview-render
    COMMENT "Drawing the start-up picture for the icons"
    VERBATIM)
  set(icons_dir ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  foreach(size 48 128 256)
    set(icon ${packaging_out}/icon-${size}/camview.png)
    add_custom_command(
      OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_out}/icon-${size}
      COMMAND make_icon ${picture}.png ${icon_region} ${size} ${icon}
      DEPENDS make_icon ${picture}.png
      VERBATIM)
    install(FILES ${icon} DESTINATION ${icons_dir}/${size}x${size}/apps)
    list(APPEND packaging_files ${icon})
  endforeach()
  set(icon ${packaging_out}/camview.svg)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -DPICTURE=${picture}.svg "-DREGION=${icon_region}" -DOUTPUT=${icon}
            -P ${packaging_dir}/svg_icon.cmake
    DEPENDS ${picture}.svg ${packaging_dir}/svg_icon.cmake
    VERBATIM)
  install(FILES ${icon} DESTINATION ${icons_dir}/scalable/apps)
  list(APPEND packaging_files ${icon})
endif()

set(changelog ${packaging_out}/changelog.gz)
add_custom_command(
  OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E copy ${packaging_dir}/changelog ${packaging_out}/changelog
  COMMAND ${GZIP} -9nf ${packaging_out}/changelog
  DEPENDS ${packaging_dir}/changelog
  VERBATIM)
list(APPEND packaging_files ${changelog})
add_custom_target(camview_packaging_files ALL DEPENDS ${packaging_files})

install(FILES ${packaging_dir}/camview.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Record files, known by their name or their first line, open in camview.
set(mime_dir ${CMAKE_INSTALL_DATADIR}/mime)
install(FILES ${packaging_dir}/camview-record.xml DESTINATION ${mime_dir}/packages RENAME camview.xml)
# An install of its own (not one staged for a package, whose system's triggers do this) makes
# the record type known at once.
install(CODE "
  find_program(UPDATE_MIME_DATABASE update-mime-database)
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\" AND UPDATE_MIME_DATABASE)
    execute_process(COMMAND \${UPDATE_MIME_DATABASE} \"\${CMAKE_INSTALL_PREFIX}/${mime_dir}\")
  endif()")
install(FILES ${packaging_dir}/copyright ${changelog} DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_CONTACT "${maintainer}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Transient-recorder readout and 3-D time-frequency chart for a CAMAC crate")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${packaging_dir}/description)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(camview_python)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${camview_python_depends}")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${camview_python_recommends}")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "${camview_python_suggests}")
endif()
set(CPACK_STRIP_FILES ON)
include(CPack)
