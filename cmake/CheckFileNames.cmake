# The check files the program reads, by name: "*.ext" globs, "*-NAME" globs and whole names, each
# list with the algorithm its lines take when they carry no tag. From these lists come the core's
# table of algorithms (the window's check-file test and dialog filters, the readers' algorithm by
# name), the desktops' MIME type for check files (its globs), the desktop entry's and the
# AppStream metadata's MIME type, the Windows installer's associations (the "*.ext" globs:
# Windows associates by extension alone) and the packaging test's expectations.
set(CHECKMD5_CHECK_FILE_NAMES_MD5 *.md5 MD5SUMS md5sum.txt *.md5sum md5sums.txt)
set(CHECKMD5_CHECK_FILE_NAMES_SHA1 *.sha1 SHA1SUMS sha1sum.txt *.sha1sum sha1sums.txt)
set(CHECKMD5_CHECK_FILE_NAMES_SHA256 *.sha256 SHA256SUMS sha256sum.txt *.sha256sum sha256sums.txt)
set(CHECKMD5_CHECK_FILE_NAMES_SHA512 *.sha512 SHA512SUMS sha512sum.txt *.sha512sum sha512sums.txt)
# Lists whose every line names its own algorithm: Fedora's ("Fedora-Workstation-…-x86_64-CHECKSUM"),
# and this program's own check files of several algorithms (*.checksum).
set(CHECKMD5_CHECK_FILE_NAMES_TAGGED CHECKSUM *-CHECKSUM *.checksum)
set(CHECKMD5_CHECK_FILE_NAMES
    ${CHECKMD5_CHECK_FILE_NAMES_MD5} ${CHECKMD5_CHECK_FILE_NAMES_SHA1}
    ${CHECKMD5_CHECK_FILE_NAMES_SHA256} ${CHECKMD5_CHECK_FILE_NAMES_SHA512}
    ${CHECKMD5_CHECK_FILE_NAMES_TAGGED})

# The one MIME type all of them have on Linux desktops: Debian's shared-mime-info has none.
set(CHECKMD5_CHECK_FILE_MIME_TYPE text/x-checksums)

# cmake -P cmake/CheckFileNames.cmake prints the names, one a line, for scripts.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(name IN LISTS CHECKMD5_CHECK_FILE_NAMES)
    message("${name}")
  endforeach()
endif()
