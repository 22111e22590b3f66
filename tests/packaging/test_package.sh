#!/usr/bin/env bash
# Builds the Debian package with CPack in the build folder and checks it: lintian passes it
# without errors (nor, in a hardened build, hardening tags), its dependencies came from
# dpkg-shlibdeps and it recommends the fonts, its directories are 0755 whatever the builder's
# umask, its contents are the install layout, and, unpacked into a scratch root (never
# installed), its zelt2txt converts the packaged sample.
# Usage: test_package.sh BUILD_DIR EXPECTED_SAMPLE_EXPORT VERSION
set -uo pipefail
[[ $# -eq 3 ]] || { echo "usage: $0 BUILD_DIR EXPECTED_SAMPLE_EXPORT VERSION" >&2; exit 64; }
build=$1 expected_export=$2 version=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/layout.sh
source "$here/layout.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# lintian leaves its temporary files behind (mldbm-elf-*, two a run): they go with the rest.
export TMPDIR=$work
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

deb=$build/velmora-zelt-parser_${version}_$(dpkg --print-architecture).deb
rm -f "$deb"
# Under a builder's narrow umask, so that the package's directories show they do not follow it.
(umask 077 && cd "$build" && cpack -G DEB) >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
[[ -f $deb ]] || { echo "FAIL: cpack left no $deb"; exit 1; }

lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || fail "lintian:"$'\n'"$(cat "$work/lintian.log")"
grep -q '^W: ' "$work/lintian.log" && echo "lintian warnings:"$'\n'"$(grep '^W: ' "$work/lintian.log")"
# A build with the hardening (ZELT_HARDEN) gives programs whose GOT is read-only and bound at start.
# lintian refuses a tag it does not know (as when a release renames one): finding nothing
# counts only from a check that ran.
if [[ ${ZELT_EXPECT_HARDENED:-0} == 1 ]]; then
    if hardening=$(lintian --fail-on error --display-info \
        --tags hardening-no-relro,hardening-no-bindnow,hardening-no-pie "$deb" 2>&1); then
        unhardened=$(grep -E '^[IWE]: ' <<<"$hardening")
        [[ -z $unhardened ]] || fail "programs without hardening:"$'\n'"$unhardened"
    else
        fail "lintian could not check the hardening:"$'\n'"$hardening"
    fi
fi

control=$(dpkg-deb --field "$deb")
depends=$(sed -n 's/^Depends: //p' <<<"$control")
# dpkg-shlibdeps names the libraries' packages with their least versions.
for library in libc6 libstdc++6 libqt6core6 libqt6widgets6; do
    [[ $depends =~ (^|, )"$library (>= "[^\)]+\) ]] || fail "Depends lacks $library: $depends"
done
[[ $(sed -n 's/^Recommends: //p' <<<"$control") == "fonts-noto-cjk, fonts-noto-color-emoji, fonts-wine" ]] ||
    fail "Recommends: $(sed -n 's/^Recommends: //p' <<<"$control")"
[[ $(sed -n 's/^Version: //p' <<<"$control") == "$version" ]] || fail "the package's version"
# The description's text as written, its punctuation included.
[[ $control == *"the same without a window; zelt exports"* ]] ||
    fail "the description lost its text: $(sed -n '/^Description:/,$p' <<<"$control")"

narrow=$(dpkg-deb --contents "$deb" | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { print $1, $NF }')
[[ -z $narrow ]] || fail "directories not 0755:"$'\n'"$narrow"
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $NF }' | sed 's|^\./usr/||' |
    check_layout "$here/install_layout.txt" || failures=$((failures + 1))

root=$work/root
dpkg-deb --extract "$deb" "$root"
# Installed from the package, the window is in /usr/bin, not where CPack staged it.
exec=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/velmora-zelt-parser.desktop")
[[ $exec == "/usr/bin/velmora-zelt-parser %f" ]] || fail "the packaged menu entry runs $exec"
mkdir -p "$work/home"
(cd "$work" && env -u XDG_DATA_HOME HOME="$work/home" "$root/usr/bin/zelt2txt" \
    "$root/usr/share/velmora-zelt-parser/sample.ZELT") || fail "the packaged zelt2txt failed"
cmp -s "$work/home/.local/share/velmora-zelt-parser/Parsed/sample.ZELT.txt" "$expected_export" ||
    fail "the packaged zelt2txt's export differs"

((failures == 0)) || exit 1
echo "PASS: $deb"
