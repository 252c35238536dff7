# `cmake --install`: the programs, the files a build keeps beside the program,
# and what a Linux desktop needs to offer Tessavane in its menus, its "Open
# with" lists and its file manager's thumbnails. The layout is
# InstallLayout.cmake's.
if(TARGET tessavane)
  install(TARGETS tessavane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS tessavane-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET tessavane-engine)
  install(TARGETS tessavane-engine RUNTIME DESTINATION ${TESSAVANE_INSTALL_LIBEXECDIR})
endif()

# Pointer images, the splash picture and the sample documents, which the
# build puts beside the program (assets/).
install(FILES ${PROJECT_SOURCE_DIR}/assets/HAND-M.CUR ${PROJECT_SOURCE_DIR}/assets/drag.ico
        DESTINATION ${TESSAVANE_INSTALL_DATADIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/Splash DESTINATION ${TESSAVANE_INSTALL_DATADIR})
if(TARGET sample_documents)
  install(DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Samples DESTINATION ${TESSAVANE_INSTALL_DATADIR})
endif()

# Desktop integration: menu entry, document types, AppStream data, the
# thumbnailer, the icons and the manual page (packaging/).
if(EXISTS ${PROJECT_SOURCE_DIR}/packaging/CMakeLists.txt)
  add_subdirectory(${PROJECT_SOURCE_DIR}/packaging ${CMAKE_BINARY_DIR}/packaging)
endif()
