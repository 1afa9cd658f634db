#!/usr/bin/env bash
# Builds the Debian package and checks it as a user would meet it, unpacked
# into a scratch root so that the system's own packages are never touched:
# lintian finds no error, the documentation folder holds the machine-readable
# copyright, the changelog and the README, the unpacked ostrel-split splits
# the bundled example as the build's own does, the desktop entry and the MIME
# definition are valid and tell variant files from vCard contacts, and both
# man pages format cleanly, and the shell completions are there.
#
# check-package.sh BUILD-FOLDER
set -euo pipefail
build=$1

fail() {
    echo "package: $*" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rm -f "$build"/ostrel_*_amd64.deb
cmake --build "$build" --target package >"$work/package.log" 2>&1 || { cat "$work/package.log" >&2; fail "no package built"; }
deb=$(ls "$build"/ostrel_*_amd64.deb)

depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6core6 libhts3 libisal2; do
    [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

# Lintian warns that it runs as root, which is all it says on stderr then.
lintian --fail-on error "$deb" >"$work/lintian.log" 2>/dev/null || { cat "$work/lintian.log" >&2; fail "lintian found errors"; }

dpkg-deb -x "$deb" "$work/root"
root=$work/root
share=$root/usr/share
doc=$share/doc/ostrel
head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
grep -qx 'License: Expat' "$doc/copyright" || fail "the copyright file names no Expat (MIT) licence"
zcat "$doc/changelog.gz" | head -n 1 | grep -q "^ostrel ($(dpkg-deb -f "$deb" Version)) " || fail "the changelog is not this version's"
[ -f "$doc/README.md" ] || fail "no README"
for page in messages options json; do
    [ -f "$doc/docs/$page.md" ] || fail "no docs/$page.md beside the README"
done
example=$share/doc/ostrel/examples/example.vcf
[ -x "$root/usr/bin/ostrel" ] || fail "no ostrel program"
for side in 16 32 48 256; do
    [ -f "$share/icons/hicolor/${side}x${side}/apps/ostrel.png" ] || fail "no ${side}px icon"
done

cp "$example" "$work/example.vcf"
"$root/usr/bin/ostrel-split" -q -o "$work/unpacked" "$work/example.vcf"
"$build/bin/ostrel-split" -q -o "$work/built" "$work/example.vcf"
diff -r "$work/built" "$work/unpacked" || fail "the unpacked ostrel-split splits differently"

desktop-file-validate "$share/applications/ostrel.desktop" || fail "invalid desktop entry"
grep -q '^Exec=ostrel %f$' "$share/applications/ostrel.desktop" || fail "the desktop entry does not pass the file"

# The MIME definition, alone in a scratch data folder: the file types the
# desktop entry claims must be what the desktop sees in these files.
mkdir -p "$work/data/mime/packages"
cp "$share/mime/packages/ostrel.xml" "$work/data/mime/packages/"
XDG_DATA_HOME=$work/data update-mime-database "$work/data/mime" 2>"$work/mime.log"
[ ! -s "$work/mime.log" ] || { cat "$work/mime.log" >&2; fail "update-mime-database complained"; }
printf 'BEGIN:VCARD\nVERSION:3.0\nFN:Ada\nEND:VCARD\n' >"$work/contact.vcf"
gzip -c "$work/example.vcf" >"$work/cohort.vcf.gz"
cp "$work/cohort.vcf.gz" "$work/cohort.vcf.bgz"
content_type() {
    XDG_DATA_HOME=$work/data XDG_DATA_DIRS=/usr/share gio info -a standard::content-type "$1" |
        sed -n 's/^ *standard::content-type: //p'
}
for expected in example.vcf=text/x-variant-call-format contact.vcf=text/vcard \
                cohort.vcf.gz=application/x-variant-call-format-gzip \
                cohort.vcf.bgz=application/x-variant-call-format-gzip; do
    file=${expected%%=*} type=${expected#*=}
    got=$(content_type "$work/$file")
    [ "$got" = "$type" ] || fail "$file is seen as $got, not $type"
done
for type in text/x-variant-call-format application/x-variant-call-format-gzip; do
    grep -q "^MimeType=.*$type;" "$share/applications/ostrel.desktop" || fail "the desktop entry does not claim $type"
done
! grep -q 'vcard' "$share/applications/ostrel.desktop" || fail "the desktop entry claims vCard files"

for page in ostrel ostrel-split; do
    warnings=$(zcat "$share/man/man1/$page.1.gz" | groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "man page $page: $warnings"
done

# The completions made from the option table, where bash-completion and
# Debian's zsh look for them; bash offers the values of --index from them.
bash_completion=$share/bash-completion/completions/ostrel-split
[ -f "$share/zsh/vendor-completions/_ostrel-split" ] || fail "no zsh completion"
offered=$(bash -c 'source "$0"; COMP_WORDS=(ostrel-split --index ""); COMP_CWORD=2; _ostrel_split; echo "${COMPREPLY[*]}"' \
              "$bash_completion") || fail "the bash completion does not load"
[ "$offered" = "tbi csi" ] || fail "the bash completion offers \"$offered\" after --index"

echo "package: $(basename "$deb") passes lintian, splits, and its documents, desktop entry and MIME types hold"
