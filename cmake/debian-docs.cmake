# The texts that a Debian package carries beside the program, made from the
# repository's own so that each is written once:
#   share/man/man1/corvalith-host.1.gz          docs/corvalith-host.1, compressed
#   share/doc/corvalith/copyright               LICENSE, in Debian's machine-readable form
#   share/doc/corvalith/changelog.gz            this release's part of NEWS, as a Debian changelog
# `cmake --install` puts them in every Linux tree, the .deb's included.

set(CORVALITH_MAINTAINER "Corvalith developers <corvalith@example.org>")
set(debian_docs ${CMAKE_BINARY_DIR}/debian-docs)
file(MAKE_DIRECTORY ${debian_docs})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NEWS)

# copyright: the licence's holder and its text, each line of the text
# indented by one space and an empty line written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" holder_line "${licence}")
set(CORVALITH_COPYRIGHT_HOLDER "${CMAKE_MATCH_1}")
string(FIND "${licence}" "Permission is hereby granted" start)
if(start LESS 0 OR NOT CORVALITH_COPYRIGHT_HOLDER)
  message(FATAL_ERROR "LICENSE: no copyright line or no MIT permission text")
endif()
string(SUBSTRING "${licence}" ${start} -1 licence)
string(STRIP "${licence}" licence)
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REGEX REPLACE "\n" "\n " CORVALITH_LICENCE_TEXT " ${licence}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${debian_docs}/copyright @ONLY)

# changelog: NEWS begins with this release's heading, "Corvalith VERSION",
# and its "* " items become the entry's items. The date is the release's
# (SOURCE_DATE_EPOCH, which scripts/release.sh takes from the commit).
file(READ ${PROJECT_SOURCE_DIR}/NEWS news)
string(REGEX MATCH "^[^\n]*" heading "${news}")
if(NOT heading STREQUAL "Corvalith ${PROJECT_VERSION}")
  message(FATAL_ERROR "NEWS begins with \"${heading}\", not this release's heading \"Corvalith ${PROJECT_VERSION}\"")
endif()
# The items: from the first "* " line of this release's part to the next
# empty line; the release before begins with a heading of its own.
string(REGEX REPLACE "\nCorvalith [0-9].*" "" news "${news}")
string(FIND "${news}" "\n* " start)
if(start LESS 0)
  message(FATAL_ERROR "NEWS: no \"* \" items under \"Corvalith ${PROJECT_VERSION}\"")
endif()
math(EXPR start "${start} + 1")
string(SUBSTRING "${news}" ${start} -1 items)
string(REGEX REPLACE "\n\n.*" "" items "${items}")
string(STRIP "${items}" items)
string(REPLACE "\n" "\n  " items "${items}")
set(items "  ${items}\n")
string(TIMESTAMP release_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${debian_docs}/changelog.tmp
     "corvalith (${PROJECT_VERSION}) unstable; urgency=medium\n\n${items}\n -- ${CORVALITH_MAINTAINER}  ${release_date}\n")
# Rewritten only when it changes, so that a new configure rebuilds nothing.
file(COPY_FILE ${debian_docs}/changelog.tmp ${debian_docs}/changelog ONLY_IF_DIFFERENT)

foreach(text IN ITEMS "${PROJECT_SOURCE_DIR}/docs/corvalith-host.1" "${debian_docs}/changelog")
  get_filename_component(name ${text} NAME)
  add_custom_command(OUTPUT ${debian_docs}/${name}.gz
                     COMMAND ${CMAKE_COMMAND} -DINPUT=${text} -DOUTPUT=${debian_docs}/${name}.gz -P
                             ${PROJECT_SOURCE_DIR}/cmake/gzip.cmake
                     DEPENDS ${text} ${PROJECT_SOURCE_DIR}/cmake/gzip.cmake VERBATIM)
endforeach()
add_custom_target(corvalith-debian-docs ALL DEPENDS ${debian_docs}/corvalith-host.1.gz ${debian_docs}/changelog.gz)

install(FILES ${debian_docs}/corvalith-host.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${debian_docs}/copyright ${debian_docs}/changelog.gz DESTINATION ${CORVALITH_DOC_DIR})
