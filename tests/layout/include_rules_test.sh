#!/bin/sh
# Which folder of src/ may include what (README.md, "Source layout"):
#   src/core      the C++ standard library, its own headers and
#                 platform/platform.hpp, nothing of any operating system
#                 (the compiler's SSE2 intrinsics, emmintrin.h, are no OS's);
#   src/platform  the operating system's headers and its own, never the core
#                 or the plug-in;
#   src/plugin, src/host
#                 never a platform backend's private headers (platform/posix/,
#                 platform/win32/): only the platform's public ones;
#   src/host      the core and the platform only where the host needs
#                 them, and only what it needs there: session/ the settings'
#                 reader, writer and lock, the choice, the list and its
#                 lookup, and platform.hpp (whose messages it keeps), for the
#                 turn it keeps between processes and for `check`; mail/
#                 the layout planner and its line-end rule, for the guard.
# Prints every include that breaks them, and fails if there is one.
# Usage: include_rules_test.sh SRC_DIR
src="$1"
[ -d "$src/core" ] && [ -d "$src/platform" ] || { echo "no core and platform folders under '$src'" >&2; exit 2; }

standard=" algorithm any array atomic bitset cassert cctype cerrno cfloat charconv chrono cinttypes climits clocale
 cmath codecvt complex condition_variable csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar
 cwchar cwctype deque exception execution filesystem forward_list fstream functional future initializer_list iomanip
 ios iosfwd iostream istream iterator limits list locale map memory memory_resource mutex new numeric optional ostream
 queue random ratio regex scoped_allocator set shared_mutex sstream stack stdexcept streambuf string string_view
 system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector "
standard=" $(echo $standard) emmintrin.h "

broken=0
report() {
  echo "$1: $2"
  broken=1
}

# Each include as FILE:LINE:NAME, the name with its quotes or brackets.
includes() {
  find "$1" -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) | sort | while read -r file; do
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*\([<"][^>"]*[>"]\).*/\1/p' "$file" | sed "s|^|$file:|"
  done
}

for line in $(includes "$src/core"); do
  file=${line%%:*}
  name=${line#*:}
  case "$name" in
    \"platform/platform.hpp\") ;;
    \"core/*\") ;;
    \<*\>)
      header=${name#<}
      header=${header%>}
      case "$standard" in
        *" $header "*) ;;
        *) report "$file" "the core includes $name, which is not the standard library's" ;;
      esac
      ;;
    *) report "$file" "the core includes $name, which is neither its own nor platform/platform.hpp" ;;
  esac
done

for line in $(includes "$src/platform"); do
  file=${line%%:*}
  name=${line#*:}
  case "$name" in
    \"platform/*\" | \<*\>) ;;
    *) report "$file" "the platform includes $name, which is not its own" ;;
  esac
done

for folder in plugin host; do
  for line in $(includes "$src/$folder"); do
    file=${line%%:*}
    name=${line#*:}
    case "$name" in
      \"platform/*/*\") report "$file" "the $folder includes $name, a platform backend's private header" ;;
    esac
  done
done

# What each folder of the host may take from the core and the platform.
host_session=" core/settings.hpp core/whole_file.hpp core/file_lock.hpp core/choice.hpp core/signature_list.hpp
 core/signature_lookup.hpp core/signature_directory.hpp platform/platform.hpp "
host_mail=" core/message_layout.hpp core/line_ends.hpp core/ascii_case.hpp "
for line in $(includes "$src/host"); do
  file=${line%%:*}
  name=${line#*:}
  case "$name" in
    \"core/*\" | \"platform/*\")
      header=${name#\"}
      header=${header%\"}
      case "$file" in
        "$src/host/session/"*) allowed=" $(echo $host_session) " ;;
        "$src/host/mail/"*) allowed=$host_mail ;;
        *) allowed=" " ;;
      esac
      case "$allowed" in
        *" $header "*) ;;
        *) report "$file" "the host includes $name, which this folder of it does not need" ;;
      esac
      ;;
  esac
done

exit $broken
