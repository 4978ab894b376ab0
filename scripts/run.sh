#!/usr/bin/env bash
# Installs what is missing, builds, and starts the administration program.
# With no database configured, the first run creates one from the blank template.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
# All four programs, so that the exporters and the updater are there too.
"$root/scripts/build.sh" pennantIB Renewly courtdump courthist
build="${PENNANT_BUILD_DIR:-$root/build}"
exec "$build/bin/pennantIB" "$@"
