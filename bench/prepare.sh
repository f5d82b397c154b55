# Sourced by bench/run and bench/scale, from the project's root: installs the
# tools they measure with when missing, and builds the release program with
# the benchmark's own tools beside it, in build/release.

missing=
command -v valgrind >/dev/null || missing="$missing valgrind"
[ -x /usr/bin/time ] || missing="$missing time"
if [ -n "$missing" ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends $missing
fi

cmake --preset release -DCFGSHOW_BUILD_TOOLS=ON >/dev/null
cmake --build --preset release --target cfgshow make_bench_files time_pipe io_floor >/dev/null

bin=build/release
