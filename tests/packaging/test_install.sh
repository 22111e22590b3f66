#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks it as a desktop would see it: the files
# in their places, the desktop file, metainfo and MIME type valid and found, the man pages and
# the completion working, and the installed programs run from elsewhere with a fresh HOME.
# Usage: test_install.sh BUILD_DIR EXPECTED_SAMPLE_EXPORT VERSION
set -uo pipefail
[[ $# -eq 3 ]] || { echo "usage: $0 BUILD_DIR EXPECTED_SAMPLE_EXPORT VERSION" >&2; exit 64; }
build=$1 expected_export=$2 project_version=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/layout.sh
source "$here/layout.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Under the tightest umask, as sudo may keep it: the folders made must still let everyone in.
(umask 077 && cmake --install "$build" --prefix "$prefix") >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }
(cd "$prefix" && find . -type f -printf '%P\n') | check_layout "$here/install_layout.txt" ||
    failures=$((failures + 1))
closed=$(find "$prefix" -mindepth 1 -type d ! -perm 0755 -printf '%P %m\n')
[[ -z $closed ]] || fail "folders not 0755 after an install under umask 077: $closed"
share=$prefix/share

# Desktop integration, each with its own validator. A menu starts the entry's Exec on the
# desktop session's PATH, which need not hold the prefix's bin/: the entry must name the
# installed window itself, quoted as Exec quotes (a shell reads that quoting alike for the paths
# made here).
check_menu_entry() {
    local prefix=$1 entry exec words program
    entry=$prefix/share/applications/velmora-zelt-parser.desktop
    desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
    exec=$(sed -n 's/^Exec=//p' "$entry")
    eval "words=(${exec//\\\\/\\})"
    program=$(PATH=/usr/bin:/bin && command -v "${words[0]}")
    [[ $program == "$prefix/bin/velmora-zelt-parser" && ${words[*]:1} == %f ]] ||
        fail "the menu entry of $prefix runs '$exec', found as '$program'"
}
check_menu_entry "$prefix"
# A prefix with a control character: the entry writes it as its string escape, never as itself.
odd_prefixes=($'/opt/tab\there' $'/opt/line\nbreak' $'/opt/carriage\rreturn')
odd_execs=('"/opt/tab\there/bin/velmora-zelt-parser" %f' '"/opt/line\nbreak/bin/velmora-zelt-parser" %f'
    '/opt/carriage\rreturn/bin/velmora-zelt-parser %f')
for i in "${!odd_prefixes[@]}"; do
    cmake -DZELT_DESKTOP_TEMPLATE="$here/../../packaging/velmora-zelt-parser.desktop.in" \
        -DZELT_DESKTOP_OUTPUT="$work/odd.desktop" -DZELT_WINDOW_PROGRAM=bin/velmora-zelt-parser \
        -DCMAKE_INSTALL_PREFIX="${odd_prefixes[i]}" -P "$here/../../packaging/desktop_entry.cmake"
    exec=$(sed -n 's/^Exec=//p' "$work/odd.desktop")
    [[ $exec == "${odd_execs[i]}" ]] && desktop-file-validate "$work/odd.desktop" ||
        fail "the menu entry runs $exec, not ${odd_execs[i]}"
done
# A prefix or a DESTDIR relative to the current directory, as `--prefix install` in a build: the
# files go below that directory, the folders made there are opened as any, and the entry names
# the window by its full path.
(cd "$work" && umask 077 && timeout 120 cmake --install "$build" --prefix relative/prefix &&
    DESTDIR=staged timeout 120 cmake --install "$build" --prefix /usr) >"$work/relative.log" 2>&1 ||
    { cat "$work/relative.log"; fail "cmake --install into a relative prefix and DESTDIR"; }
check_menu_entry "$work/relative/prefix"
exec=$(sed -n 's/^Exec=//p' "$work/staged/usr/share/applications/velmora-zelt-parser.desktop")
[[ $exec == "/usr/bin/velmora-zelt-parser %f" ]] || fail "the staged menu entry runs $exec"
closed=$(find "$work/relative" "$work/staged" -type d ! -perm 0755 -printf '%p %m\n')
[[ -z $closed ]] || fail "folders not 0755 after relative installs under umask 077: $closed"
appstreamcli validate --no-net "$share/metainfo/org.example.velmora_zelt_parser.metainfo.xml" \
    >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log"; fail "appstreamcli validate"; }
XDG_DATA_DIRS=$share update-mime-database "$share/mime" || fail "update-mime-database"
update-desktop-database "$share/applications" || fail "update-desktop-database"
# Only the scratch tree is searched; GIO (the GNOME way of xdg-mime) reads its MIME database.
desktop_env=(env XDG_DATA_DIRS="$share" XDG_DATA_HOME="$work/no-data" XDG_CONFIG_HOME="$work/no-config"
    XDG_CONFIG_DIRS="$work/no-config" XDG_CURRENT_DESKTOP=GNOME)
for name in x.ZELT x.zelt X.Zelt; do
    cp "$share/velmora-zelt-parser/sample.ZELT" "$work/$name"
    type=$("${desktop_env[@]}" xdg-mime query filetype "$work/$name")
    [[ $type == application/x-velmora-zelt ]] || fail "xdg-mime gives '$type' for $name"
done
handler=$("${desktop_env[@]}" xdg-mime query default application/x-velmora-zelt)
[[ $handler == velmora-zelt-parser.desktop ]] || fail "xdg-mime's default handler is '$handler'"

# Man pages: rendered without a single warning, as lintian's check renders them.
for page in velmora-zelt-parser zelt2txt zelt; do
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "man -l $page.1: $warnings"
done
# Not hyphenated: an option or path broken across lines at a hyphen the page lacks would be
# copied wrong. A word broken at a line's end must be in the page as it reads joined.
for page in velmora-zelt-parser zelt2txt zelt; do
    source_text=$(zcat "$share/man/man1/$page.1.gz" | sed 's/\\-/-/g')
    for width in 60 80 100; do
        LC_ALL=C.UTF-8 MANWIDTH=$width man -E UTF-8 -l "$share/man/man1/$page.1.gz" 2>/dev/null |
            awk '{ if (broken != "") print broken $1; broken = "" } /‐$/ { broken = $NF }' >"$work/broken"
        while read -r joined; do
            grep -qF -- "${joined//‐/-}" <<<"$source_text" ||
                fail "$page.1 at $width columns breaks '$joined' with a hyphen of its own"
        done <"$work/broken"
    done
done
# Every long option that a program's --help (and each zelt subcommand's) names, its page names.
zelt_subcommands=$("$prefix/bin/zelt" --help | awk '/^Subcommands:/ { on = 1; next } !NF { on = 0 } on { print $1 }')
for page in velmora-zelt-parser zelt2txt zelt; do
    helps=$("$prefix/bin/$page" --help
        if [[ $page == zelt ]]; then
            for subcommand in $zelt_subcommands; do "$prefix/bin/zelt" "$subcommand" --help; done
        fi)
    documented=$(zcat "$share/man/man1/$page.1.gz" | sed 's/\\-/-/g')
    while read -r option; do
        grep -qE -- "$option([^a-z-]|$)" <<<"$documented" || fail "$page.1 lacks $option"
    done < <(grep -oE -- '--[a-z][a-z-]*' <<<"$helps" | sort -u)
done

# Bash completion, as bash would call it for the line typed so far: one line per typed line,
# the line, "|" and the sorted completions.
mkdir -p "$work/tables/sub" && touch "$work/tables/"{a.ZELT,b.zelt,c.txt,d.po,e.csv}
complete_lines() {
    local program=$1
    shift
    (cd "$work/tables" && bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1"
        function=_$2
        shift 2
        for line; do
            COMP_LINE=$line COMP_POINT=${#line}
            read -r -a COMP_WORDS <<<"$line"
            [[ $line == *" " ]] && COMP_WORDS+=("")
            COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
            COMPREPLY=()
            "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" \
                "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
            printf "%s|" "$line"; printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "; echo
        done' completion "$share/bash-completion/completions/$program" "$program" "$@")
}
check_completions() {
    local program=$1 expected=$2 got
    shift 2
    got=$(complete_lines "$program" "$@")
    [[ $got == "$expected" ]] ||
        fail "bash completion of $program:"$'\n'"$(diff <(echo "$expected") <(echo "$got"))"
}
check_completions zelt2txt 'zelt2txt --r|--rows 
zelt2txt |a.ZELT b.zelt sub 
zelt2txt --output-dir |sub 
zelt2txt --labels |a.ZELT b.zelt c.txt d.po e.csv sub 
zelt2txt --hash | 
zelt2txt -- -| ' \
    "zelt2txt --r" "zelt2txt " "zelt2txt --output-dir " "zelt2txt --labels " "zelt2txt --hash " \
    "zelt2txt -- -"
check_completions zelt 'zelt |crack diff export grep hash help labels pack verify 
zelt p|pack 
zelt export --format |csv json po pot tsv txt 
zelt pack --format |csv json po pot 
zelt diff --format |json text 
zelt export --output-dir |sub 
zelt export --labels L |a.ZELT b.zelt sub 
zelt pack --template |a.ZELT b.zelt sub 
zelt pack --template a.ZELT -o n.ZELT |d.po e.csv sub 
zelt grep --lab|--label --labels= 
zelt grep -i | 
zelt grep -i key |a.ZELT b.zelt sub 
zelt hash | 
zelt help |crack diff export grep hash labels pack verify 
zelt crack --pattern | 
zelt verify -- -| 
zelt --v|--version ' \
    "zelt " "zelt p" "zelt export --format " "zelt pack --format " "zelt diff --format " \
    "zelt export --output-dir " "zelt export --labels L " "zelt pack --template " \
    "zelt pack --template a.ZELT -o n.ZELT " "zelt grep --lab" "zelt grep -i " \
    "zelt grep -i key " "zelt hash " "zelt help " "zelt crack --pattern " "zelt verify -- -" \
    "zelt --v"

# The installed programs, run from another directory by a user with a fresh HOME.
fresh=$work/home
mkdir -p "$fresh" "$work/elsewhere"
user_env=(env -u XDG_DATA_HOME -u DISPLAY -u WAYLAND_DISPLAY HOME="$fresh")
(cd "$work/elsewhere" && "${user_env[@]}" "$prefix/bin/zelt2txt" "$share/velmora-zelt-parser/sample.ZELT") ||
    fail "the installed zelt2txt failed on the installed sample"
tool=$fresh/.local/share/velmora-zelt-parser
cmp -s "$tool/Parsed/sample.ZELT.txt" "$expected_export" || fail "the export in $tool/Parsed differs"
cmp -s "$tool/Projects/LabelNames.list" "$share/velmora-zelt-parser/LabelNames.list" ||
    fail "the user's label list was not seeded from the installed one"
[[ -z $(ls -A "$work/elsewhere") ]] || fail "the current directory got files"
version=$(cd "$work/elsewhere" && "${user_env[@]}" "$prefix/bin/velmora-zelt-parser" --version) ||
    fail "the installed window's --version failed"
[[ $version == "velmora-zelt-parser $project_version" ]] ||
    fail "the installed window's --version printed '$version'"
# Without a display the window ends as one that cannot start, with exit status 1 and the
# toolkit's reason, not by the toolkit's abort.
message=$(cd "$work/elsewhere" && "${user_env[@]}" QT_QPA_PLATFORM=xcb \
    "$prefix/bin/velmora-zelt-parser" 2>&1 >/dev/null)
status=$?
[[ $status == 1 && $message == *"could not connect to display"* &&
    $message == *"velmora-zelt-parser: the window cannot start" ]] ||
    fail "without a display, the window gave $status: $message"
# A message pattern that leaves a message out leaves no line for it, as the toolkit's own
# writer does: here all but the fatal one.
message=$(cd "$work/elsewhere" && "${user_env[@]}" QT_QPA_PLATFORM=xcb \
    QT_MESSAGE_PATTERN='%{if-fatal}fatal%{endif}' "$prefix/bin/velmora-zelt-parser" 2>&1 >/dev/null)
[[ $message == $'fatal\nvelmora-zelt-parser: the window cannot start' ]] ||
    fail "without a display, a pattern for fatal messages alone gave: $message"
# Help and versions that cannot be written fail, and say so, as a script or a package's check
# relying on them would otherwise read nothing as success.
for program in velmora-zelt-parser zelt2txt zelt; do
    for option in --help --version; do
        message=$("${user_env[@]}" "$prefix/bin/$program" "$option" 2>&1 >/dev/full)
        status=$?
        [[ $status == 1 && $message == *"No space left on device"* ]] ||
            fail "$program $option into a full device gave $status: $message"
    done
done

# What needs no tool directory makes none.
quiet=$work/quiet-home
mkdir -p "$quiet"
for command in "zelt --version" "zelt hash menu.start" "zelt2txt --help" "zelt2txt --hash menu.start" \
    "zelt export --format txt --labels $share/velmora-zelt-parser/LabelNames.list -o - \
$share/velmora-zelt-parser/sample.ZELT"; do
    read -r -a words <<<"$command"
    (cd "$work/elsewhere" && env -u XDG_DATA_HOME HOME="$quiet" "$prefix/bin/${words[0]}" \
        "${words[@]:1}" >/dev/null) || fail "'$command' failed"
    [[ -z $(ls -A "$quiet") ]] && continue
    fail "'$command' made $(cd "$quiet" && find . -mindepth 1 | head -1) in its home"
    rm -rf "${quiet:?}"/* "$quiet"/.[!.]*
done

# With a list of its own, zelt2txt makes the tool directory for Parsed/ but copies no list.
own_list_home=$work/own-list-home
(cd "$work/elsewhere" && env -u XDG_DATA_HOME HOME="$own_list_home" "$prefix/bin/zelt2txt" \
    --labels "$share/velmora-zelt-parser/LabelNames.list" "$share/velmora-zelt-parser/sample.ZELT") ||
    fail "zelt2txt --labels with a fresh home failed"
own_list_tool=$own_list_home/.local/share/velmora-zelt-parser
cmp -s "$own_list_tool/Parsed/sample.ZELT.txt" "$expected_export" ||
    fail "zelt2txt --labels wrote no export in the tool directory"
[[ ! -e $own_list_tool/Projects ]] || fail "zelt2txt --labels copied a label list it does not use"

# A home where the tool directory cannot be made: the run that needs it says why.
touch "$work/a-file"
message=$(cd "$work/elsewhere" && env -u XDG_DATA_HOME HOME="$work/a-file/home" \
    "$prefix/bin/zelt" grep -c . "$share/velmora-zelt-parser/sample.ZELT" 2>&1 >/dev/null)
[[ $message == "zelt: $work/a-file/home: cannot make this folder of the tool directory: Not a directory" ]] ||
    fail "a home that cannot be made gave: $message"

# Installed into the user's own data directory, the installed folder is the tool directory:
# installing again keeps the user's list. Under umask 077 the user's base directories it makes
# stay closed, as the programs make them.
own="$work/own home"
(umask 077 && env -u XDG_DATA_HOME HOME="$own" cmake --install "$build" --prefix "$own/.local") \
    >"$work/own-install.log" 2>&1 || { cat "$work/own-install.log"; fail "cmake --install into ~/.local"; }
opened=$(find "$own" "$own/.local" "$own/.local/share" -maxdepth 0 ! -perm 0700 -printf '%p %m\n')
[[ -z $opened ]] || fail "the user's base directories were opened: $opened"
(cd "$work/elsewhere" && env -u XDG_DATA_HOME HOME="$own" "$own/.local/bin/zelt" grep -c . \
    "$own/.local/share/velmora-zelt-parser/sample.ZELT" >/dev/null) ||
    fail "zelt grep from the ~/.local install failed"
own_list=$own/.local/share/velmora-zelt-parser/Projects/LabelNames.list
echo "my.own.name" >>"$own_list"
cmake --install "$build" --prefix "$own/.local" >>"$work/own-install.log" 2>&1 ||
    fail "cmake --install into ~/.local again"
grep -qx "my.own.name" "$own_list" || fail "installing into ~/.local again replaced the user's list"
check_menu_entry "$own/.local"
# The same with the home or the data directory spelled with a slash at the end, a doubled one
# or a '.', as a login or a profile may set them: each names the same directories.
home_spellings=(/ // /. '')
data_spellings=('' '' '' //.local/share)
for i in "${!home_spellings[@]}"; do
    home="$work/spelled home $i"
    spelled="HOME=$home${home_spellings[i]}${data_spellings[i]:+ XDG_DATA_HOME=$home${data_spellings[i]}}"
    data=(-u XDG_DATA_HOME)
    [[ -n ${data_spellings[i]} ]] && data=(XDG_DATA_HOME="$home${data_spellings[i]}")
    (umask 077 && env "${data[@]}" HOME="$home${home_spellings[i]}" \
        cmake --install "$build" --prefix "$home/.local") >>"$work/own-install.log" 2>&1 ||
        fail "cmake --install into ~/.local with $spelled"
    opened=$(find "$home" "$home/.local" "$home/.local/share" -maxdepth 0 ! -perm 0700 -printf '%p %m\n')
    [[ -z $opened ]] || fail "with $spelled, the user's base directories were opened: $opened"
done

# Without a home to hold the tool directory, only what needs it fails, and says why.
no_home=(env -u XDG_DATA_HOME HOME=relative)
for command in "zelt --version" "zelt hash menu.start" "zelt2txt --help" "zelt2txt --hash menu.start" \
    "zelt export --format txt --labels $share/velmora-zelt-parser/LabelNames.list -o - \
$share/velmora-zelt-parser/sample.ZELT"; do
    read -r -a words <<<"$command"
    (cd "$work/elsewhere" && "${no_home[@]}" "$prefix/bin/${words[0]}" "${words[@]:1}" >/dev/null) ||
        fail "without a home, '$command' failed"
done
for program in zelt2txt "zelt export --format txt -o -"; do
    read -r -a words <<<"$program"
    message=$(cd "$work/elsewhere" && "${no_home[@]}" "$prefix/bin/${words[0]}" "${words[@]:1}" \
        "$share/velmora-zelt-parser/sample.ZELT" 2>&1 >/dev/null)
    status=$?
    [[ $status == 1 && $message == *"Cannot find a home directory"* ]] ||
        fail "without a home, $program gave $status: $message"
done

# Uninstalled from ~/.local after the README's steps and a run: every installed file goes, the
# user's list and exports stay, and the MIME and desktop caches no longer name the type.
gone="$work/uninstall home"
gone_env=(env -u XDG_DATA_HOME HOME="$gone")
{ "${gone_env[@]}" cmake --install "$build" --prefix "$gone/.local" &&
    update-mime-database "$gone/.local/share/mime" &&
    update-desktop-database "$gone/.local/share/applications" &&
    "${gone_env[@]}" "$gone/.local/bin/zelt2txt" "$gone/.local/share/velmora-zelt-parser/sample.ZELT" &&
    "${gone_env[@]}" cmake -DCMAKE_INSTALL_PREFIX="$gone/.local" -P "$build/uninstall.cmake"; } \
    >"$work/uninstall.log" 2>&1 || { cat "$work/uninstall.log"; fail "install, run and uninstall in ~/.local"; }
left=$(cd "$gone" && find . -type f ! -path './.local/share/mime/*' -printf '%P\n' | sort)
[[ $left == '.local/share/applications/mimeinfo.cache
.local/share/velmora-zelt-parser/Parsed/sample.ZELT.txt
.local/share/velmora-zelt-parser/Projects/LabelNames.list' && -z $(ls -A "$gone/.local/share/mime/packages") ]] ||
    fail "uninstalling from ~/.local left:"$'\n'"$left"$'\n'"$(ls -A "$gone/.local/share/mime/packages")"
type=$(env XDG_DATA_DIRS="$work/no-data" XDG_DATA_HOME="$gone/.local/share" \
    XDG_CONFIG_HOME="$work/no-config" XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$work/x.ZELT")
[[ $type != application/x-velmora-zelt ]] || fail "the MIME cache still knows the type after uninstalling"
! grep -q velmora "$gone/.local/share/applications/mimeinfo.cache" ||
    fail "the desktop cache still names the entry after uninstalling"
# The uninstall target removes from the configured prefix, below DESTDIR as the install put it.
{ DESTDIR="$work/staged-uninstall" cmake --install "$build" &&
    DESTDIR="$work/staged-uninstall" cmake --build "$build" --target uninstall; } \
    >"$work/uninstall-target.log" 2>&1 || { cat "$work/uninstall-target.log"; fail "the uninstall target"; }
left=$(find "$work/staged-uninstall" -type f)
[[ -z $left ]] || fail "the uninstall target left:"$'\n'"$left"

((failures == 0)) || exit 1
echo "PASS: installed into $prefix and checked"
