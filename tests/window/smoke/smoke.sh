#!/usr/bin/env bash
# Smoke test of the real program on an X display: it is run inside xvfb-run.
# First the window is closed at once; then a path is typed into the field,
# Split is clicked, the sample folder is awaited and checked, a screenshot of
# the window is saved, and the window is closed as a window manager would
# close it; then a run that waits for a pipe is pictured and the window closed
# during it (its folder then tells the stop in STOPPED.txt); last, the
# program is opened with a file, as "Open With" does,
# and only Split is clicked. Then, on a generated cohort, three samples are
# chosen in the choices dialog (filter, None, All) and the run writes just
# their files; last, a run of those choices on a pipe is stopped with Esc
# midway, its files hold the same first lines and its STOPPED.txt tells
# them. The program must exit
# with status 0 every time.
#
# smoke.sh OSTREL FORMPOINTS XCLOSE GRABWINDOW INPUT.vcf OUTPUT-FOLDER VCFGEN
set -euo pipefail
ostrel=$1 formpoints=$2 xclose=$3 grabwindow=$4 input=$5 out=$6 vcfgen=$7

work=$out/smoke-run
rm -rf "$work"
mkdir -p "$work/expected"
# No choices remembered from an earlier smoke run: the first runs use the defaults.
rm -rf "${XDG_CONFIG_HOME:?}/Tolvane"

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

# What the split writes for each sample of the input: write_expected INPUT [FOLDER].
write_expected() {
    awk -F'\t' -v dir="${2:-$work/expected}" '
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
read -r _ choices_x choices_y < <("$formpoints" | grep '^choicesButton ')
read -r _ filter_x filter_y < <("$formpoints" | grep '^filterEdit ')
read -r _ none_x none_y < <("$formpoints" | grep '^selectNoneButton ')
read -r _ all_x all_y < <("$formpoints" | grep '^selectAllButton ')

start_program
close_program

cp "$input" "$work/cohort.vcf"
write_expected "$work/cohort.vcf"
start_program
xdotool mousemove --window "$window" "$field_x" "$field_y" click 1
xdotool type --delay 5 "$work/cohort.vcf"
xdotool mousemove --window "$window" "$split_x" "$split_y" click 1

# The files are complete only when the run has closed them:
# await_sample_folder FOLDER [EXPECTED-FOLDER].
await_sample_folder() {
    local expected=${2:-$work/expected}
    for _ in $(seq 600); do
        diff -r -q "$expected" "$1" >/dev/null 2>&1 && break
        sleep 0.1
    done
    diff -r "$expected" "$1" || fail "the sample folder $1 is not as expected"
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
# The window closed mid-run told no one of the stop: its folder does.
sed -n 2p "$work/waiting.vcf_samples/STOPPED.txt" | grep -q '^Stopped: the files hold the first [0-9]* data lines$' \
    || fail "closing the window mid-run left no STOPPED.txt telling the stop"

cp "$input" "$work/opened.vcf"
start_program "$work/opened.vcf"
xdotool mousemove --window "$window" "$split_x" "$split_y" click 1
await_sample_folder "$work/opened.vcf_samples"
close_program

# Three samples of a generated cohort, each found by the filter and added
# with All after None has left every sample out.
"$vcfgen" --samples 200 --lines 3000 --format gt -o "$work/cohort3.vcf"
mkdir -p "$work/all" "$work/expected3"
write_expected "$work/cohort3.vcf" "$work/all"
mapfile -t chosen < <(grep -m 1 '^#C' "$work/cohort3.vcf" | cut -f 10- | tr '\t' '\n' | sed -n '7p;50p;199p')
for sample in "${chosen[@]}"; do cp "$work/all/$sample.vcf" "$work/expected3/"; done
start_program "$work/cohort3.vcf"
xdotool mousemove --window "$window" "$choices_x" "$choices_y" click 1
dialog=$(xdotool search --sync --onlyvisible --name '^Choices for the next run$' | head -n 1)
# The names come from the header on a thread of their own; None waits for them.
sleep 1
xdotool mousemove --window "$dialog" "$none_x" "$none_y" click 1
for sample in "${chosen[@]}"; do
    xdotool mousemove --window "$dialog" "$filter_x" "$filter_y" click 1 key ctrl+a
    xdotool type --delay 5 "$sample"
    xdotool mousemove --window "$dialog" "$all_x" "$all_y" click 1
done
"$grabwindow" "$dialog" "$out/smoke-choices.png" || fail "no screenshot of the choices"
# The filter field has the focus; Return takes the choices (OK) and the dialog goes.
xdotool key Return
sleep 0.5
xdotool mousemove --window "$window" "$split_x" "$split_y" click 1
await_sample_folder "$work/cohort3.vcf_samples" "$work/expected3"
sleep 1
"$grabwindow" "$window" "$out/smoke-window-chosen.png" || fail "no screenshot after the chosen samples"
close_program

# The same (remembered) choices on a pipe that stalls after a part of the
# cohort: Esc stops the run, which leaves each chosen file with the same
# first data lines.
mkfifo "$work/stalled.vcf"
start_program "$work/stalled.vcf"
xdotool mousemove --window "$window" "$split_x" "$split_y" click 1
exec 3>"$work/stalled.vcf"
head -n 1500 "$work/cohort3.vcf" >&3
sleep 1
"$grabwindow" "$window" "$out/smoke-window-stalled.png" || fail "no screenshot of the stalled run"
xdotool key --window "$window" Escape
stopped=$work/stalled.vcf_samples
for _ in $(seq 100); do
    [ -f "$stopped/STOPPED.txt" ] && break
    sleep 0.1
done
sleep 1
"$grabwindow" "$window" "$out/smoke-window-stopped.png" || fail "no screenshot of the stopped run"
cmp -s "$out/smoke-window-stalled.png" "$out/smoke-window-stopped.png" && fail "the stop changed nothing in the window"
lines=
for sample in "${chosen[@]}"; do
    file=$stopped/$sample.vcf
    [ -f "$file" ] || fail "no file for $sample after the stop"
    held=$(grep -vc '^#' "$file" || true)
    [ -z "$lines" ] || [ "$held" -eq "$lines" ] || fail "$file holds $held data lines, another $lines"
    lines=$held
    head -n "$(wc -l <"$file")" "$work/expected3/$sample.vcf" | cmp -s - "$file" \
        || fail "$file is not the first $held data lines of $sample"
done
[ "$(ls "$stopped" | wc -l)" -eq 4 ] || fail "the stopped run wrote other files than the chosen ones and its note"
[ "$(sed -n 2p "$stopped/STOPPED.txt")" = "Stopped: the files hold the first $lines data lines" ] \
    || fail "the stop note does not tell what the files hold"
[ "$lines" -gt 0 ] && [ "$lines" -lt 3000 ] || fail "the stopped run holds $lines data lines, not part of them"
close_program
exec 3>&-
echo "smoke: sample folders complete, screenshots in $out/smoke-*.png"
