# Installation and the Debian package: the programs, and a desktop entry for camview.
include(GNUInstallDirs)
foreach(program camview camview-render camview-hw)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/camview.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME camview)
set(CPACK_PACKAGE_CONTACT "camview developers <camview@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Transient-recorder readout and 3-D time-frequency chart for a CAMAC crate")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
