#!/bin/sh
# The library exports exactly the eight entry points under their plain
# names, and the DLL is PE32 for i386 that imports only system DLLs.
# Usage: exports_test.sh LIBRARY native|win32
library="$1"
kind="$2"
expected="ems_can_translate ems_free ems_plugin_config ems_plugin_finish ems_plugin_init ems_plugin_version ems_translate_file ems_translator_info"
. "$(dirname "$0")/helpers.sh"

if [ "$kind" = win32 ]; then
  dump=$(i686-w64-mingw32-objdump -p "$library") || exit 1
  echo "$dump" | grep -q 'file format pei-i386' || fail "not pei-i386"
  echo "$dump" | grep -Eq 'Magic[[:space:]]+010b[[:space:]]+\(PE32\)' || fail "not PE32"
  # The name table's rows read "[   0] ems_can_translate".
  exported=$(echo "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | grep -E '^[[:space:]]*\[ *[0-9]+\] ' |
    sed 's/.*\] //' | sort | tr '\n' ' ')
  imports=$(echo "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p')
  for dll in $imports; do
    case "$(echo "$dll" | tr '[:upper:]' '[:lower:]')" in
      kernel32.dll|user32.dll|gdi32.dll|comdlg32.dll|msvcrt.dll|advapi32.dll|shell32.dll|comctl32.dll) ;;
      *) fail "imports a DLL that is not the system's: $dll" ;;
    esac
  done
else
  exported=$(nm -D --defined-only "$library" | awk '{print $3}' | sort | tr '\n' ' ')
fi

if [ "$(echo $exported)" != "$expected" ]; then
  fail "exports: $exported; wanted: $expected"
fi
finish "ok   exports and imports"
