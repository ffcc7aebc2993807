#!/bin/sh
# Runs one writing command onto a small tmpfs that fills while it writes, in
# a private mount namespace (run it through `unshare -m`).
#
# usage: fill_disk_scan.sh TOOL CHECK MODE FORMAT DISK LOG INPUT...
#   MODE convert (one INPUT) or meshdiff (reference and test); FORMAT the
#   --formatArgs text. Into o.vrt on DISK goes first an earlier output (of the
#   inputs in reverse order, or of the test input), then, for each room left
#   on the disk from the new set's size plus 64 KiB down in steps of 16 KiB
#   until three runs failed, and on from there to nothing in 16 steps, the
#   output of the inputs over a copy of that earlier output. LOG receives per room R: status_R, out_R, err_R,
#   sums_R (the output folder's files and their sums), temps_R (temporaries
#   left) and, for runs that end with 0, check_R (the read-back); rooms lists
#   the rooms in order, sums_earlier the earlier output.
set -u
tool=$1; check=$2; mode=$3; format=$4; disk=$5; log=$6; shift 6

mount -t tmpfs -o size=256m tmpfs "$disk" || exit 99
cd "$disk" || exit 99

write() {
  "$tool" -m "$mode" "$@" o.vrt --formatArgs "$format"
}

sums() {
  (cd results_hdf5 && md5sum $(ls -A | sort))
}

if [ "$mode" = convert ]; then
  earlier_inputs="$1"; new_inputs="$1"
  [ $# -gt 1 ] && earlier_inputs="$2"
else
  earlier_inputs="$2 $1"; new_inputs="$1 $2"
fi
# shellcheck disable=SC2086
write $earlier_inputs >/dev/null 2>&1 || exit 98
cp -r results_hdf5 "$log/earlier"
sums >"$log/sums_earlier"

# The new set's size, written once where there is room.
mkdir scratch && cd scratch || exit 97
# shellcheck disable=SC2086
write $new_inputs >/dev/null 2>&1 || exit 96
need=$(du -sk . | cut -f1)
cd .. && rm -rf scratch

export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
failures=0
step=16
room=$((need + 64))
: >"$log/rooms"
while [ "$room" -gt 0 ]; do
  rm -rf results_hdf5 ./*.info.xml && cp -r "$log/earlier" results_hdf5
  used=$(df -k --output=used . | tail -n 1)
  mount -o remount,size=$((used + room))k "$disk" || exit 95
  # shellcheck disable=SC2086
  write $new_inputs >"$log/out_$room" 2>"$log/err_$room"
  status=$?
  mount -o remount,size=256m "$disk" || exit 95
  echo "$status" >"$log/status_$room"
  sums >"$log/sums_$room"
  find . -name '*.tmp-*' >"$log/temps_$room"
  if [ "$status" -eq 0 ]; then
    # shellcheck disable=SC2086
    /usr/bin/python3 "$check" "$mode" $new_inputs results_hdf5/o.vrt >"$log/check_$room" 2>&1
    echo "exit $?" >>"$log/check_$room"
    if [ "$mode" = convert ]; then
      "$tool" -m scalardiff "$1" results_hdf5/o.vrt --eps 0 >/dev/null 2>&1
      echo "scalardiff exit $?" >>"$log/check_$room"
    fi
  else
    failures=$((failures + 1))
  fi
  echo "$room" >>"$log/rooms"
  # Past the first three failures, the rest of the range in 16 steps.
  [ "$failures" -ge 3 ] && step=$(((need + 15) / 16))
  room=$((room - step))
done
