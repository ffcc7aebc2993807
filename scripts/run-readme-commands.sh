#!/usr/bin/env bash
# Runs the example commands of README.md, the lines of its block between
# "<!-- example commands: begin -->" and "<!-- example commands: end -->",
# and checks the exit code of each: a line ending in "# exit N" must end
# with N, every other line with 0.
#
# usage: run-readme-commands.sh VRTTOOL [WORKDIR]
#
# The commands run one by one in WORKDIR (emptied first; without one, a new
# temporary folder that is removed afterwards), which holds a link
# "examples" to the checkout's examples/ folder, and see "vrttool" (the given
# executable) and "python3" (Debian's interpreter) first on PATH. HOME and the
# XDG data and configuration folders point into WORKDIR, so no configuration
# file of the user is read or written. Each command's output goes to
# WORKDIR/logs/NN.log.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tool="$(realpath "${1:?usage: run-readme-commands.sh VRTTOOL [WORKDIR]}")"

if [ -n "${2:-}" ]; then
  work="$2"
  rm -rf "$work"
  mkdir -p "$work"
else
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
work="$(realpath "$work")"

commands=()
while IFS= read -r line; do
  commands+=("$line")
done < <(sed -n '/^<!-- example commands: begin -->$/,/^<!-- example commands: end -->$/p' \
           "$root/README.md" | grep -v -e '^<!--' -e '^```' -e '^#' -e '^[[:space:]]*$')
if [ ${#commands[@]} -eq 0 ]; then
  echo "run-readme-commands: no example commands found in README.md" >&2
  exit 1
fi

# A file the README shows after a line "<!-- file: PATH -->" must be shown
# exactly as it is shipped.
stale=0
while IFS= read -r shown; do
  if ! diff -q "$root/$shown" <(awk -v marker="<!-- file: $shown -->" '
      $0 == marker { found = 1; next }
      found && /^```/ { if (inside) exit; inside = 1; next }
      inside { print }' "$root/README.md") >/dev/null; then
    echo "run-readme-commands: README.md shows $shown other than the shipped file" >&2
    stale=1
  fi
done < <(sed -n 's/^<!-- file: \(.*\) -->$/\1/p' "$root/README.md")
[ "$stale" -eq 0 ]

mkdir -p "$work/bin" "$work/home" "$work/logs"
ln -s "$tool" "$work/bin/vrttool"
ln -s /usr/bin/python3 "$work/bin/python3"
ln -s "$root/examples" "$work/examples"
export PATH="$work/bin:$PATH"
export HOME="$work/home"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config"
cd "$work"

failed=0
n=0
for cmd in "${commands[@]}"; do
  n=$((n + 1))
  expected=0
  if [[ "$cmd" =~ \#[[:space:]]*exit[[:space:]]+([0-9]+)[[:space:]]*$ ]]; then
    expected="${BASH_REMATCH[1]}"
  fi
  log="$(printf 'logs/%02d.log' "$n")"
  status=0
  (eval "$cmd") >"$log" 2>&1 </dev/null || status=$?
  if [ "$status" -eq "$expected" ]; then
    echo "ok    (exit $status) $cmd"
  else
    echo "FAIL  (exit $status, expected $expected; output in $log) $cmd"
    tail -n 20 "$log" | sed 's/^/      /'
    failed=$((failed + 1))
  fi
done
echo "$n commands, $failed failed"
[ "$failed" -eq 0 ]
