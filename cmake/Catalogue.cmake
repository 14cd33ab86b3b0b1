# The catalogue's words, from the translators' files in po/ into the program: no gettext at run
# time, and the Windows program stays one file.
#
# Included, it gives checkmd5_catalogue(target), which writes the language list when the build is
# configured and turns the .po files into a C++ table at each build. Run with -P, it is that turn:
#   cmake -DIDS=Catalogue.h -DPO=po -DWORDS=CatalogueWords.inc -DTEMPLATE=checkmd5.pot \
#         -P Catalogue.cmake
#
# The ids are TTextId's enumerators, in order, each with the comment beside it for translators.
# Every .po file has one entry for each, keyed by msgctxt = the id; its msgid is the English text
# (English is en.po's msgstr, and every other file's msgid must be the same, so that a text
# changed in English is seen in every language). A text about a count has msgid_plural and one
# msgstr[n] per plural form of its language; the Plural-Forms expression, a C expression in n,
# becomes C++ as it stands, so that the compiler evaluates it. Anything missing, left over or out
# of step stops the build with the file and the id named.

# The languages, one code a line in po/LINGUAS (# starts a comment), as gettext keeps them.
function(checkmd5_languages po out)
  file(STRINGS ${po}/LINGUAS lines)
  set(languages)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(REGEX MATCHALL "[^ \t]+" codes "${line}")
    foreach(code IN LISTS codes)
      if(NOT code MATCHES "^[a-z][a-z][a-z]?(_[A-Za-z0-9]+)*$")
        message(FATAL_ERROR "${po}/LINGUAS: \"${code}\" is not a language code such as de or pt_BR")
      endif()
      list(APPEND languages ${code})
    endforeach()
  endforeach()
  set(${out} ${languages} PARENT_SCOPE)
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(CHECKMD5_CATALOGUE_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

  function(checkmd5_catalogue target)
    set(po ${PROJECT_SOURCE_DIR}/po)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${po}/LINGUAS)
    checkmd5_languages(${po} languages)
    # The language list as an enumeration: it changes only with po/LINGUAS, so the files that
    # include it are not built again when a word changes.
    list(JOIN languages ", " enumerators)
    list(LENGTH languages count)
    set(generated ${PROJECT_BINARY_DIR}/catalogue)
    file(CONFIGURE OUTPUT ${generated}/CatalogueLanguages.h CONTENT [[
// Made from po/LINGUAS when the build is configured; edit that, not this.
#pragma once

#include <cstddef>
#include <cstdint>

// A language the program speaks, named by its .po file, in po/LINGUAS's order.
enum class TLanguage : std::uint8_t { @enumerators@ };
inline constexpr std::size_t LanguageCount = @count@;
]] @ONLY)
    set(files)
    foreach(code IN LISTS languages)
      list(APPEND files ${po}/${code}.po)
    endforeach()
    set(ids ${CMAKE_CURRENT_SOURCE_DIR}/Catalogue.h)
    add_custom_command(
      OUTPUT ${generated}/CatalogueWords.inc ${generated}/checkmd5.pot
      COMMAND ${CMAKE_COMMAND} -DIDS=${ids} -DPO=${po} -DWORDS=${generated}/CatalogueWords.inc
              -DTEMPLATE=${generated}/checkmd5.pot -P ${CHECKMD5_CATALOGUE_SCRIPT}
      DEPENDS ${ids} ${files} ${po}/LINGUAS ${CHECKMD5_CATALOGUE_SCRIPT}
      COMMENT "Compiling the catalogue from po/*.po" VERBATIM)
    target_sources(${target} PRIVATE ${generated}/CatalogueWords.inc)
    target_include_directories(${target} PUBLIC ${generated})
    # The template translators start from, made from the ids and the English words: written
    # into po/ on request, as gettext's update-po does.
    add_custom_target(pot
      COMMAND ${CMAKE_COMMAND} -E copy ${generated}/checkmd5.pot ${po}/checkmd5.pot
      DEPENDS ${generated}/checkmd5.pot VERBATIM)
  endfunction()
  return()
endif()

# ---------------------------------------------------------------------------------------------
cmake_minimum_required(VERSION 3.25)
# The turn from .po files to C++. Texts stay as the .po file escapes them, which is C's escaping:
# a quoted piece goes into C++ as it stands. CMake's lists split at ";" and bracket "[" "]", so
# those are kept as control characters until written out.
string(ASCII 1 semicolon)
string(ASCII 2 open_bracket)
string(ASCII 3 close_bracket)

