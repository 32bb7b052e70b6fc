#!/usr/bin/env bash
# Makes the Debian package from this build, installs it with apt-get as a user would,
# runs the installed kestrune-cli, checks the desktop files, the upload tool beside the
# program and the .ksp type, and removes the package again.
#
#   deb-install.sh BUILD_DIR VERSION
#
# Installing needs root: as another user the test is skipped (exit 77). Runs from
# several work trees on one machine take turns through a lock, and a package left by a
# run that was killed half-way is recognised by its marker and removed; a kestrune
# package installed by anybody else is never touched (the test is skipped instead).
set -euo pipefail

build_dir=$1
version=$2
deb_name="kestrune_${version}_amd64.deb"
marker=/var/tmp/kestrune-deb-test.installed

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing a Debian package needs root (CI runs as root)"
    exit 77
fi
for tool in cpack apt-get dpkg-shlibdeps gio; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing: run scripts/setup-debian" >&2; exit 1; }
done

work=$(mktemp -d /tmp/kestrune-deb.XXXXXX)
exec 9>/var/tmp/kestrune-deb-test.lock
flock -w 300 9 || { echo "FAIL: another package test held the lock for 5 minutes" >&2; exit 1; }

installed() { dpkg-query -W -f='${Status}' kestrune 2>/dev/null | grep -q 'install ok installed'; }
remove_package() {
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=120 kestrune >/dev/null
    rm -f "$marker"
}
cleanup() {
    if [ -f "$marker" ] && installed; then remove_package || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

if installed; then
    if [ -f "$marker" ]; then
        remove_package # left behind by a run that did not finish
    else
        echo "SKIP: a kestrune package is already installed on this machine; it is not ours to replace"
        exit 77
    fi
fi

echo "== cpack"
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; exit 1; }
deb="$work/$deb_name"
[ -f "$deb" ] || { echo "FAIL: $deb_name was not made; made: $(ls "$work")" >&2; exit 1; }

echo "== control"
control=$(dpkg-deb -f "$deb")
echo "$control"
depends=$(dpkg-deb -f "$deb" Depends)
# libsecret-1-0 is loaded by the keyring library at run time, and Qt's translations are
# data files, so only the package's own Depends brings them.
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libgif7 zlib1g libc6 libqt6keychain1 libsecret-1-0 \
    qt6-translations-l10n; do
    grep -q "$lib" <<<"$depends" || { echo "FAIL: Depends lacks $lib: $depends" >&2; exit 1; }
done

echo "== contents"
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/kestrune ./usr/bin/kestrune-cli ./usr/lib/kestrune/kestrune ./usr/lib/kestrune/kestrune-cli \
    ./usr/lib/kestrune/kestrune-cli-serve ./usr/lib/kestrune/kestrune-cli-publish \
    ./usr/bin/ferrolink ./usr/lib/kestrune/Ferrolink ./usr/share/applications/ferrolink.desktop \
    ./usr/lib/kestrune/velmora.hlp ./usr/lib/kestrune/LanDEU/LDravellin.DLL ./usr/lib/kestrune/LanDEU/velmora.hlp \
    ./usr/lib/kestrune/DravellinTemplates/gif_embed_videoframe.htm \
    ./usr/share/applications/kestrune.desktop ./usr/share/mime/packages/kestrune-project.xml \
    ./usr/share/icons/hicolor/48x48/apps/kestrune.png; do
    grep -qxF "$path" <<<"$contents" || { echo "FAIL: the package lacks $path" >&2; exit 1; }
done

echo "== apt-get install ./$deb_name"
touch "$marker"
(cd "$work" && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=120 "./$deb_name") >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; exit 1; }
installed || { echo "FAIL: dpkg does not list kestrune as installed" >&2; exit 1; }

echo "== kestrune-cli templates (installed)"
# The installed program finds its designs beside itself, not through the test's
# environment.
listed=$(env -u KESTRUNE_TEMPLATES_DIR /usr/bin/kestrune-cli templates --width 800)
echo "$listed"
expected=$(cd "$build_dir/bin/DravellinTemplates" && ls | sed -n 's/_800\.page_tn\.gif$/_800/ip' | LC_ALL=C sort -f)
[ -n "$expected" ] && [ "$(cut -f1 <<<"$listed")" = "$expected" ] ||
    { echo "FAIL: installed designs listed as: $(cut -f1 <<<"$listed" | tr '\n' ' ')" >&2; exit 1; }
grep -q "	/usr/lib/kestrune/DravellinTemplates/" <<<"$listed" ||
    { echo "FAIL: the designs do not come from the installed folder" >&2; exit 1; }

echo "== kestrune-cli serve and publish (installed): the programs beside it"
# Started through the link in bin/, kestrune-cli finds them beside its real file.
mkdir -p "$work/site"
echo "<p>site</p>" >"$work/site/index.htm"
address=$(timeout 60 /usr/bin/kestrune-cli serve "$work/site" --idle-exit 1 | head -n 1)
[[ "$address" == http://127.0.0.1:*/ ]] || { echo "FAIL: installed serve printed '$address'" >&2; exit 1; }
/usr/bin/kestrune-cli publish --help | grep -q -- "--to" ||
    { echo "FAIL: installed publish gives no help" >&2; exit 1; }

echo "== the upload tool beside the program"
# The finished dialog starts Ferrolink from the folder the program runs from.
[ -x /usr/lib/kestrune/Ferrolink ] && [ "$(readlink -f /usr/bin/ferrolink)" = /usr/lib/kestrune/Ferrolink ] &&
    [ "$(dirname "$(readlink -f /usr/bin/kestrune)")" = /usr/lib/kestrune ] ||
    { echo "FAIL: Ferrolink is not installed beside kestrune" >&2; exit 1; }
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate /usr/share/applications/ferrolink.desktop ||
        { echo "FAIL: ferrolink.desktop is not a valid desktop entry" >&2; exit 1; }
fi

echo "== the .ksp type"
printf '[TemplateDesign]\r\nPageWidth=800\r\n' >"$work/holiday.ksp"
type=$(gio info -a standard::content-type "$work/holiday.ksp" | sed -n 's/.*standard::content-type: //p')
[ "$type" = application/x-kestrune-project ] || { echo "FAIL: a project shows as '$type'" >&2; exit 1; }

echo "== remove"
remove_package
installed && { echo "FAIL: kestrune is still installed" >&2; exit 1; }
[ ! -e /usr/bin/kestrune-cli ] && [ ! -e /usr/lib/kestrune ] ||
    { echo "FAIL: files left after removal" >&2; exit 1; }
echo "OK"
