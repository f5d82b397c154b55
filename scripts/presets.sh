# Sourced by .ci/run and the scripts beside this file, which take the ports
# from the presets: the names of the presets of one kind (configure, build,
# test, package or workflow) of the tree in the current folder, one a line.
presets_of() {
    if [ "$1" = workflow ]; then
        cmake --workflow --list-presets
    else
        cmake --list-presets="$1"
    fi | sed -n 's/^  "\([^"]*\)".*/\1/p'
}
