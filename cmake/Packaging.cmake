# What reaches users besides the program: on Linux the desktop's files (desktop entry, MIME type,
# AppStream metadata, icons, man pages, bash completion, Dolphin's menu) and the Debian package
# made from them by CPack; on Windows the NSIS installer and the portable zip. Everything here
# takes the version from project(VERSION) and the check-file names from CheckFileNames.cmake.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/CheckFileNames.cmake)

set(CHECKMD5_HOME_PAGE "" CACHE STRING
    "The program's home page, for the package's metadata (empty: the metadata names none)")
# Every field that would hold the home page is left out where there is none, rather than
# pointing somewhere that is not the program's: the package's Homepage, AppStream's home page and
# its screenshot (which must be on the web), the "Apps & features" link.
set(CHECKMD5_HOME ${CHECKMD5_HOME_PAGE})
set(CHECKMD5_METAINFO_HOME "")
set(CHECKMD5_NSIS_HOME "")
if(CHECKMD5_HOME)
  if(NOT CHECKMD5_HOME MATCHES "/$")
    string(APPEND CHECKMD5_HOME "/")
  endif()
  string(CONCAT CHECKMD5_METAINFO_HOME
    "  <url type=\"homepage\">${CHECKMD5_HOME}</url>\n"
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>After checking 40 files: two do not match, one is missing</caption>\n"
    "      <caption xml:lang=\"zh_CN\">校验 40 个文件后：两个文件不一致，一个文件缺失</caption>\n"
    "      <caption xml:lang=\"zh_TW\">驗證 40 個檔案後：兩個檔案不一致，一個檔案缺失</caption>\n"
    "      <image>${CHECKMD5_HOME}screenshot.png</image>\n"
    "    </screenshot>\n"
    "  </screenshots>\n")
  set(CHECKMD5_NSIS_HOME
      "WriteRegStr HKCU \"\${UNINSTALL_KEY}\" \"URLInfoAbout\" \"${CHECKMD5_HOME}\"")
endif()

# The desktop's name for the program: its desktop entry, icon, metadata and MIME package.
set(CHECKMD5_ID example.orlix.CheckMD5)
# The day this version was released, for the metadata, the man pages and the changelog.
set(CHECKMD5_RELEASE_DATE 2026-12-16)
set(CHECKMD5_MAINTAINER "Orlix Software <packages@orlix.example>")

set(pkg_in ${PROJECT_SOURCE_DIR}/packaging)
set(pkg_out ${PROJECT_BINARY_DIR}/packaging)

# The how-to page, which the window opens, its look and its picture.
set(CHECKMD5_GUIDE_FILES
    ${PROJECT_SOURCE_DIR}/docs/guide/index.zh_CN.html
    ${PROJECT_SOURCE_DIR}/docs/guide/index.zh_TW.html
    ${PROJECT_SOURCE_DIR}/docs/guide/index.en.html
    ${PROJECT_SOURCE_DIR}/docs/guide/guide.css
    ${PROJECT_SOURCE_DIR}/docs/screenshot.png)
if(WIN32)
  set(CHECKMD5_GUIDE_DESTINATION guide)
else()
  set(CHECKMD5_GUIDE_DESTINATION ${CMAKE_INSTALL_DATADIR}/checkmd5/guide)
endif()
if(CHECKMD5_WINDOW OR WIN32)
  install(FILES ${CHECKMD5_GUIDE_FILES} DESTINATION ${CHECKMD5_GUIDE_DESTINATION})
endif()

# The guide in a guide/ folder beside the built program too, so that it is found in the build
# tree as it is once installed.
function(checkmd5_guide_beside target)
  set(copies)
  foreach(file IN LISTS CHECKMD5_GUIDE_FILES)
    get_filename_component(name ${file} NAME)
    set(copy ${CMAKE_CURRENT_BINARY_DIR}/guide/${name})
    add_custom_command(OUTPUT ${copy}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/guide
      COMMAND ${CMAKE_COMMAND} -E copy ${file} ${copy}
      DEPENDS ${file} VERBATIM)
    list(APPEND copies ${copy})
  endforeach()
  add_custom_target(${target}_guide DEPENDS ${copies})
  add_dependencies(${target} ${target}_guide)
endfunction()

