#!/usr/bin/env bash
# The Debian package as a user gets it: built with cpack, checked by lintian,
# installed with apt-get, its programs run from /usr, and removed again.
#
#   package_test.sh BUILD_DIR CORPUS_DIR
#
# Installing needs root; without it the test is skipped (exit 77). The
# package is removed on every way out, so the machine is left as it was.
set -euo pipefail
build=$1 corpus=$2
if [[ $(id -u) -ne 0 ]]; then
  echo "SKIP: installing a package needs root"
  exit 77
fi
if dpkg-query -W -f='${Status}' tessavane 2>/dev/null | grep -q "install ok installed"; then
  echo "FAIL: a tessavane package is installed already; this test would replace it (remove it first)"
  exit 1
fi

work=$(mktemp -d)
installed=0
cleanup() {
  if ((installed)); then
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -qq tessavane >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
export DEBIAN_FRONTEND=noninteractive

echo "== cpack -G DEB"
(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/tessavane_*.deb)
echo "$deb"

echo "== lintian"
lintian --fail-on error "$deb"

echo "== apt-get install"
installed=1
apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$deb" >/dev/null
test -x /usr/bin/tessavane && test -x /usr/bin/tessavane-convert && test -x /usr/libexec/tessavane/tessavane-engine
desktop-file-validate /usr/share/applications/example.varnholt.Tessavane.desktop

echo "== the installed converter"
document=$corpus/files/0layers.psd
if [[ ! -f "$document" ]]; then
  if [[ -n "${TESSAVANE_REQUIRE_CORPUS:-}" ]]; then
    echo "FAIL: the corpus is missing ($corpus)"
    exit 1
  fi
  document=$(ls /usr/share/tessavane/Samples/*.psd | head -n 1)
fi
mkdir -p "$work/out"
/usr/bin/tessavane-convert -o "$work/out" "$document"
identify "$work/out/$(basename "${document%.*}").png"

echo "== the thumbnailer, called as file managers call it (%s %i %o)"
read -ra words <<<"$(sed -n 's/^Exec=//p' /usr/share/thumbnailers/tessavane.thumbnailer)"
for i in "${!words[@]}"; do
  case ${words[$i]} in
    %s) words[$i]=128 ;;
    %i) words[$i]=$document ;;
    %o) words[$i]=$work/thumbnail.png ;;
  esac
done
"${words[@]}"
size=$(identify -format '%w %h' "$work/thumbnail.png")
echo "thumbnail: $size"
read -r width height <<<"$size"
((width <= 128 && height <= 128 && (width == 128 || height == 128))) || { echo "FAIL: thumbnail of $size"; exit 1; }

echo "== the installed window, offscreen, finds its samples"
home=$work/home
mkdir -p "$home"
chmod 700 "$home"
HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=offscreen \
  timeout 5 /usr/bin/tessavane || [[ $? -eq 124 ]]
# The first start records the sample documents it finds (scrambled); with no
# Samples folder it records the empty text.
snapshot=$(grep -rh '^Snapshot=' "$home/config" | head -n 1)
echo "$snapshot" | cut -c1-40
[[ -n "${snapshot#Snapshot=}" ]] || { echo "FAIL: the installed window found no samples"; exit 1; }

echo "== apt-get purge"
apt-get -o DPkg::Lock::Timeout=600 purge -y -qq tessavane >/dev/null
installed=0
if [[ -e /usr/bin/tessavane || -e /usr/share/tessavane ]]; then
  echo "FAIL: removing the package left files behind"
  exit 1
fi
echo "package installed, used and removed"
