# Shared by scripts/test and scripts/run: where things are and how to build them.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VORDA_BUILD_DIR:-$root/build}"
# The Debug build with AddressSanitizer and UBSan that scripts/test runs the suite in too.
sanitize_build_dir="${VORDA_SANITIZE_BUILD_DIR:-$root/build-asan}"
# VORDA_JOBS caps parallel compiles (several builds sharing one machine).
jobs="${VORDA_JOBS:-$(nproc 2>/dev/null || echo 4)}"

export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/vorda-xdg-$(id -u)}"
mkdir -p -m700 "$XDG_RUNTIME_DIR"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="$root"

# vorda_build_in DIR [configure options...]: configures DIR once, then builds it.
vorda_build_in() {
  local dir="$1"
  shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$root" -B "$dir" -G Ninja "$@"
  fi
  cmake --build "$dir" -j "$jobs"
}

vorda_build() {
  "$root/scripts/install-deps"
  vorda_build_in "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
}

# PIDs of the services this script started; only these are stopped on exit, after the
# undo steps (commands that remove what the script added to them), newest first.
started_pids=()
undo_steps=()
stop_started() {
  local i
  for ((i = ${#undo_steps[@]} - 1; i >= 0; i--)); do
    ${undo_steps[i]} 2>/dev/null || true
  done
  for pid in "${started_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
}
trap stop_started EXIT