# The Windows version resource's numbers.
if(WIN32)
  set(CHECKMD5_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  foreach(part PATCH TWEAK)
    if(PROJECT_VERSION_${part} STREQUAL "")
      string(APPEND CHECKMD5_VERSION_QUAD .0)
    else()
      string(APPEND CHECKMD5_VERSION_QUAD .${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  string(REPLACE . , CHECKMD5_VERSION_COMMAS ${CHECKMD5_VERSION_QUAD})
  configure_file(${PROJECT_SOURCE_DIR}/resources/CheckMD5Version.h.in
                 ${PROJECT_BINARY_DIR}/resources/CheckMD5Version.h @ONLY)
  # The manifest names the program's version too; the resource compiler finds it in the same
  # generated folder.
  configure_file(${PROJECT_SOURCE_DIR}/resources/CheckMD5.manifest.in
                 ${PROJECT_BINARY_DIR}/resources/CheckMD5.manifest @ONLY)
  include_directories($<$<COMPILE_LANGUAGE:RC>:${PROJECT_BINARY_DIR}/resources>)
endif()

if(UNIX AND NOT APPLE AND CHECKMD5_WINDOW)
  # ------------------------------------------------------------------ Linux desktops
  set(CHECKMD5_MIME_GLOBS "")
  foreach(name IN LISTS CHECKMD5_CHECK_FILE_NAMES)
    string(APPEND CHECKMD5_MIME_GLOBS "    <glob pattern=\"${name}\"/>\n")
  endforeach()
  set(CHECKMD5_GUIDE_INSTALLED ${CMAKE_INSTALL_FULL_DATADIR}/checkmd5/guide)
  execute_process(COMMAND date -u -R -d ${CHECKMD5_RELEASE_DATE}
                  OUTPUT_VARIABLE CHECKMD5_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)

  configure_file(${pkg_in}/linux/desktop.in ${pkg_out}/${CHECKMD5_ID}.desktop @ONLY)
  configure_file(${pkg_in}/linux/mime.xml.in ${pkg_out}/${CHECKMD5_ID}.xml @ONLY)
  configure_file(${pkg_in}/linux/metainfo.xml.in ${pkg_out}/${CHECKMD5_ID}.metainfo.xml @ONLY)
  configure_file(${pkg_in}/linux/servicemenu.desktop.in
                 ${pkg_out}/servicemenu/${CHECKMD5_ID}.desktop @ONLY)
  configure_file(${pkg_in}/linux/CheckMD5.1.in ${pkg_out}/man/CheckMD5.1 @ONLY)
  # The man page in Simplified and in Traditional Chinese. troff breaks lines at spaces alone,
  # and Chinese has none: a break point (\:) after each punctuation mark lets its lines end there.
  set(CHECKMD5_MAN_LANGUAGES zh_CN zh_TW)
  foreach(language IN LISTS CHECKMD5_MAN_LANGUAGES)
    configure_file(${pkg_in}/linux/CheckMD5.${language}.1.in
                   ${pkg_out}/man/${language}/CheckMD5.1.in @ONLY)
    file(READ ${pkg_out}/man/${language}/CheckMD5.1.in page)
    foreach(mark ， 。 ； ： 、 ） ” 」)
      string(REPLACE "${mark}" "${mark}\\:" page "${page}")
    endforeach()
    file(CONFIGURE OUTPUT ${pkg_out}/man/${language}/CheckMD5.1 CONTENT "${page}" @ONLY)
  endforeach()
  configure_file(${pkg_in}/linux/changelog.in ${pkg_out}/doc/changelog @ONLY)

  # Man pages and the changelog go compressed, without a time stamp, as Debian has them.
  set(compressed)
  set(pages man/CheckMD5.1)
  foreach(language IN LISTS CHECKMD5_MAN_LANGUAGES)
    list(APPEND pages man/${language}/CheckMD5.1)
  endforeach()
  foreach(file ${pages} doc/changelog)
    add_custom_command(OUTPUT ${pkg_out}/${file}.gz
      COMMAND gzip -9nc ${pkg_out}/${file} > ${pkg_out}/${file}.gz
      DEPENDS ${pkg_out}/${file})
    list(APPEND compressed ${pkg_out}/${file}.gz)
  endforeach()
  add_custom_target(checkmd5_compressed_docs ALL DEPENDS ${compressed})

  set(datadir ${CMAKE_INSTALL_DATADIR})
  install(FILES ${pkg_out}/${CHECKMD5_ID}.desktop DESTINATION ${datadir}/applications)
  install(FILES ${pkg_out}/${CHECKMD5_ID}.xml DESTINATION ${datadir}/mime/packages)
  install(FILES ${pkg_out}/${CHECKMD5_ID}.metainfo.xml DESTINATION ${datadir}/metainfo)
  install(FILES ${pkg_out}/servicemenu/${CHECKMD5_ID}.desktop
          DESTINATION ${datadir}/kio/servicemenus)
  set(CHECKMD5_ICON_SIZES 16 22 24 32 48 64 128 256)
  foreach(size IN LISTS CHECKMD5_ICON_SIZES)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/CheckMD5-${size}.png
            DESTINATION ${datadir}/icons/hicolor/${size}x${size}/apps RENAME ${CHECKMD5_ID}.png)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/CheckMD5.svg
          DESTINATION ${datadir}/icons/hicolor/scalable/apps RENAME ${CHECKMD5_ID}.svg)
  install(FILES ${pkg_out}/man/CheckMD5.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  foreach(language IN LISTS CHECKMD5_MAN_LANGUAGES)
    install(FILES ${pkg_out}/man/${language}/CheckMD5.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/${language}/man1)
  endforeach()
  install(FILES ${pkg_in}/linux/CheckMD5.bash-completion
          DESTINATION ${datadir}/bash-completion/completions RENAME CheckMD5)
  install(FILES ${pkg_in}/linux/copyright ${pkg_out}/doc/changelog.gz
          DESTINATION ${datadir}/doc/checkmd5)
  install(FILES ${pkg_in}/linux/lintian-overrides
          DESTINATION ${datadir}/lintian/overrides RENAME checkmd5)

  # ------------------------------------------------------------------ the Debian package
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE architecture
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(architecture)
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGE_NAME checkmd5)
    set(CPACK_PACKAGE_VENDOR "Orlix Software")
    set(CPACK_PACKAGE_CONTACT ${CHECKMD5_MAINTAINER})
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_STRIP_FILES ON)
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
        "compute MD5, SHA, BLAKE3 and other digests and check files against check files")
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
Orlix MD5 Checker (云杼 MD5校验工具) computes the MD5, SHA-1, SHA-2,
SHA-3, SM3, BLAKE2b, BLAKE3, CRC32, XXH64, XXH3 or XXH128 digests of files on
every processor core. It opens the check file a download page publishes
(*.md5, MD5SUMS, SHA256SUMS, *.sha256, b2sums.txt, *.b3, *.sfv, Fedora's
CHECKSUM and the like), lists the files it names and marks each one as
matching, damaged or missing. Files and folders can be dropped on its
window, and the digests saved as a check file. The window remembers its
size, place, algorithm and folders, and speaks English, Simplified
Chinese or Traditional Chinese.

