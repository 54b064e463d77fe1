#!/usr/bin/env bash
# Compares the built coastline files with GMT on random positions near the coasts: for each
# resolution, `gmt select` says land or water and `coastbuild check --unfiltered` says land or
# sea for the same positions; prints how many agree. Takes a few seconds.
#   tools/coastbuild/compare_with_gmt.sh BUILD_DIR DATA_DIR [POSITIONS] [SEED] [OFFSET_DEGREES]
# CHECK_FLAGS= (empty) compares what the chart sees instead: lakes of 100 km² or less dropped.
set -euo pipefail
build="$1" data="$2" count="${3:-500}" seed="${4:-1}" offset="${5:-0.2}"
tool="$build/tools/coastbuild/coastbuild"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export GMT_TMPDIR="$work"  # where GMT keeps its history file
# Positions: random shoreline vertices of the low resolution (any coast of the world), moved by
# up to half the offset in latitude and longitude.
gmt coast -Rd -Dl -W -M --FORMAT_FLOAT_OUT=%.6f | grep -v '^>' |
  awk -v n="$count" -v seed="$seed" -v d="$offset" 'BEGIN { srand(seed) }
    { x[NR] = $1; y[NR] = $2 }
    END { for (i = 0; i < n; i++) { k = int(rand() * NR) + 1
            lon = x[k] + (rand() - 0.5) * d; lat = y[k] + (rand() - 0.5) * d
            if (lat > 89.9) lat = 89.9; if (lat < -89.9) lat = -89.9
            if (lon > 180) lon -= 360; if (lon < -180) lon += 360
            printf "%.6f %.6f\n", lon, lat } }' > "$work/east.txt"
# coastbuild takes latitude and west-positive longitude.
awk '{ printf "%s %.6f\n", $2, -$1 }' "$work/east.txt" > "$work/latlon.txt"
"$tool" check ${CHECK_FLAGS:---unfiltered} "$data" < "$work/latlon.txt" > "$work/ours.txt"
col=3
for r in h i l; do
  # GMT's answer: land (dry, islands in lakes included) is kept, water is not.
  nl -ba "$work/east.txt" | awk '{ print $2, $3, $1 }' |
    gmt select -D$r -Ns/k -A0 -fg -o2 > "$work/gmt_$r.txt" || true
  awk -v col="$col" -v r="$r" 'NR == FNR { land[$1] = 1; next }
    { total++; ours = ($col == "land"); theirs = (FNR in land)
      if (ours == theirs) agree++; else { printf "  %s differs at %s %s: ours %s\n", r, $1, $2, $col } }
    END { printf "%s: %d of %d positions agree (%.1f%%)\n", r, agree, total, 100 * agree / total }' \
    "$work/gmt_$r.txt" "$work/ours.txt"
  col=$((col + 1))
done
