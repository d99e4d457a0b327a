# Writes the icons' bytes as C arrays, and the table of them by resource id,
# for a POSIX build, which has no resource section.
# Called with -DOUTPUT=... -DICONS="ID_NAME=path|ID_NAME=path".
string(REPLACE "|" ";" ICONS "${ICONS}")
set(body "")
set(table "")
set(index 0)
foreach(pair IN LISTS ICONS)
  string(REPLACE "=" ";" parts "${pair}")
  list(GET parts 0 id)
  list(GET parts 1 path)
  file(READ "${path}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "const unsigned char kIcon${index}[] = {${bytes}};\n")
  string(APPEND table "    {${id}, kIcon${index}, sizeof kIcon${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp"
  "// Written by cmake/embed-icons.cmake from the icons of corvalith.rc.\n"
  "#include \"platform/posix/embedded_icons.hpp\"\n"
  "#include \"core/resource_ids.h\"\n\n"
  "namespace corvalith::platform {\n\nnamespace {\n\n${body}\n"
  "const EmbeddedIcon kIcons[] = {\n${table}};\n\n}  // namespace\n\n"
  "const EmbeddedIconTable kEmbeddedIcons = {kIcons, sizeof kIcons / sizeof kIcons[0]};\n\n"
  "}  // namespace corvalith::platform\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
