# The check files the program reads, by name: "*.ext" globs, "*-NAME" globs and whole names, each
# list with the algorithm its lines take when they carry no tag. From these lists come the core's
# table of algorithms (the window's check-file test and dialog filters, the readers' algorithm by
# name), the desktops' MIME type for check files (its globs), the desktop entry's and the
# AppStream metadata's MIME type, the Windows installer's associations (the "*.ext" globs:
# Windows associates by extension alone) and the packaging test's expectations.
# One list per algorithm the program checks, under the key its row in src/core/Algorithms.cpp
# names; BLAKE2B's and SHA3's lines take the digest length of their family the line's length
# tells (b2sum -l 256 writes 64 digits into b2sums.txt).
set(CHECKMD5_CHECKED_ALGORITHMS
    MD5 SHA1 SHA256 SHA512 BLAKE3 CRC32 SHA224 SHA384 SHA3_256 SHA3_512 SM3 BLAKE2B XXH64 XXH3 XXH128)
set(CHECKMD5_CHECK_FILE_NAMES_MD5 *.md5 MD5SUMS md5sum.txt *.md5sum md5sums.txt)
set(CHECKMD5_CHECK_FILE_NAMES_SHA1 *.sha1 SHA1SUMS sha1sum.txt *.sha1sum sha1sums.txt)
set(CHECKMD5_CHECK_FILE_NAMES_SHA256 *.sha256 SHA256SUMS sha256sum.txt *.sha256sum sha256sums.txt)
set(CHECKMD5_CHECK_FILE_NAMES_SHA512 *.sha512 SHA512SUMS sha512sum.txt *.sha512sum sha512sums.txt)
set(CHECKMD5_CHECK_FILE_NAMES_BLAKE3 *.b3 *.b3sum B3SUMS b3sums.txt b3sum.txt *.blake3)
set(CHECKMD5_CHECK_FILE_NAMES_CRC32 *.sfv *.crc32)
set(CHECKMD5_CHECK_FILE_NAMES_SHA224 *.sha224 *.sha224sum SHA224SUMS sha224sum.txt sha224sums.txt)
set(CHECKMD5_CHECK_FILE_NAMES_SHA384 *.sha384 *.sha384sum SHA384SUMS sha384sum.txt sha384sums.txt)
set(CHECKMD5_CHECK_FILE_NAMES_SHA3_256 *.sha3-256 *.sha3 *.sha3sum SHA3SUMS sha3sums.txt)
set(CHECKMD5_CHECK_FILE_NAMES_SHA3_512 *.sha3-512)
set(CHECKMD5_CHECK_FILE_NAMES_SM3 *.sm3 *.sm3sum SM3SUMS sm3sums.txt)
set(CHECKMD5_CHECK_FILE_NAMES_BLAKE2B *.b2 *.b2sum B2SUMS b2sums.txt b2sum.txt *.blake2b)
set(CHECKMD5_CHECK_FILE_NAMES_XXH64 *.xxh64 *.xxh)  # xxhsum's own algorithm when none is named
set(CHECKMD5_CHECK_FILE_NAMES_XXH3 *.xxh3)
set(CHECKMD5_CHECK_FILE_NAMES_XXH128 *.xxh128)
# Lists whose every line names its own algorithm: Fedora's ("Fedora-Workstation-…-x86_64-CHECKSUM"),
# and this program's own check files of several algorithms (*.checksum).
set(CHECKMD5_CHECK_FILE_NAMES_TAGGED CHECKSUM *-CHECKSUM *.checksum)
set(CHECKMD5_CHECK_FILE_NAMES "")
foreach(algorithm IN LISTS CHECKMD5_CHECKED_ALGORITHMS)
  list(APPEND CHECKMD5_CHECK_FILE_NAMES ${CHECKMD5_CHECK_FILE_NAMES_${algorithm}})
endforeach()
list(APPEND CHECKMD5_CHECK_FILE_NAMES ${CHECKMD5_CHECK_FILE_NAMES_TAGGED})

# Check files of algorithms the program does not check, each list under the algorithm's name
# as the user reads it ("XXH32 check files are not supported"). Such a file is refused by its
# name rather than read by its digests' lengths, which would call every file damaged. Not in
# CHECKMD5_CHECK_FILE_NAMES: the desktops and Windows do not offer the program for them.
set(CHECKMD5_UNSUPPORTED_ALGORITHMS XXH32)
set(CHECKMD5_UNSUPPORTED_NAMES_XXH32 *.xxh32)

# The one MIME type all of them have on Linux desktops: Debian's shared-mime-info has none.
set(CHECKMD5_CHECK_FILE_MIME_TYPE text/x-checksums)

# cmake -P cmake/CheckFileNames.cmake prints the names, one a line, for scripts.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(name IN LISTS CHECKMD5_CHECK_FILE_NAMES)
    message("${name}")
  endforeach()
endif()
