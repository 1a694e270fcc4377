#!/usr/bin/env bash
# A document repaired in place and a row edited, each on the file itself,
# looked at from outside: owner, group, mode and an extended attribute are
# as before (owner and group only when run as root), the folder holds the
# same names, a compound result still reads with gsf, and a document with
# a second name is refused and left with both.
#   replace_direct.sh PROBE FIXTURE-DIR
set -euo pipefail
probe=$1
fixtures=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME=$work/state
python=/usr/bin/python3

keeping() {
  "$python" - "$1" <<'PY'
import os, sys
st = os.stat(sys.argv[1])
names = sorted(os.listxattr(sys.argv[1]))
print(st.st_uid, st.st_gid, oct(st.st_mode & 0o7777), st.st_nlink,
      " ".join(n + "=" + os.getxattr(sys.argv[1], n).hex() for n in names))
PY
}
prepare() {
  cp "$fixtures/$1" "$2"
  chmod 0640 "$2"
  if [ "$(id -u)" -eq 0 ]; then chown nobody:nogroup "$2"; fi
  "$python" -c 'import os, sys; os.setxattr(sys.argv[1], "user.note", b"kept")' "$2"
}
fail() { echo "$*"; exit 1; }

for fixture in repair-damaged.qwd repair-blockfn-cf.qwd; do
  dir=$work/$fixture
  mkdir -p "$dir"
  doc=$dir/doc.qwd
  prepare "$fixture" "$doc"
  before=$(keeping "$doc")

  out=$("$probe" RepairDocument "$doc" corruption undo inplace direct)
  grep -q '^L log 00000000 document replaced$' <<<"$out" || fail "$fixture: not repaired: $out"
  [ "$(keeping "$doc")" = "$before" ] || fail "$fixture: repaired, now $(keeping "$doc"), was $before"
  [ "$(ls -A "$dir")" = doc.qwd ] || fail "$fixture: the folder holds $(ls -A "$dir")"
  # Listed whole first: grep -q stops reading early, and gsf's broken pipe would fail the pipeline.
  case $fixture in *-cf.qwd) listing=$(gsf list "$doc") && grep -q Quillsuite_MAIN <<<"$listing" || fail "$fixture: gsf cannot read it" ;; esac

  out=$("$probe" EditRow "$doc" 0x20 414243)
  grep -q '^L log 00000000 bytes at 0x20: 41 42 43$' <<<"$out" || fail "$fixture: row not written: $out"
  [ "$(keeping "$doc")" = "$before" ] || fail "$fixture: edited, now $(keeping "$doc"), was $before"
  [ "$(ls -A "$dir")" = doc.qwd ] || fail "$fixture: the folder holds $(ls -A "$dir")"

  ln "$doc" "$dir/second.qwd"
  copy=$(cat "$doc" | sha1sum)
  out=$("$probe" RepairDocument "$doc" corruption undo inplace direct)
  grep -q "cannot keep this file's owner or its other names" <<<"$out" || fail "$fixture: second name not refused: $out"
  [ "$(cat "$dir/second.qwd" | sha1sum)" = "$copy" ] && [ "$(cat "$doc" | sha1sum)" = "$copy" ] ||
    fail "$fixture: a name changed"
  case $fixture in
    *-cf.qwd)
      out=$("$probe" EditRow "$doc" 0x20 444546)
      grep -q "the changed copy cannot keep" <<<"$out" || fail "$fixture: second name not refused by the edit: $out" ;;
  esac
  [ "$(stat -c %h "$doc")" = 2 ] || fail "$fixture: the names were split"
done
echo "owner, mode, attribute and names kept by repairs and row edits"