On the command line, without a display, CheckMD5 -c checks files as
md5sum -c, sha256sum -c and cksum -c do, with their options, output and
exit status; CheckMD5 -p prints digests as md5sum does; CheckMD5 --audit
checks a folder tree against its check file and names the files that are
new, moved or missing.")
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    if(CHECKMD5_HOME)
      set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${CHECKMD5_HOME})
    endif()
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${architecture})
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
    # The libraries come from dpkg-shlibdeps. Qt loads its platform plugins at run time, where
    # dpkg-shlibdeps cannot see them: without them the window cannot open.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
    # Qt's own dialogs in Chinese, and a font that has the window's Chinese.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
        "qt6-translations-l10n, fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei")
    include(CPack)

    set(CHECKMD5_DEB
        ${PROJECT_BINARY_DIR}/checkmd5_${PROJECT_VERSION}_${architecture}.deb)
    file(GLOB_RECURSE packaged_sources CONFIGURE_DEPENDS ${pkg_in}/linux/*
         ${PROJECT_SOURCE_DIR}/resources/icons/*)
    add_custom_command(OUTPUT ${CHECKMD5_DEB}
      COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake
      WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
      DEPENDS CheckMD5 CheckMD5Window checkmd5_compressed_docs ${CHECKMD5_GUIDE_FILES}
              ${packaged_sources}
              ${PROJECT_BINARY_DIR}/CPackConfig.cmake
      COMMENT "Making ${CHECKMD5_DEB}" VERBATIM)
    add_custom_target(deb DEPENDS ${CHECKMD5_DEB})
    file(WRITE ${PROJECT_BINARY_DIR}/packages.txt "${CHECKMD5_DEB}\n")
  endif()
endif()

if(WIN32 AND NOT CHECKMD5_WINDOW)
  # ------------------------------------------------------------------ Windows
  # CheckMD5.exe and CheckMD5.com side by side, the guide in a folder beside them.
  set(CHECKMD5_WINDOWS_NAME CheckMD5-${PROJECT_VERSION}-windows-x64)
  set(CHECKMD5_SETUP ${PROJECT_BINARY_DIR}/${CHECKMD5_WINDOWS_NAME}-setup.exe)
  set(CHECKMD5_ZIP ${PROJECT_BINARY_DIR}/${CHECKMD5_WINDOWS_NAME}.zip)
  set(stage ${pkg_out}/stage)
  set(CHECKMD5_STAGE ${stage})
  set(portable ${pkg_out}/portable/${CHECKMD5_WINDOWS_NAME})

  # The installer's lines made from the lists: one association per extension the window reads
  # (Windows associates by extension alone), and the guide's files for the uninstaller.
  set(CHECKMD5_NSIS_ASSOCIATE "")
  set(CHECKMD5_NSIS_UNASSOCIATE "")
  foreach(name IN LISTS CHECKMD5_CHECK_FILE_NAMES)
    if(name MATCHES "^\\*(\\.[^.*?]+)$")
      string(APPEND CHECKMD5_NSIS_ASSOCIATE "  !insertmacro Associate \"${CMAKE_MATCH_1}\"\n")
      string(APPEND CHECKMD5_NSIS_UNASSOCIATE "  !insertmacro Unassociate \"${CMAKE_MATCH_1}\"\n")
    endif()
  endforeach()
  set(CHECKMD5_NSIS_GUIDE_FILES "")
  set(CHECKMD5_NSIS_GUIDE_DELETE "")
  foreach(file IN LISTS CHECKMD5_GUIDE_FILES)
    get_filename_component(name ${file} NAME)
    string(APPEND CHECKMD5_NSIS_GUIDE_FILES "  File \"${stage}/guide/${name}\"\n")
    string(APPEND CHECKMD5_NSIS_GUIDE_DELETE "  Delete \"$INSTDIR\\guide\\${name}\"\n")
  endforeach()
  configure_file(${pkg_in}/windows/CheckMD5.nsi.in ${pkg_out}/CheckMD5.nsi @ONLY)
  configure_file(${pkg_in}/windows/readme.txt.in ${pkg_out}/说明.txt @ONLY NEWLINE_STYLE CRLF)

  find_program(CHECKMD5_MAKENSIS makensis)
  if(CHECKMD5_MAKENSIS)
    add_custom_command(OUTPUT ${CHECKMD5_SETUP} ${CHECKMD5_ZIP}
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${pkg_out}/portable
      COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${stage} --strip
      COMMAND ${CHECKMD5_MAKENSIS} -V2 -INPUTCHARSET UTF8 ${pkg_out}/CheckMD5.nsi
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${stage} ${portable}
      COMMAND ${CMAKE_COMMAND} -E copy ${pkg_out}/说明.txt ${portable}
      # Its presence keeps the window's settings in CheckMD5.ini beside the program, not in the
      # registry: the zip's copy is meant to travel (a USB stick) and leave nothing behind.
      COMMAND ${CMAKE_COMMAND} -E touch ${portable}/portable
      COMMAND ${CMAKE_COMMAND} -E chdir ${pkg_out}/portable
              ${CMAKE_COMMAND} -E tar cf ${CHECKMD5_ZIP} --format=zip ${CHECKMD5_WINDOWS_NAME}
      DEPENDS CheckMD5 CheckMD5Console ${CHECKMD5_GUIDE_FILES} ${pkg_out}/CheckMD5.nsi
              ${pkg_out}/说明.txt ${PROJECT_SOURCE_DIR}/resources/CheckMD5.ico
              ${PROJECT_SOURCE_DIR}/resources/installer-welcome.bmp
              ${PROJECT_SOURCE_DIR}/resources/installer-header.bmp
      COMMENT "Making ${CHECKMD5_SETUP} and ${CHECKMD5_ZIP}" VERBATIM)
    add_custom_target(windows_packages DEPENDS ${CHECKMD5_SETUP} ${CHECKMD5_ZIP})
    file(WRITE ${PROJECT_BINARY_DIR}/packages.txt "${CHECKMD5_SETUP}\n${CHECKMD5_ZIP}\n")
  endif()
endif()
