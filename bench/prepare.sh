# Sourced by bench/run and bench/scale, from the project's root: stops when a
# tool they measure with is missing, naming its Debian package, and builds
# the release program with the benchmark's own tools beside it in a folder of
# its own, build/bench-release, so that the user's build/release is left as
# it was.

missing=
command -v valgrind >/dev/null || missing="$missing valgrind"
[ -x /usr/bin/time ] || missing="$missing time"
if [ -n "$missing" ]; then
    echo "$0: needs the Debian packages$missing (apt-get install$missing)" >&2
    exit 1
fi

bin=build/bench-release
cmake --preset release -B "$bin" -DCFGSHOW_BUILD_TOOLS=ON >/dev/null
cmake --build "$bin" -j 8 --target cfgshow make_bench_files time_pipe io_floor >/dev/null
