#!/usr/bin/env bash
# Smoke test of the real program on an X display: it is run inside xvfb-run.
# First the window is closed at once; then a path is typed into the field,
# Split is clicked, the sample folder is awaited and checked, a screenshot of
# the window is saved, and the window is closed as a window manager would
# close it; then a run that waits for a pipe is pictured and the window closed
# during it; last, the program is opened with a file, as "Open With" does,
# and only Split is clicked. The program must exit with status 0 every time.
#
# smoke.sh OSTREL FORMPOINTS XCLOSE GRABWINDOW INPUT.vcf OUTPUT-FOLDER
set -euo pipefail
ostrel=$1 formpoints=$2 xclose=$3 grabwindow=$4 input=$5 out=$6

work=$out/smoke-run
rm -rf "$work"
mkdir -p "$work/expected"

fail() {
    echo "smoke: $*" >&2
    exit 1
}

start_program() {
    "$ostrel" "$@" &
    pid=$!
    window=$(xdotool search --sync --onlyvisible --name '^Tolvane Ostrel$' | head -n 1)
}

close_program() {
    "$xclose" "$window"
    local status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "ostrel exited with status $status"
}

# What the split writes for each sample of the input.
write_expected() {
    awk -F'\t' -v dir="$work/expected" '
        !columns && /^#C/ {
            columns = NF
            for (i = 10; i <= NF; i++) {
                file[i] = dir "/" $i ".vcf"
                printf "%s", header > file[i]
                print "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\t" $i > file[i]
            }
            next
        }
        !columns { header = header $0 "\n"; next }
        {
            fixed = $1
            for (j = 2; j <= 9; j++) fixed = fixed "\t" $j
            for (i = 10; i <= NF && i <= columns; i++) print fixed "\t" $i > file[i]
        }' "$1"
}

# The window's own layout on this display tells where to click.
read -r _ field_x field_y < <("$formpoints" | grep '^vcfFileLoc ')
read -r _ split_x split_y < <("$formpoints" | grep '^splitButton ')

start_program
close_program

cp "$input" "$work/cohort.vcf"
write_expected "$work/cohort.vcf"
start_program
xdotool mousemove --window "$window" "$field_x" "$field_y" click 1
xdotool type --delay 5 "$work/cohort.vcf"
xdotool mousemove --window "$window" "$split_x" "$split_y" click 1

# The files are complete only when the run has closed them.
await_sample_folder() {
    for _ in $(seq 600); do
        diff -r -q "$work/expected" "$1" >/dev/null 2>&1 && break
        sleep 0.1
    done
    diff -r "$work/expected" "$1" || fail "the sample folder $1 is not as expected"
}

await_sample_folder "$work/cohort.vcf_samples"
# Let the last message be painted before the picture is taken.
sleep 1
"$grabwindow" "$window" "$out/smoke-window.png" || fail "no screenshot"
close_program

# Mid-run: the input is a pipe that keeps the run waiting, so the status bar
# shows its (busy) progress bar when the picture is taken.
mkfifo "$work/waiting.vcf"
start_program "$work/waiting.vcf"
xdotool mousemove --window "$window" "$split_x" "$split_y" click 1
exec 3>"$work/waiting.vcf"
cat "$input" >&3
sleep 1
"$grabwindow" "$window" "$out/smoke-window-running.png" || fail "no screenshot mid-run"
close_program
exec 3>&-

cp "$input" "$work/opened.vcf"
start_program "$work/opened.vcf"
xdotool mousemove --window "$window" "$split_x" "$split_y" click 1
await_sample_folder "$work/opened.vcf_samples"
close_program
echo "smoke: sample folders complete, screenshots in $out/smoke-window.png and smoke-window-running.png"
