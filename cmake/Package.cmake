# The Debian package: `cpack -G DEB` in the build folder writes
# tessavane_<version>_<arch>.deb from what `cmake --install` installs, its
# library dependencies worked out by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME tessavane)
set(CPACK_PACKAGE_VENDOR "Team Varnholt")
set(CPACK_PACKAGE_CONTACT "Team Varnholt <support@varnholt.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch converter of Photoshop documents to PNG images")
set(CPACK_PACKAGE_DESCRIPTION
    "Tessavane turns Photoshop documents (PSD and PSB) into PNG images, many at\n"
    "a time, with its own image engine: every colour mode at 8, 16 and 32 bits,\n"
    "colour profiles, transparency and layer compositing. It comes with a\n"
    "window, the command-line converter tessavane-convert, and thumbnails of\n"
    "Photoshop documents in file managers.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.varnholt.example/tessavane/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window draws through Qt's X11 platform plugin and needs its fonts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Directories of the package as Debian policy has them, whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

include(CPack)
