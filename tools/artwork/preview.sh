#!/usr/bin/env bash
# preview.sh BMPDIR OUT.png [FRAME]: the panel with every control pasted at its place (knob
# frame FRAME, default 25; the upper lamp lit, the lower dark; the upper switch on, the lower
# off), to look at the whole and at the seams. Needs ImageMagick.
set -euo pipefail
dir=$1 out=$2 frame=${3:-25}
convert=/usr/bin/convert
[ -x "$convert" ] || convert=convert
knobs="predelay:39:121 density:109:121 high_freq:185:121 high_gain:255:121 high_xover:340:121
decay_high:405:121 mix:556:121 decay_time:39:200 quality:109:200 low_freq:185:200 low_gain:255:200
low_xover:340:200 decay_low:405:200 output:556:200"
args=()
for k in $knobs; do
  IFS=: read -r name x y <<<"$k"
  args+=( "(" "$dir/knob_$name.bmp" -crop "39x39+0+$((frame * 39))" +repage ")" -geometry "+$x+$y" -composite )
done
args+=( "(" "$dir/lamp_high.bmp" -crop 26x26+0+26 +repage ")" -geometry +461+127 -composite )
args+=( "(" "$dir/lamp_low.bmp" -crop 26x26+0+0 +repage ")" -geometry +461+206 -composite )
args+=( "(" "$dir/toggle_high.bmp" -crop 28x55+0+0 +repage ")" -geometry +492+114 -composite )
args+=( "(" "$dir/toggle_low.bmp" -crop 28x61+0+61 +repage ")" -geometry +492+189 -composite )
"$convert" "$dir/panel.bmp" "${args[@]}" "$out"
