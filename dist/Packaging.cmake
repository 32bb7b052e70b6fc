# The Debian package: `cpack -G DEB --config build/CPackConfig.cmake` makes
# kestrune_<version>_amd64.deb from the install rules, installed under /usr (programs,
# designs, help and language modules in /usr/lib/kestrune, links in /usr/bin, desktop
# entry, icon and MIME type under /usr/share). Library dependencies are computed by
# dpkg-shlibdeps; the desktop's MIME, menu and icon caches are refreshed by the dpkg
# triggers of the packages that own them, so the package needs no scripts of its own.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrune)
set(CPACK_PACKAGE_VENDOR "Kestrune")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "wizard that turns video files into a small web site")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Kestrune walks through seven pages - project, page size, design, title page, videos, "
    "save, destination - and writes a self-contained web site with a menu and one player "
    "page per video. kestrune-cli does the same work without a window; Ferrolink "
    "publishes the site over SFTP, FTPS, FTP or to S3-compatible storage.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kestrune developers <kestrune@localhost>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The keyring library opens libsecret only at run time, where dpkg-shlibdeps cannot see
# it; without it Ferrolink cannot keep a password. Qt's own texts (Yes and No, the file
# dialogs, the edit menus) come in the chosen language from Qt's translation files,
# which no library links. The computed dependencies are added.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsecret-1-0, qt6-translations-l10n")
# ffmpeg is started as a program for browser-playable copies, so dpkg-shlibdeps cannot
# see it; the desktop integration wants the packages whose triggers read our files.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg, shared-mime-info, desktop-file-utils, hicolor-icon-theme")
include(CPack)
