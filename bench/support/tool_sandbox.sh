# Sourced by the benchmark scripts that run the built tool: sets VRTTOOL to
# an absolute path (unset: the release tree is built first), makes WORKDIR
# (unset: a new temporary folder, removed at exit), enters it with its own
# user folders (a user's configuration file must not change the tool's
# settings) and prints the machine and date lines. Needs $repo and fail().

if [[ -z "${VRTTOOL:-}" ]]; then
  bash "$repo/scripts/build-release.sh"
  VRTTOOL="$repo/build/release/bin/vrttool"
fi
[[ -x "$VRTTOOL" ]] || fail "no executable tool at $VRTTOOL"
VRTTOOL="$(cd "$(dirname "$VRTTOOL")" && pwd)/$(basename "$VRTTOOL")"

if [[ -z "${WORKDIR:-}" ]]; then
  WORKDIR="$(mktemp -d)"
  trap 'rm -rf "$WORKDIR"' EXIT
fi
mkdir -p "$WORKDIR"/home "$WORKDIR"/data "$WORKDIR"/config
cd "$WORKDIR"
export HOME="$WORKDIR/home" XDG_DATA_HOME="$WORKDIR/data" XDG_CONFIG_HOME="$WORKDIR/config"

echo "machine: $(nproc) CPUs, $(lscpu | sed -n 's/^Model name: *//p' | head -1)"
echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
