# Sourced by the build scripts: compiler cache settings shared by every checkout.
# CCACHE_BASEDIR makes paths relative to the checkout, so a fresh clone in
# another folder (as CI makes) still hits the cache.
KORR_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export KORR_ROOT
export CCACHE_BASEDIR="$KORR_ROOT"
export CCACHE_DEPEND=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
export CCACHE_NOHASHDIR=1
# A compiled header is hashed by the sum scripts/pch-sum writes beside it (the
# same in every clone), not by its bytes (which hold the clone's folder).
export CCACHE_PCH_EXTSUM=1
KORR_JOBS="${KORR_JOBS:-$(nproc)}"
export KORR_JOBS

# Build folders lie inside the checkout (build/<preset>): the compiler cache
# rewrites paths relative to the build folder, so a fresh clone elsewhere gets
# the same relative paths and reuses the cache.
KORR_BUILD_ROOT="${KORR_BUILD_ROOT:-$KORR_ROOT/build}"
export KORR_BUILD_ROOT

korr_build_dir() {
    local dir="$KORR_BUILD_ROOT/$1"
    if [ -f "$dir/CMakeCache.txt" ] &&
        ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$KORR_ROOT" "$dir/CMakeCache.txt"; then
        rm -rf "$dir"
    fi
    echo "$dir"
}

# Starts a virtual X server when there is no display; the GUI tests need one.
korr_ensure_display() {
    if [ -n "${DISPLAY:-}" ]; then
        return 0
    fi
    local n
    for n in $(seq 90 120); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
            KORR_XVFB_PID=$!
            export DISPLAY=":$n"
            trap 'kill "$KORR_XVFB_PID" 2>/dev/null || true' EXIT
            for _ in $(seq 1 300); do
                [ -e "/tmp/.X11-unix/X$n" ] && return 0
                sleep 0.1
            done
            return 0
        fi
    done
}

# Starts N more virtual X servers for the GUI test programs (one program per
# display at a time) and writes CTest's resource file naming them ("x<number>"
# of resource "displays") and PROCESSORS slots of resource "processors" (N
# without it) to FILE; `ctest --resource-spec-file FILE` hands them out. The
# servers end with the shell.
korr_start_test_displays() {
    local want="$1" file="$2" processors="${3:-$1}" n started=0 ids=() pids=()
    for n in $(seq 121 199); do
        [ "$started" -ge "$want" ] && break
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
            pids+=($!)
            ids+=("$n")
            started=$((started + 1))
        fi
    done
    KORR_TEST_DISPLAY_PIDS="${pids[*]}"
    trap 'kill ${KORR_XVFB_PID:-} $KORR_TEST_DISPLAY_PIDS 2>/dev/null || true' EXIT
    [ "$started" -gt 0 ] || return 1
    local entries=""
    for n in "${ids[@]}"; do
        for _ in $(seq 1 300); do
            [ -e "/tmp/.X11-unix/X$n" ] && break
            sleep 0.1
        done
        [ -n "$entries" ] && entries+=","
        entries+="{\"id\":\"x$n\",\"slots\":1}"
    done
    printf '{"version":{"major":1,"minor":0},"local":[{"displays":[%s],"processors":[{"id":"p","slots":%d}]}]}\n' \
        "$entries" "$processors" >"$file"
}

# Stage timing for scripts/test: korr_stage_begin NAME ... korr_stage_end prints
# the wall time and the CPU time (user plus system of every program the stage
# ran and waited for) and appends "NAME WALL CPU" to $KORR_STAGE_LOG when set.
korr_cpu_seconds() {
    # Fields 14-17 of /proc/<pid>/stat: the shell's own and its waited-for
    # children's user and system time, in clock ticks. The pid is the
    # caller's BASHPID (the shell or subshell that runs the stage).
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15 + $16 + $17) / hz }' \
        "/proc/$1/stat"
}
korr_stage_begin() {
    local shell=$BASHPID
    KORR_STAGE_NAME="$1"
    KORR_STAGE_WALL=$(date +%s.%N)
    KORR_STAGE_CPU=$(korr_cpu_seconds "$shell")
    echo "== $KORR_STAGE_NAME"
}
korr_stage_end() {
    local wall cpu shell=$BASHPID
    wall=$(awk -v a="$KORR_STAGE_WALL" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f", b - a }')
    cpu=$(awk -v a="$KORR_STAGE_CPU" -v b="$(korr_cpu_seconds "$shell")" \
        'BEGIN { printf "%.0f", b - a }')
    echo "== $KORR_STAGE_NAME: wall $wall s, CPU $cpu s"
    if [ -n "${KORR_STAGE_LOG:-}" ]; then
        echo "${KORR_STAGE_NAME// /_} $wall $cpu" >>"$KORR_STAGE_LOG"
    fi
}
