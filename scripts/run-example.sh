#!/usr/bin/env bash
# Builds the release tool and runs the example commands of README.md on the
# files in examples/, checking the exit code of each. The outputs and one log
# per command are left in build/example/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-release.sh
bash scripts/run-readme-commands.sh build/release/bin/vrttool build/example
