#!/usr/bin/env bash
# The install test: builds the Debian package and checks it as a Debian
# maintainer would, then installs it on this system and purges it again.
#   - lintian: no error and no warning (info tags are printed, not failed);
#   - desktop-file-validate, appstreamcli validate, mandoc -T lint on every
#     manual page, systemd-analyze verify on the user unit;
#   - unpacked into a fresh staging root: the files the package promises are
#     in it, and not the library's header; every runtime library of each
#     program and of libtarnixio.so resolves; every library a program links
#     comes from a package its Depends names (directly, or through a package
#     it names), and apt can satisfy Depends; korvanscan starts headless from
#     the staging root on korvansim and one measurement completes through
#     the automation socket;
#   - installed with apt-get: every program answers --help and --version,
#     the group korvan exists; purged: nothing of the package is left.
# Runs after scripts/test.sh in CI (it reuses the build); KORVAN_PRESET names
# another build, KORVAN_DEB a package to check instead of building one.
# The system install needs root and a system without a korvan package;
# KORVAN_SKIP_SYSTEM_INSTALL=1 leaves it out.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
# dpkg-shlibdeps (dpkg-dev) works out the package's library dependencies; the
# rest are Debian's own checkers (man: systemd-analyze verify looks up the
# unit's manual page with it).
scripts/setup-deps.sh dpkg-dev lintian mandoc appstream desktop-file-utils systemd man-db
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
installed_here=""
cleanup() {
  rm -rf "$stage"
  # A system install that a failed check left behind goes again.
  if [ -n "$installed_here" ]; then apt-get purge -y -q korvan >/dev/null 2>&1 || true; fi
}
trap cleanup EXIT
dpkg -x "$deb" "$stage"
multiarch="$(gcc -print-multiarch)"
libdir="usr/lib/$multiarch/korvan"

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

programs=(korvanscan korvanlook korvansim korvanwave)
manuals=()
for p in "${programs[@]}"; do manuals+=("usr/share/man/man1/$p.1.gz"); done
for f in "${programs[@]/#/usr/bin/}" "$libdir/libtarnixio.so" "${manuals[@]}" \
  usr/share/doc/korvan/copyright usr/share/doc/korvan/changelog.Debian.gz \
  usr/share/korvan/korvan.ini usr/share/korvan/scenarios/xlpe-short-730m.ini \
  usr/lib/udev/rules.d/70-korvan-ch341.rules usr/share/polkit-1/rules.d/50-korvan-power-off.rules \
  usr/lib/sysusers.d/korvan.conf usr/share/applications/korvanscan.desktop \
  usr/share/metainfo/org.example.korvan.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/korvanscan.svg \
  usr/share/bash-completion/completions/korvanwave usr/lib/systemd/user/korvanlook.service; do
  [ -f "$stage/$f" ] || fail "the package holds no $f"
done
# The library is korvanscan's own: no header, nothing in the public folder.
[ -z "$(find "$stage/usr" -name 'tarnixio.h')" ] || fail "the package ships the library's header"
[ ! -e "$stage/usr/lib/$multiarch/libtarnixio.so" ] || fail "libtarnixio.so lies in the public library folder"

version="$(dpkg-deb -f "$deb" Version)"
upstream="${version%-*}"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Version: $version; Depends: $depends; Recommends: $(dpkg-deb -f "$deb" Recommends)"
[ "$upstream" != "$version" ] || fail "the version $version has no Debian revision"
# Package names of the Depends field, alternatives included, without versions.
mapfile -t named < <(tr ',|' '\n\n' <<<"$depends" | sed -e 's/(.*)//' -e 's/:any//' -e 's/[[:space:]]//g' | sed '/^$/d')
# The named packages and what they pull in: a library may come from a
# dependency of a named package (libqt6gui6 brings its own libraries).
covered="$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
  --no-breaks --no-replaces --no-enhances "${named[@]}" 2>/dev/null | grep -v '^ ' | sed 's/:.*//' | sort -u)"
grep -qx fonts-wqy-microhei <<<"$covered" || fail "Depends names no CJK font"

