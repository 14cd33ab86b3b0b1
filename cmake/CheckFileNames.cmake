# The check files the window reads, by name: "*.ext" globs and whole names. From this one list
# come the desktops' MIME type for check files (its globs), the desktop entry's and the AppStream
# metadata's MIME type, the Windows installer's associations (the "*.ext" globs: Windows
# associates by extension alone) and the packaging test's expectations.
set(CHECKMD5_CHECK_FILE_NAMES *.md5 MD5SUMS md5sum.txt)

# The one MIME type all of them have on Linux desktops: Debian's shared-mime-info has none.
set(CHECKMD5_CHECK_FILE_MIME_TYPE text/x-checksums)

# cmake -P cmake/CheckFileNames.cmake prints the names, one a line, for scripts.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(name IN LISTS CHECKMD5_CHECK_FILE_NAMES)
    message("${name}")
  endforeach()
endif()
