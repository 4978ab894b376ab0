#!/usr/bin/env bash
# Builds test programs with AddressSanitizer and UndefinedBehaviorSanitizer in
# a build folder of their own and runs them; any report fails the run.
#
#   scripts/sanitize.sh                    every test program
#   scripts/sanitize.sh --ci               the programs CI runs (CI_PROGRAMS below)
#   scripts/sanitize.sh test_platform_db   the programs named
#
# Folder: build-sanitize/ (or $PENNANT_SANITIZE_DIR). Parallel jobs: nproc (or
# $PENNANT_SANITIZE_JOBS). Reports from inside the database engine's own
# libraries are suppressed (scripts/sanitize/*.supp); nothing else is.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PENNANT_SANITIZE_DIR:-$root/build-sanitize}"
jobs="${PENNANT_SANITIZE_JOBS:-$(nproc)}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# The cache's keys hold paths relative to the repository root, and the working
# folder is not hashed into them, so a clone in another folder (CI's) finds
# what this one's builds left. The size fits the normal and sanitizer builds.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-25G}"

# What CI runs under the sanitizers: the platform layer (settings files, the
# database layer, network, archives, processes, the form foundation). They
# build from the platform libraries alone; the whole set takes too long for
# CI's time limit on top of the normal run (see README).
CI_PROGRAMS=(test_platform_settings test_platform_db test_platform_net test_platform_archive test_platform_sys
             test_platform_ui)

programs=()
if [ "${1:-}" = "--ci" ]; then
  programs=("${CI_PROGRAMS[@]}")
  shift
fi
programs+=("$@")

# The build runs programs too (the template database's maker): the same options.
supp="$root/scripts/sanitize"
# The programs' own handlers of fatal signals stay theirs (the crash report is tested):
# a crash still fails its test.
# The runtime's record of dynamic thread-local blocks (__tls_get_addr) picks up a
# bogus block with this compiler's runtime and C library once the engine's plugins
# have been loaded, and the leak check then crashes reading it ("Tracer caught
# signal 11"). Threads' stacks and static thread-local storage are still scanned.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0:intercept_tls_get_addr=0:suppressions=$supp/asan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
export QT_QPA_PLATFORM=offscreen

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPENNANT_SANITIZE=ON \
    -DPENNANT_BENCH=OFF -DPENNANT_FUZZ=OFF
fi
if [ ${#programs[@]} -eq 0 ]; then
  cmake --build "$build" --parallel "$jobs"
  mapfile -t programs < <(cd "$build/bin" && ls test_* | sort)
else
  # The programs, and the helpers and template database they start or copy.
  cmake --build "$build" --parallel "$jobs" --target "${programs[@]}"
fi

logs="$build/sanitize-logs"
rm -rf "$logs"
mkdir -p "$logs"
run_one() {
  local program="$1" build="$2" logs="$3"
  if "$build/bin/$program" --gtest_brief=1 >"$logs/$program.log" 2>&1; then
    echo "passed  $program"
  else
    echo "FAILED  $program (log: $logs/$program.log)"
    return 1
  fi
}
export -f run_one
status=0
printf '%s\n' "${programs[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$build" "$logs" || status=1
if [ "$status" -ne 0 ]; then
  for f in "$logs"/*.log; do
    if grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:|FAILED" "$f"; then
      echo "---- $(basename "$f")"
      grep -nE -A30 "ERROR: (Address|Leak)Sanitizer|runtime error:" "$f" | head -80 || true
      grep -E "^\[  FAILED  \]" "$f" | head -20 || true
    fi
  done
  echo "The sanitizer run found problems." >&2
fi
exit "$status"
