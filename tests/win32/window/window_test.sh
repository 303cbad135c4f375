#!/bin/bash
# The main window's test under wine, in a fresh prefix and a fresh folder.
#
#   window_test.sh TEST_EXE AVISTREL_EXE WORK
set -u
test_exe=$(realpath "$1")
program=$(realpath "$2")
work=$(realpath -m "$3")
here=$(dirname "$(realpath "$0")")
# shellcheck source=../wine_env.sh
source "$here/../wine_env.sh"

rm -rf "$work"
mkdir -p "$work/run"
trap wine_end EXIT
wine_prefix_init "$work/prefix" || exit 1
cd "$work/run" || exit 1
# Wine sees the build tree on drive Z:.
wine_run 120 "$test_exe" "Z:${program//\//\\}"
