#!/usr/bin/env bash
# Runs a fuzz target with a TMPDIR of its own and fails when the run leaves
# anything in it: the targets' scratch files must go with the run.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-tmpdir.XXXXXX") || exit 1
TMPDIR=$dir "$@"
rc=$?
left=$(ls -A "$dir")
rm -rf "$dir"
if [ -n "$left" ]; then
  echo "own-tmpdir: the run left in TMPDIR: $left" >&2
  [ "$rc" -eq 0 ] && rc=1
fi
exit "$rc"
