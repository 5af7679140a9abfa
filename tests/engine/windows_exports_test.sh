#!/usr/bin/env bash
# Cross-builds the shared library for 32-bit and 64-bit Windows with MinGW-w64
# and checks the interface a Windows caller sees:
#   - every entry declared STAR_API ... STAR_CALL in star.h is exported under
#     its plain name, and nothing else is (no _Dll_Pan@32, no Dll_Pan@32);
#   - on 32-bit Windows each entry is __stdcall: every return of its code pops
#     the argument bytes its C prototype takes (4 a slot, 8 a double);
#   - the DLL imports Windows system DLLs only, no MinGW runtime DLL;
#   - a C client compiled with star.h links against the import library and
#     imports the plain names.
# Exits 77 (skipped) when the cross compilers are not installed.
#   bash windows_exports_test.sh SOURCE-DIR WORK-DIR [CMAKE-GENERATOR]
set -u
src=$1
work=$2
generator=${3:-Ninja}
header=$src/engine/include/star.h
arches="i686 x86_64"
failed=0

fail() { echo "FAIL: $*"; failed=1; }

for arch in $arches; do
  for tool in gcc-win32 g++-win32 objdump; do
    if ! command -v "$arch-w64-mingw32-$tool" >/dev/null; then
      echo "SKIP: $arch-w64-mingw32-$tool not found; install g++-mingw-w64-i686-win32 and g++-mingw-w64-x86-64-win32"
      exit 77
    fi
  done
done

