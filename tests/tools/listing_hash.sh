#!/usr/bin/env bash
# listing_hash.sh PROBE FIXTURE-DIR [FILE...] > HASHES
#
# One line per (file, profile, entry point): a short hash of everything the
# probe printed, its result, the output file it wrote and whether the input
# changed. Run it before and after a change that must change no output and
# compare the two files with diff; the last line is the hash of them all.
#
# Every fixture of FIXTURE-DIR (and each further FILE, e.g. a bench
# document) runs under both profiles: the check, the packet list, the code
# listing in both modes, the detail of the first packets, the description of
# the first listed codes, the search, a repair to a new file; graphics files
# their list, check and the dump of the first records in both modes.
set -euo pipefail
probe=$(realpath "$1")
fixtures=$2
shift 2
PARALLEL=${PARALLEL:-$(nproc)}
MAX_ITEMS=${MAX_ITEMS:-48}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

files=()
for f in "$fixtures"/* "$@"; do [ -f "$f" ] && files+=("$(realpath "$f")"); done

jobs=$work/jobs
: > "$jobs"
for f in "${files[@]}"; do
  for p in salvino glimmet; do
    o="--profile $p"
    case $f in
      *.qwg)
        for e in "ListQwgRecords @" "--target default CheckQwgRecords @" "ReadFilePrefix @"; do
          echo "$f|$o $e" >> "$jobs"
        done
        for tag in $("$probe" $o ListQwgRecords "$f" 2>/dev/null | awk '$1=="L"{print $3}' | sort -u | head -n "$MAX_ITEMS"); do
          echo "$f|$o --target detail DumpQwgRecordAt @ 0x$tag" >> "$jobs"
          echo "$f|$o --target detail --mode 263 DumpQwgRecordAt @ 0x$tag" >> "$jobs"
        done
        ;;
      *)
        # Glimmet lists every zero byte: a sparse document of hundreds of
        # megabytes would make a listing of as many lines.
        if [ $p = glimmet ] && [ "$(stat -c %s "$f")" -gt $((16 << 20)) ]; then
          echo "$f|$o RunDocumentCheck @" >> "$jobs"
          echo "$f|$o ListAllPackets @" >> "$jobs"
          continue
        fi
        for e in "RunDocumentCheck @" "--target silent CheckDocument @" "ListAllPackets @" "ListFileHeader @" \
                 "ListDocumentCodes @" "--mode 263 ListDocumentCodes @" "ListPacketUsage @ 1" \
                 "SearchDocumentText @ the nocase" "WalkCodeStream @ check" \
                 "--out @OUT RepairDocument @ corruption undo styles"; do
          echo "$f|$o $e" >> "$jobs"
        done
        [ $p = glimmet ] && echo "$f|$o GlimmetCheckDocument @" >> "$jobs"
        for id in $(seq 0 15); do
          echo "$f|$o --target detail ShowPacketDetail @ $id" >> "$jobs"
          echo "$f|$o --target detail --mode 263 ShowPacketDetail @ $id" >> "$jobs"
        done
        for tag in $("$probe" $o ListDocumentCodes "$f" 2>/dev/null | awk '$1=="L"{print $3}' | sort -u | head -n "$MAX_ITEMS"); do
          echo "$f|$o --target detail DescribeCodeAt @ 0x$tag" >> "$jobs"
          echo "$f|$o --target detail --mode 263 DescribeCodeAt @ 0x$tag" >> "$jobs"
        done
        ;;
    esac
  done
done

one() {
  IFS='|' read -r f e <<< "$1"
  local tmp
  tmp=$(mktemp -d "$W/run.XXXXXX")
  cp "$f" "$tmp/doc"
  local args=()
  for a in $e; do
    case $a in @) args+=("$tmp/doc") ;; @OUT) args+=("$tmp/out.bin") ;; *) args+=("$a") ;; esac
  done
  local h
  h=$( {
    (cd "$tmp" && timeout 600 "$PROBE" "${args[@]}" 2>&1) | sed "s|$tmp/||g"
    echo "rc=${PIPESTATUS[0]}"
    [ -f "$tmp/out.bin" ] && sha1sum < "$tmp/out.bin"
    cmp -s "$f" "$tmp/doc" || echo changed
  } | sha1sum | cut -c1-16)
  echo "$(basename "$f") | $e | $h"
  rm -rf "$tmp"
}
export -f one
export PROBE=$probe W=$work
xargs -P "$PARALLEL" -d '\n' -I{} bash -c 'one "$@"' _ {} < "$jobs" | sort > "$work/out"
cat "$work/out"
echo "all | $(wc -l < "$work/out") runs | $(sha1sum < "$work/out" | cut -c1-16)"
