# Where an installed Tessavane keeps its parts (GNUInstallDirs): the window
# and tessavane-convert in bin/, the engine server in libexec/tessavane/, the
# pointer images, splash picture and samples in share/tessavane/. The program
# finds the last two relative to its own folder, so an installed tree can be
# moved as a whole (a staging folder, a package root).
include(GNUInstallDirs)

set(TESSAVANE_INSTALL_LIBEXECDIR ${CMAKE_INSTALL_LIBEXECDIR}/tessavane)
set(TESSAVANE_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/tessavane)

file(RELATIVE_PATH TESSAVANE_ENGINE_FOLDER_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${TESSAVANE_INSTALL_LIBEXECDIR})
file(RELATIVE_PATH TESSAVANE_SHARED_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${TESSAVANE_INSTALL_DATADIR})