for elf in "$stage"/usr/bin/* "$stage/$libdir/libtarnixio.so"; do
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

# Debian's own checkers, each on its own file.
echo "--- lintian"
# Exit status 2 on any error or warning; info tags are shown for review.
lintian --display-info --fail-on error,warning "$deb" || fail "lintian reports errors or warnings"
echo "--- desktop-file-validate"
desktop-file-validate "$stage/usr/share/applications/korvanscan.desktop" || fail "desktop-file-validate"
echo "--- appstreamcli validate"
appstreamcli validate --no-net "$stage/usr/share/metainfo/org.example.korvan.metainfo.xml" ||
  fail "appstreamcli validate"
echo "--- mandoc -T lint"
for m in "${manuals[@]}"; do
  # Every message counts, style included: a clean page prints nothing.
  out="$(mandoc -T lint "$stage/$m" 2>&1)" || true
  if [ -n "$out" ]; then
    echo "$out" >&2
    fail "mandoc -T lint ${m##*/}"
  else
    echo "${m##*/}: clean"
  fi
done

[ "$failures" -eq 0 ] || { echo "install test: $failures failure(s)" >&2; exit 1; }
QT_QPA_PLATFORM=offscreen python3 tests/install/installed_run_test.py --root "$stage"

if [ -n "${KORVAN_SKIP_SYSTEM_INSTALL:-}" ]; then
  echo "install test: the package is whole and runs from $stage (no system install: KORVAN_SKIP_SYSTEM_INSTALL)"
  exit 0
fi
# The package on this system, as a user installs it. A korvan installed
# before is someone's: it is neither replaced nor purged here.
if dpkg-query -W -f='${Status}' korvan 2>/dev/null | grep -q "install ok installed"; then
  echo "install test: korvan is installed on this system already; remove it or set KORVAN_SKIP_SYSTEM_INSTALL=1" >&2
  exit 1
fi
[ "$(id -u)" -eq 0 ] || { echo "install test: the system install needs root" >&2; exit 1; }
echo "--- apt-get install $deb"
installed_here=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" >"$stage/apt-install.log" 2>&1 ||
  { cat "$stage/apt-install.log" >&2; echo "install test: apt-get install failed" >&2; exit 1; }
mapfile -t owned < <(dpkg-query -L korvan)
for p in "${programs[@]}"; do
  # Without a display, a home or a runtime folder: the answers need none.
  help="$(env -i PATH=/usr/bin:/bin "$p" --help 2>"$stage/help.err")" || fail "$p --help exits $?"
  [[ "$help" == "usage: $p"* ]] || fail "$p --help prints no usage on stdout: $help"
  [ ! -s "$stage/help.err" ] || fail "$p --help writes to stderr: $(cat "$stage/help.err")"
  answer="$(env -i PATH=/usr/bin:/bin "$p" --version 2>&1)" || fail "$p --version exits $?"
  [ "$answer" = "$p $upstream" ] || fail "$p --version says '$answer', the package is $upstream"
  echo "$p --version: $answer"
done
getent group korvan >/dev/null || fail "the package made no group korvan"
echo "--- systemd-analyze verify"
# As the user manager reads it; that needs a runtime folder, which root in CI
# has none of. The unit's Documentation= is looked up with man.
mkdir -m 0700 "$stage/runtime"
XDG_RUNTIME_DIR="$stage/runtime" systemd-analyze --user verify /usr/lib/systemd/user/korvanlook.service ||
  fail "systemd-analyze verify korvanlook.service"

echo "--- apt-get purge korvan"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q korvan >"$stage/apt-purge.log" 2>&1 ||
  { cat "$stage/apt-purge.log" >&2; fail "apt-get purge failed"; }
installed_here=""
status="$(dpkg-query -W -f='${Status}' korvan 2>/dev/null)" || true
case "$status" in "" | *" not-installed") ;; *) fail "korvan is '$status' after the purge" ;; esac
for f in "${owned[@]}"; do
  # Folders other packages share (/usr/share/man/man1 ...) stay; the
  # package's own files go.
  [ -d "$f" ] && [ -n "$(ls -A "$f" 2>/dev/null)" ] && continue
  [ ! -e "$f" ] || fail "$f is left after the purge"
done
for d in /usr/share/korvan /usr/share/doc/korvan "/usr/lib/$multiarch/korvan"; do
  [ ! -e "$d" ] || fail "$d is left after the purge: $(find "$d" | head -n5 | tr '\n' ' ')"
done

[ "$failures" -eq 0 ] || { echo "install test: $failures failure(s)" >&2; exit 1; }
echo "install test: the package is whole, passes Debian's checkers, runs from $stage, installs and purges"
