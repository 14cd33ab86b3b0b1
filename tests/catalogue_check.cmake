# The catalogue's build step on damaged copies of po/: each damage stops it with a message that
# names the file and the id, as a translator or a developer adding a text would meet it.
#   cmake -DSOURCE=<repository> -DWORK=<scratch folder> -P catalogue_check.cmake
cmake_minimum_required(VERSION 3.25)
set(failures "")

# Copies po/, replaces from by to in file (nothing where file is empty), runs the step, and
# expects it to stop saying expected (or to succeed where expected is empty).
function(expect case file from to expected)
  file(REMOVE_RECURSE ${WORK})
  file(COPY ${SOURCE}/po DESTINATION ${WORK})
  if(NOT file STREQUAL "")
    file(READ ${WORK}/po/${file} content)
    string(FIND "${content}" "${from}" at)
    if(at LESS 0)
      set(failures "${failures}\n${case}: ${file} no longer holds the text to damage" PARENT_SCOPE)
      return()
    endif()
    string(REPLACE "${from}" "${to}" content "${content}")
    file(WRITE ${WORK}/po/${file} "${content}")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DIDS=${SOURCE}/src/policy/Catalogue.h -DPO=${WORK}/po
            -DWORDS=${WORK}/words.inc -DTEMPLATE=${WORK}/template.pot
            -P ${SOURCE}/cmake/Catalogue.cmake
    RESULT_VARIABLE result ERROR_VARIABLE said)
  string(REGEX REPLACE "[ \n]+" " " said "${said}")
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      set(failures "${failures}\n${case}: stopped: ${said}" PARENT_SCOPE)
    endif()
  else()
    string(FIND "${said}" "${expected}" at)
    if(result EQUAL 0 OR at LESS 0)
      set(failures "${failures}\n${case}: wanted \"${expected}\", got \"${said}\"" PARENT_SCOPE)
    endif()
  endif()
endfunction()

set(ready "msgctxt \"Ready\"\nmsgid \"Ready\"\nmsgstr \"準備就緒\"\n")
expect("as they are" "" "" "" "")
expect("an entry missing" zh_TW.po "${ready}" "" "zh_TW.po: no entry for Ready")
expect("an entry twice" zh_TW.po "${ready}" "${ready}\n${ready}" "Ready a second time")
expect("an id the program does not have" zh_TW.po "msgctxt \"Ready\"" "msgctxt \"Readied\""
       "Readied is not a text id of the program")
expect("fuzzy" zh_TW.po "msgctxt \"Ready\"" "#, fuzzy\nmsgctxt \"Ready\"" "Ready is marked fuzzy")
expect("not translated" zh_TW.po "msgstr \"準備就緒\"" "msgstr \"\"" "Ready: not translated")
expect("the English changed" en.po "msgid \"Ready\"\nmsgstr \"Ready\""
       "msgid \"Ready now\"\nmsgstr \"Ready now\"" "Ready: the English is now \"Ready now\"")
expect("English said twice, differently" en.po "msgstr \"Ready\"" "msgstr \"Ready now\""
       "Ready: the English differs between msgid and msgstr")
expect("a plural form missing" zh_TW.po "nplurals=1; plural=0;" "nplurals=2; plural=(n != 1);"
       "Duplicates: 1 translations where 2 are wanted")
expect("a plural rule that is not C in n" zh_TW.po "plural=0;" "plural=exit(0);"
       "is not C in n")
expect("a quote not escaped" zh_TW.po "msgstr \"準備就緒\"" "msgstr \"準備\"就緒\""
       "a quote or a backslash without its escape")

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
