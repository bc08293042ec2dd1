#!/usr/bin/env bash
# The install test: builds the Debian package, unpacks it into a fresh staging
# root and checks that it is whole and runs from there:
#   - the files the package promises are in it;
#   - every runtime library of each program and of libtarnixio.so resolves;
#   - every library a program links comes from a package its Depends names
#     (directly, or through a package it names), and apt can satisfy Depends;
#   - korvanscan starts headless from the staging root on korvansim and one
#     measurement completes through the automation socket.
# Runs after scripts/test.sh in CI (it reuses the build); KORVAN_PRESET names
# another build, KORVAN_DEB a package to check instead of building one.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
# dpkg-shlibdeps (dpkg-dev) works out the package's library dependencies.
scripts/setup-deps.sh dpkg-dev
preset="${KORVAN_PRESET:-default}"
build="$top/build/$preset"
# KORVAN_DEB names a package built already (then nothing is built).
deb="${KORVAN_DEB:-}"
if [ -z "$deb" ]; then
  [ -f "$build/build.ninja" ] || scripts/build.sh >/dev/null
  cmake --build "$build" --target package -- -j2 >"$build/package.log" 2>&1 ||
    { cat "$build/package.log" >&2; exit 1; }
  deb="$(ls -t "$build"/korvan_*.deb | head -n1)"
fi
deb="$(readlink -f "$deb")"
echo "package: $deb"

stage="$(mktemp -d "${TMPDIR:-/tmp}/korvan-stage-XXXXXX")"
trap 'rm -rf "$stage"' EXIT
dpkg -x "$deb" "$stage"
multiarch="$(gcc -print-multiarch)"
libdir="usr/lib/$multiarch"

failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
# The package that owns a library file; with /lib merged into /usr/lib a file
# is registered under either spelling.
owner_of() {
  local p o
  for p in "$1" "$(readlink -f "$1")" "/usr$1" "${1#/usr}"; do
    o="$(dpkg -S "$p" 2>/dev/null | head -n1 | cut -d: -f1)" || true
    [ -n "$o" ] && { echo "$o"; return 0; }
  done
  return 0
}

for f in usr/bin/korvanscan usr/bin/korvanlook usr/bin/korvansim "$libdir/libtarnixio.so" \
  usr/include/tarnixio.h usr/share/korvan/korvan.ini usr/share/korvan/scenarios/xlpe-short-730m.ini \
  usr/lib/udev/rules.d/70-korvan-ch341.rules usr/share/polkit-1/rules.d/50-korvan-power-off.rules \
  usr/share/applications/korvanscan.desktop usr/share/icons/hicolor/scalable/apps/korvanscan.svg \
  usr/lib/systemd/user/korvanlook.service; do
  [ -f "$stage/$f" ] || fail "the package holds no $f"
done
for f in usr/bin/korvanwave usr/share/man/man1/korvanwave.1; do
  [ -f "$stage/$f" ] || fail "the package holds no $f"
done

depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
# Package names of the Depends field, alternatives included, without versions.
mapfile -t named < <(tr ',|' '\n\n' <<<"$depends" | sed -e 's/(.*)//' -e 's/:any//' -e 's/[[:space:]]//g' | sed '/^$/d')
# The named packages and what they pull in: a library may come from a
# dependency of a named package (libqt6gui6 brings its own libraries).
covered="$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
  --no-breaks --no-replaces --no-enhances "${named[@]}" 2>/dev/null | grep -v '^ ' | sed 's/:.*//' | sort -u)"
grep -qx fonts-wqy-microhei <<<"$covered" || fail "Depends names no CJK font"

programs=("$stage"/usr/bin/* "$stage/$libdir/libtarnixio.so")
for elf in "${programs[@]}"; do
  name="${elf#"$stage"/}"
  # The staging root's library folder, as the brief for a relocated install has it.
  resolved="$(LD_LIBRARY_PATH="$stage/$libdir" ldd "$elf")"
  if grep -q "not found" <<<"$resolved"; then
    fail "$name: $(grep "not found" <<<"$resolved" | tr -s ' \t' ' ')"
  fi
  # An empty or relative RUNPATH entry is read as the current folder: a
  # library planted there would be loaded.
  while IFS= read -r entry; do
    case "$entry" in /* | '$ORIGIN' | '$ORIGIN/'*) ;; *) fail "$name: RUNPATH entry '$entry' is not absolute" ;; esac
  done < <(objdump -p "$elf" | awk '$1 == "RUNPATH" || $1 == "RPATH" { print $2 }' | tr ':' '\n')
  for needed in $(objdump -p "$elf" | awk '$1 == "NEEDED" { print $2 }'); do
    path="$(awk -v lib="$needed" '$1 == lib && $2 == "=>" { print $3 }' <<<"$resolved")"
    [ -n "$path" ] || continue
    case "$path" in "$stage"/*) continue ;; esac
    owner="$(owner_of "$path")"
    [ -n "$owner" ] || { fail "$name: $needed ($path) belongs to no package"; continue; }
    grep -qx "$owner" <<<"$covered" || fail "$name links $needed from $owner, which Depends does not bring"
  done
done
# Without LD_LIBRARY_PATH the program must find the library through its RUNPATH.
runpath="$(objdump -p "$stage/usr/bin/korvanscan" | awk '$1 == "RUNPATH" { print $2 }')"
[ -f "$stage/usr/bin/${runpath#\$ORIGIN/}/libtarnixio.so" ] ||
  fail "korvanscan's RUNPATH ($runpath) does not lead to libtarnixio.so"

# Every dependency can be had from the system's archives.
apt-get install --simulate --no-install-recommends "$deb" >"$stage.apt.log" 2>&1 ||
  { cat "$stage.apt.log" >&2; fail "apt cannot satisfy the package's Depends"; }
rm -f "$stage.apt.log"

"$stage/usr/bin/korvanwave" --help >/dev/null || fail "the staged korvanwave does not start"

[ "$failures" -eq 0 ] || { echo "install test: $failures failure(s)" >&2; exit 1; }
QT_QPA_PLATFORM=offscreen python3 tests/install/installed_run_test.py --root "$stage"
echo "install test: the package is whole and runs from $stage"