function(split_lines content out)
  string(REPLACE ";" "${semicolon}" content "${content}")
  string(REPLACE "[" "${open_bracket}" content "${content}")
  string(REPLACE "]" "${close_bracket}" content "${content}")
  string(REPLACE "\r" "" content "${content}")
  string(REPLACE "\n" ";" content "${content}")
  set(${out} "${content}" PARENT_SCOPE)
endfunction()

function(restore text out)
  string(REPLACE "${semicolon}" ";" text "${text}")
  string(REPLACE "${open_bracket}" "[" text "${text}")
  string(REPLACE "${close_bracket}" "]" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The ids, in order: TTextId's enumerators from None up to Count.
file(READ ${IDS} header)
string(FIND "${header}" "enum class TTextId" start)
if(start LESS 0)
  message(FATAL_ERROR "${IDS}: no enum class TTextId")
endif()
string(SUBSTRING "${header}" ${start} -1 header)
split_lines("${header}" lines)
set(ids)
set(counted FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^ *([A-Za-z][A-Za-z0-9_]*) *,? *(// *(.*))?$")
    set(id ${CMAKE_MATCH_1})
    if(id STREQUAL "Count")
      set(counted TRUE)
      break()
    endif()
    list(APPEND ids ${id})
    set(note_${id} "${CMAKE_MATCH_3}")
  endif()
endforeach()
if(NOT counted)
  message(FATAL_ERROR "${IDS}: TTextId does not end with Count")
endif()
list(POP_FRONT ids none)
if(NOT none STREQUAL "None")
  message(FATAL_ERROR "${IDS}: TTextId starts with ${none}, not None")
endif()

# A .po file's entries: sets <prefix>_ids, and <prefix>_<id>_msgid, _plural, _forms (a list of
# msgstr, or of msgstr[0], msgstr[1] ...) and _line (where its first keyword is) for each id,
# and <prefix>_header (the msgstr of the entry without msgctxt whose msgid is empty).
function(read_po file prefix)
  macro(finish_entry)
    if(context STREQUAL "" AND msgid STREQUAL "")
      set(${prefix}_header "${msgstr}" PARENT_SCOPE)
    elseif(context STREQUAL "")
      message(FATAL_ERROR "${file}:${where}: an entry without msgctxt (the id of its text)")
    elseif(fuzzy)
      message(FATAL_ERROR "${file}:${where}: ${context} is marked fuzzy: check the translation "
                          "against its English, then take the mark away")
    elseif(context IN_LIST ids)
      message(FATAL_ERROR "${file}:${where}: ${context} a second time")
    else()
      list(APPEND ids ${context})
      # An empty translation vanishes from a CMake list: noted apart.
      set(forms)
      set(empty FALSE)
      foreach(form RANGE 0 9)
        if(DEFINED form${form})
          list(APPEND forms "${form${form}}")
          if(form${form} STREQUAL "")
            set(empty TRUE)
          endif()
        endif()
      endforeach()
      if(DEFINED msgstr)
        list(APPEND forms "${msgstr}")
        if(msgstr STREQUAL "")
          set(empty TRUE)
        endif()
      endif()
      set(${prefix}_${context}_empty ${empty} PARENT_SCOPE)
      set(${prefix}_${context}_msgid "${msgid}" PARENT_SCOPE)
      set(${prefix}_${context}_plural "${msgid_plural}" PARENT_SCOPE)
      set(${prefix}_${context}_forms "${forms}" PARENT_SCOPE)
      set(${prefix}_${context}_line ${where} PARENT_SCOPE)
    endif()
    set(open FALSE)
    set(translated FALSE)
    set(fuzzy FALSE)
    set(field "")
  endmacro()

  file(READ ${file} content)
  split_lines("${content}" lines)
  set(ids)
  set(open FALSE)        # a keyword of the entry seen
  set(translated FALSE)  # its msgstr seen
  set(fuzzy FALSE)
  set(field "")          # where a continued string goes
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    set(keyword "")
    set(piece "")
    if(line MATCHES "^(msgctxt|msgid|msgid_plural|msgstr|msgstr${open_bracket}[0-9]${close_bracket}) +\"(.*)\" *$")
      set(keyword ${CMAKE_MATCH_1})
      set(piece "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^ *\"(.*)\" *$")
      set(piece "${CMAKE_MATCH_1}")
    elseif(NOT line MATCHES "^ *$" AND NOT line MATCHES "^#")
      message(FATAL_ERROR "${file}:${number}: not a line of a .po file: ${line}")
    endif()
    if(NOT piece MATCHES "^([^\"\\\\]|\\\\.)*$")
      message(FATAL_ERROR "${file}:${number}: a quote or a backslash without its escape")
    endif()
    # A blank line, a comment or the next entry's first keyword ends an entry.
    if(translated AND NOT line MATCHES "^ *\"" AND NOT keyword MATCHES "^msgstr")
      finish_entry()
    endif()
    if(line MATCHES "^#,.*fuzzy")
      set(fuzzy TRUE)
    endif()
    if(NOT keyword STREQUAL "")
      if(NOT open)
        set(open TRUE)
        set(where ${number})
        set(context "")
        set(msgid "")
        set(msgid_plural "")
        unset(msgstr)
        foreach(form RANGE 0 9)
          unset(form${form})
        endforeach()
      endif()
      set(field ${keyword})
      if(keyword MATCHES "^msgstr${open_bracket}([0-9])")
        set(field form${CMAKE_MATCH_1})
      endif()
      if(field MATCHES "^(msgstr|form)")
        set(translated TRUE)
      endif()
      if(field STREQUAL "msgctxt")
        set(field context)
      endif()
      set(${field} "${piece}")
    elseif(line MATCHES "^ *\"")
      if(field STREQUAL "")
        message(FATAL_ERROR "${file}:${number}: a quoted string outside an entry")
      endif()
      string(APPEND ${field} "${piece}")
    elseif(open AND NOT translated)
      message(FATAL_ERROR "${file}:${where}: an entry without msgstr")
    endif()
  endforeach()
  if(translated)
    finish_entry()
  endif()
  set(${prefix}_ids "${ids}" PARENT_SCOPE)
endfunction()

# A header field's value: the header is "Name: value\n" lines, escaped as every text is.
function(header_field header name out)
  restore("${header}" header)
  string(REPLACE "\\n" "\n" header "${header}")
  if(header MATCHES "(^|\n)${name}: *([^\n]*)")
    string(STRIP "${CMAKE_MATCH_2}" value)
    set(${out} "${value}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()


# ---------------------------------------------------------------------------------------------
checkmd5_languages(${PO} languages)
if(NOT "en" IN_LIST languages)
  message(FATAL_ERROR "${PO}/LINGUAS: no en, whose words every other file translates")
endif()
read_po(${PO}/en.po en)

# The template: every id, its note and its English, untranslated.
set(template [[
# The words of CheckMD5's window, untranslated. Each entry's msgctxt is the id of its text in the
# program, its msgid the English. A new language starts here: README.md, "Translating". Made from
# the ids and po/en.po; "cmake --build <build folder> --target pot" writes it again.
msgid ""
msgstr ""
"Project-Id-Version: CheckMD5\n"
"Language: \n"
"MIME-Version: 1.0\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Content-Transfer-Encoding: 8bit\n"
"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\n"
"X-Desktop-Languages: \n"
]])
set(about_a_count "false")
foreach(id IN LISTS ids)
  if(NOT DEFINED en_${id}_msgid)
    message(FATAL_ERROR "${PO}/en.po: no entry for ${id}: add one (msgctxt \"${id}\") with its "
                        "English as msgid and msgstr")
  endif()
  string(APPEND template "\n")
  if(NOT note_${id} STREQUAL "")
    string(APPEND template "#. ${note_${id}}\n")
  endif()
  string(APPEND template "msgctxt \"${id}\"\nmsgid \"${en_${id}_msgid}\"\n")
  if(en_${id}_plural STREQUAL "")
    string(APPEND template "msgstr \"\"\n")
    string(APPEND about_a_count ", false")
  else()
    string(APPEND template "msgid_plural \"${en_${id}_plural}\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n")
    string(APPEND about_a_count ", true")
  endif()
endforeach()
restore("${template}" template)
file(WRITE ${TEMPLATE} "${template}")

set(words "// Made by cmake/Catalogue.cmake from po/*.po at each build; edit those, not this.\n\n")
string(APPEND words "constexpr bool AboutACount[] = {${about_a_count}};\n")
set(languages_table "")
foreach(code IN LISTS languages)
  set(file ${PO}/${code}.po)
  if(NOT code STREQUAL "en")
    read_po(${file} ${code})
  endif()
  header_field("${${code}_header}" Plural-Forms plural_forms)
  if(NOT plural_forms MATCHES "^nplurals *= *([1-6]) *; *plural *= *([^;]+);?$")
    message(FATAL_ERROR "${file}: no Plural-Forms header such as \"nplurals=2; plural=(n != 1);\" "
                        "(at most 6 forms)")
  endif()
  set(form_count ${CMAKE_MATCH_1})
  string(STRIP "${CMAKE_MATCH_2}" plural)
  if(NOT plural MATCHES "^[n0-9 ()?:<>=!&|%+*/-]+$")
    message(FATAL_ERROR "${file}: the plural expression \"${plural}\" is not C in n")
  endif()
  # The desktops' languages (BCP 47 or POSIX names) that get this one; the file's own language
  # where the header does not say.
  header_field("${${code}_header}" X-Desktop-Languages desktops)
  if(desktops STREQUAL "")
    header_field("${${code}_header}" Language desktops)
  endif()
  if(NOT desktops MATCHES "^[A-Za-z0-9_ -]+$")
    message(FATAL_ERROR "${file}: X-Desktop-Languages names no language codes")
  endif()
  string(REGEX REPLACE " +" " " desktops "${desktops}")

  foreach(id IN LISTS ${code}_ids)
    if(NOT id IN_LIST ids)
      message(FATAL_ERROR "${file}:${${code}_${id}_line}: ${id} is not a text id of the program "
                          "(TTextId in ${IDS}); remove the entry")
    endif()
  endforeach()
  string(APPEND words "\nconstexpr TTranslation Words_${code}[] = {\n    {TTextId::None, {\"\"}},\n")
  foreach(id IN LISTS ids)
    if(NOT DEFINED ${code}_${id}_msgid)
      message(FATAL_ERROR "${file}: no entry for ${id}: add one (msgctxt \"${id}\") with the "
                          "English of po/en.po as msgid and its translation")
    endif()
    set(where "${file}:${${code}_${id}_line}: ${id}")
    if(NOT ${code}_${id}_msgid STREQUAL en_${id}_msgid OR
       NOT ${code}_${id}_plural STREQUAL en_${id}_plural)
      restore("${en_${id}_msgid}" english)
      message(FATAL_ERROR "${where}: the English is now \"${english}\" (po/en.po): check the "
                          "translation against it and copy it into msgid and msgid_plural")
    endif()
    if(code STREQUAL "en")
      set(english "${en_${id}_msgid}")
      if(NOT en_${id}_plural STREQUAL "")
        list(APPEND english "${en_${id}_plural}")
      endif()
      if(NOT english STREQUAL en_${id}_forms)
        message(FATAL_ERROR "${where}: the English differs between msgid and msgstr")
      endif()
    endif()
    if(${code}_${id}_empty)
      message(FATAL_ERROR "${where}: not translated")
    endif()
    set(forms "${${code}_${id}_forms}")
    list(LENGTH forms count)
    if(en_${id}_plural STREQUAL "")
      set(wanted 1)
    else()
      set(wanted ${form_count})
    endif()
    if(NOT count EQUAL wanted)
      message(FATAL_ERROR "${where}: ${count} translations where ${wanted} are wanted (msgstr, or "
                          "msgstr[0] to msgstr[n-1] for the n plural forms of a text about a count)")
    endif()
    list(TRANSFORM forms PREPEND "\"")
    list(TRANSFORM forms APPEND "\"")
    list(JOIN forms ", " forms)
    string(APPEND words "    {TTextId::${id}, {${forms}}},\n")
  endforeach()
  string(APPEND words "};\n")
  string(APPEND languages_table
         "    {\"${code}\", \"${desktops}\", ${form_count},\n"
         "     []([[maybe_unused]] unsigned long long n) { return std::size_t(${plural}); },\n"
         "     Words_${code}},\n")
endforeach()
string(APPEND words "\n// In the order of TLanguage.\nconstexpr TLanguageWords LanguageWords[] = {\n"
                    "${languages_table}};\n")
restore("${words}" words)
file(WRITE ${WORDS} "${words}")
