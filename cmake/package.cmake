# `make package`: a Debian package of what `cmake --install` installs, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sstv)
set(CPACK_PACKAGE_VENDOR "the sstv developers")
set(CPACK_PACKAGE_CONTACT "sstv maintainers <sstv@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "slow-scan television receiver on a small virtual PC")
set(CPACK_PACKAGE_DESCRIPTION
    "Receives the slow-scan television pictures that radio amateurs send:\n"
    "black and white in 8, 16 and 32 seconds and line-sequential colour in\n"
    "24, 48 and 96 seconds, from a recording, a pipe, a sound card or a\n"
    "hardware demodulator on a serial port. The receiver is written as a\n"
    "DOS program for the IBM PC would have been and runs on a virtual PC\n"
    "of its own, in a window or headless.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
