#!/usr/bin/env bash
# debian-package.sh BUILD: makes the Debian package of the build (cpack -G DEB) in a temporary folder
# and checks what dpkg-deb tells of it: its maintainer, its dependencies and the files that the install
# puts in place; lintian finds nothing to warn of.
set -euo pipefail
build=$1
command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null && command -v lintian >/dev/null || { echo "no Debian tools: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The tools' own temporary files (lintian's among them) go into the work folder and with it.
mkdir "$work/tmp"
export TMPDIR="$work/tmp"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/fizzlo_*.deb)
info=$(dpkg-deb --info "$deb")
for field in "Package: fizzlo" "Section: games" "Architecture: $(dpkg --print-architecture)"; do
  grep -qF "$field" <<<"$info" || fail "no \"$field\" in the control file"
done
# The maintainer is the project, named alike in the changelog and the copyright.
maintainer=$(sed -n 's/^ Maintainer: //p' <<<"$info")
[[ "$maintainer" == "Fizzlo developers <"*">" ]] || fail "the maintainer is not the project: $maintainer"
# Every run-time library the programs link comes from a package the package depends on.
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
names=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for package in libsdl2-2.0-0 zlib1g libpng16-16 libutf8proc2 libmd0 libc6 libstdc++6 libgcc-s1; do
  grep -qxF "$package" <<<"$names" || fail "no dependency on $package: $depends"
done

contents=$(dpkg-deb --contents "$deb" | awk '{print $2, $6}')
expect=(./usr/bin/fizzlo ./usr/bin/fizzlo_qvga ./usr/bin/fsguard
        ./usr/share/fizzlo/fizzlo_gui.arc ./usr/share/fizzlo/fizzlo_sound.arc
        ./usr/share/fizzlo/fizzlo_qvga_gui.arc ./usr/share/fizzlo/fizzlo_qvga_sound.arc
        ./usr/share/fizzlo/fizzlo-registry.installed
        ./usr/share/applications/fizzlo.desktop ./usr/share/applications/fizzlo_qvga.desktop
        ./usr/share/doc/fizzlo/README.md ./usr/share/doc/fizzlo/copyright ./usr/share/doc/fizzlo/changelog.gz
        ./usr/share/man/man6/fizzlo.6.gz ./usr/share/man/man6/fizzlo_qvga.6.gz ./usr/share/man/man6/fsguard.6.gz)
for size in 48 64 128 256; do
  expect+=(./usr/share/icons/hicolor/${size}x${size}/apps/fizzlo.png ./usr/share/icons/hicolor/${size}x${size}/apps/fizzlo_qvga.png)
done
for file in "${expect[@]}"; do
  grep -qxF "root/root $file" <<<"$contents" || fail "not in the package (owned by root): $file"
done
# Nothing of a build tree or a run: no lock, no temporary file, no build path.
if grep -E '\.lock$|\.tmp|/build/|install-stage|install_manifest' <<<"$contents"; then fail "stray files in the package"; fi

# Unpacked: the registry and the entries name the programs' final places.
dpkg-deb -x "$deb" "$work/root"
grep -qF '"/usr/share/fizzlo/fizzlo_qvga_sound.arc"' "$work/root/usr/share/fizzlo/fizzlo-registry.installed" || fail "the registry does not name /usr"
grep -qx 'Exec=/usr/bin/fizzlo' "$work/root/usr/share/applications/fizzlo.desktop" || fail "the entry does not start /usr/bin/fizzlo"
grep -qxF "Upstream-Contact: $maintainer" "$work/root/usr/share/doc/fizzlo/copyright" || fail "the copyright names another contact"
gzip -dc "$work/root/usr/share/doc/fizzlo/changelog.gz" | grep -qF " -- $maintainer  " || fail "the changelog names another maintainer"

# Debian's own checks find nothing to warn of.
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian found faults"; }
echo "package ok"