# The entries of star.h with the bytes of arguments of each on 32-bit Windows:
# every argument takes whole 4-byte slots, a double two of them.
entries=$(perl -0777 -ne '
  s{/\*.*?\*/}{ }gs; s{//[^\n]*}{ }g; s{^\s*#[^\n]*}{}mg;
  while (/\bSTAR_API\b[^;{}()]*?\bSTAR_CALL\s+(\w+)\s*\(([^)]*)\)/g) {
    my ($name, $params, $bytes) = ($1, $2, 0);
    $params =~ s/^\s+|\s+$//g;
    for my $p ($params eq "void" ? () : split /,/, $params) {
      if ($p =~ /[*\[]/) { $bytes += 4 }
      elsif ($p =~ /\b(double|u?int64_t|long\s+long)\b/) { $bytes += 8 }
      elsif ($p =~ /\b(u?int(8|16|32)_t|int|char|short|long|unsigned|signed|float|bool)\b/) { $bytes += 4 }
      else { die "cannot size the argument \"$p\" of $name\n" }
    }
    print "$name $bytes\n";
  }' "$header") || { echo "FAIL: cannot read the entries of $header"; exit 1; }
names=$(echo "$entries" | cut -d' ' -f1 | sort)
echo "entries of star.h (argument bytes on 32-bit Windows):"
echo "$entries" | sed 's/^/  /'

# The entries every caller has used since the start keep their argument sizes.
for known in "Dll_Pan 32" "Dll_LunarToSolar 16" "Dll_SolarToLunar 12"; do
  echo "$entries" | grep -qx "$known" || fail "star.h: expected the entry '$known'"
done

# The host's compiler settings are not the cross compiler's.
unset CC CXX CFLAGS CXXFLAGS CPPFLAGS LDFLAGS

for arch in $arches; do
  triple=$arch-w64-mingw32
  dir=$work/$arch
  mkdir -p "$dir"
  echo "== $arch: building star.dll in $dir"
  if ! cmake -S "$src" -B "$dir" -G "$generator" \
         -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchain-mingw-$arch.cmake" \
         -DCMAKE_BUILD_TYPE=Release -DKELO_LIBRARY_ONLY=ON >"$dir/configure.log" 2>&1 ||
     ! cmake --build "$dir" --target star -j 2 >"$dir/build.log" 2>&1; then
    tail -n 40 "$dir/configure.log" "$dir/build.log" 2>/dev/null
    fail "$arch: the cross build failed"
    continue
  fi
  dll=$dir/engine/star.dll
  implib=$dir/engine/libstar.dll.a
  "$triple-objdump" -p "$dll" >"$dir/headers.txt"
  "$triple-objdump" -d "$dll" >"$dir/code.txt"

  # name RVA per export: the name table gives each name's index into the
  # export address table.
  exports=$(awk '
    function index_of(line) { sub(/^[^[]*\[ */, "", line); sub(/\].*/, "", line); return line }
    /^Export Address Table -- Ordinal Base/ { eat = 1; next }
    /^\[Ordinal\/Name Pointer\] Table/ { nt = 1; next }
    /^[ \t]*$/ { eat = 0; nt = 0; next }
    eat && $NF == "RVA" { rva[index_of($0)] = $(NF - 2) }
    nt { name[index_of($0)] = $NF }
    END { for (i in name) print name[i], rva[i] }' "$dir/headers.txt" | sort)
  exported=$(echo "$exports" | cut -d' ' -f1)
  echo "exports: $(echo $exported)"

  # (a) Exactly the entries of star.h, under their plain names.
  for n in $names; do
    echo "$exported" | grep -qx "$n" || fail "$arch: $n is not exported under its plain name"
  done
  for e in $exported; do
    case $e in
      *@*|_*) fail "$arch: decorated name exported: $e" ;;
      *) echo "$names" | grep -qx "$e" || fail "$arch: exported but not an entry of star.h: $e" ;;
    esac
  done

  # (b) 32-bit stdcall: the callee pops the arguments. The code of an entry
  # runs from its export address to the next symbol; each ret in it must be
  # "ret $N" with N the bytes of its arguments.
  if [ "$arch" = i686 ]; then
    base=$(awk '$1 == "ImageBase" { print $2 }' "$dir/headers.txt")
    while read -r n bytes; do
      rva=$(echo "$exports" | awk -v n="$n" '$1 == n { print $2 }')
      [ -n "$rva" ] || continue
      va=$(printf '%x' $((0x$base + 0x$rva)))
      result=$(awk -v va="$va" -v n="$n" '
        /^[0-9a-f]+ <.*>:$/ {
          if (inside) exit
          if ($1 == va) {
            inside = 1; label = $2
            if (label !~ ("^<_?" n "(@[0-9]+)?>:$")) { print "label " label; exit }
          }
          next
        }
        inside {
          split($0, f, "\t")
          if (f[3] ~ /^((repz|rep|bnd) )?ret[lw]?( |$)/) {
            pop = 0
            if (match(f[3], /\$0x[0-9a-f]+/)) pop = substr(f[3], RSTART + 3, RLENGTH - 3)
            printf "%s ", pop
          }
        }' "$dir/code.txt")
      expected=$(printf '%x' "$bytes")
      case $result in
        label*) fail "$arch: the code at the export address of $n is ${result#label }" ;;
        "") fail "$arch: no ret found in the code of $n at 0x$va" ;;
        *)
          echo "$n at 0x$va:$(for pop in $result; do printf ' ret $0x%s' "$pop"; done) (arguments: $bytes bytes)"
          for pop in $result; do
            [ "$pop" = "$expected" ] ||
              fail "$arch: $n returns with ret \$0x$pop, its $bytes bytes of arguments need ret \$0x$expected"
          done ;;
      esac
    done <<<"$entries"
  fi

  # (c) Windows system DLLs only: libgcc, libstdc++ and winpthread are linked in.
  imports=$(awk '/DLL Name:/ { print $3 }' "$dir/headers.txt")
  echo "imports: $(echo $imports)"
  for d in $imports; do
    lower=$(echo "$d" | tr 'A-Z' 'a-z')
    case $lower in
      kernel32.dll|msvcrt.dll|ucrtbase.dll|ntdll.dll|user32.dll|advapi32.dll|api-ms-win-*) ;;
      *) fail "$arch: imports $d, not a Windows system DLL (a MinGW runtime DLL?)" ;;
    esac
  done

  # (d) A client compiled with star.h links against the import library and
  # imports every entry under its plain name.
  {
    echo '#include "star.h"'
    echo 'typedef void (*entry)(void);'
    echo 'int main(void) {'
    echo '    entry volatile entries[] = {'
    for n in $names; do echo "        (entry)$n,"; done
    echo '    };'
    echo '    return entries[0] == 0;'
    echo '}'
  } >"$dir/client.c"
  if ! "$triple-gcc-win32" -I"$src/engine/include" "$dir/client.c" "$implib" -o "$dir/client.exe" \
         >"$dir/client.log" 2>&1; then
    cat "$dir/client.log"
    fail "$arch: a client of star.h does not link against $implib"
  else
    wanted=$("$triple-objdump" -p "$dir/client.exe" | awk '
      /DLL Name:/ { inside = ($3 == "star.dll"); next }
      inside && /^\t[0-9a-f]+\t +[0-9]+  / { print $3 }' | sort)
    [ "$wanted" = "$names" ] ||
      fail "$arch: the client imports from star.dll '$(echo $wanted)', not '$(echo $names)'"
  fi
done

[ $failed -eq 0 ] && echo "OK"
exit $failed
