#!/usr/bin/env bash
# Draws the program's pictures from nothing with ImageMagick 6 (convert):
#   resources/background.gif  694x531, window background, transparent colour #FF00FF
#   resources/logo.gif        131x90, header logo, transparent colour #FF00FF
#   resources/CheckMD5.png    64x64 window icon (RGBA)
#   resources/CheckMD5.ico    the icon at 256, 64, 48, 32 and 16 pixels for the Windows build
#   resources/icons/CheckMD5.svg        the icon for desktops, drawn to scale (lettering as lines,
#                                       so no font is needed to show it)
#   resources/icons/CheckMD5-N.png      the icon at N = 16, 22, 24, 32, 48, 64, 128, 256 pixels,
#                                       for the desktops' hicolor theme
#   resources/installer-welcome.bmp     164x314, the installer's welcome and finish pages (NSIS)
#   resources/installer-header.bmp      150x57, the top right of the installer's other pages
# Fonts: DejaVu Sans (Latin) and WenQuanYi Micro Hei (Chinese). The SVG is drawn by rsvg-convert.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh artwork

OUT=resources
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

SANS_BOLD=${SANS_BOLD:-/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf}
MONO=${MONO:-/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf}
CJK=${CJK:-/usr/share/fonts/truetype/wqy/wqy-microhei.ttc}

# Palette.
KEY='#FF00FF'        # transparent colour of both GIFs (used nowhere else)
HEAD_L='#E9F1F9'     # header band, flat behind the logo (x < 160)
HEAD_R='#C4D9EE'     # header band, right end of the gradient
ACCENT='#3C7DC0'     # rule under the header
INK='#1F4E85'        # "MD5" lettering, page outline
BLUE='#2F6DB5'       # "云杼" lettering
FOLD='#CFE0F2'       # folded page corner
LINE='#A9C1DA'       # text lines on the page
GREEN='#2E9B5A'      # check badge
GREEN_RIM='#237A46'

# Turns an RGBA picture into a GIF whose transparent pixels use $KEY:
# alpha is made 1-bit, the hidden pixels are painted $KEY, and the
# remaining colours are reduced (without dithering) to fit the palette.
to_gif() {
  convert "$1" -channel A -threshold 50% +channel \
    -background "$KEY" -alpha background \
    +dither -colors 255 -transparent-color "$KEY" "$2"
}

# ---------------------------------------------------------------- background
W=694 H=531 HB=96
# Header band: flat under the logo, then a soft horizontal gradient.
convert -size ${HB}x$((W - 160)) gradient:"$HEAD_L"-"$HEAD_R" -rotate -90 "$TMP/grad.png"
convert -size ${W}x$HB xc:"$HEAD_L" "$TMP/grad.png" -geometry +160+0 -composite \
  -font "$MONO" -pointsize 22 -fill 'rgba(255,255,255,0.45)' \
  -annotate +262+38 'd4 1d 8c d9 8f 00 b2 04' \
  -annotate +318+74 'e9 80 09 98 ec f8 42 7e' \
  "$TMP/head.png"
convert -size ${W}x$H xc:none \
  "$TMP/head.png" -geometry +0+0 -composite \
  -fill "$ACCENT" -draw "rectangle 0,$HB $((W - 1)),$((HB + 1))" \
  -fill '#A8C6E6' -draw "rectangle 0,$((HB + 2)) $((W - 1)),$((HB + 2))" \
  -fill '#C3CFDC' -draw "rectangle 18,447 671,447" \
  -fill '#FFFFFF' -draw "rectangle 18,448 671,448" \
  "$TMP/background.png"
to_gif "$TMP/background.png" "$OUT/background.gif"

# ---------------------------------------------------------------------- logo
# Drawn four times larger, reduced, flattened on the header colour (so the
# edge pixels blend into what lies behind them), then given a 1-bit mask.
S=4
convert -size $((131 * S))x$((90 * S)) xc:none \
  -draw "scale $S,$S
         stroke '$INK' stroke-width 2.5 stroke-linejoin round fill white
         polygon 4,9 37,9 50,22 50,79 4,79
         fill '$FOLD' polygon 37,9 37,22 50,22
         stroke '$LINE' stroke-width 3 stroke-linecap round
         line 12,33 41,33  line 12,42 42,42  line 12,51 36,51  line 12,60 28,60
         stroke '$GREEN_RIM' stroke-width 2 fill '$GREEN' circle 47,69 47,84
         stroke white stroke-width 4 fill none stroke-linecap round stroke-linejoin round
         polyline 39.5,69.5 45,75 54.5,63.5" \
  -font "$SANS_BOLD" -pointsize $((26 * S)) -fill "$INK" -gravity NorthWest \
  -annotate +$((64 * S))+$((16 * S)) 'MD5' \
  -font "$CJK" -pointsize $((21 * S)) -fill "$BLUE" \
  -annotate +$((75 * S))+$((50 * S)) '云杼' \
  -filter Box -resize 131x90 "$TMP/logo-a.png"
convert "$TMP/logo-a.png" -alpha extract -threshold 12% "$TMP/logo-mask.png"
convert "$TMP/logo-a.png" -background "$HEAD_L" -flatten \
  "$TMP/logo-mask.png" -alpha off -compose CopyOpacity -composite "$TMP/logo.png"
to_gif "$TMP/logo.png" "$OUT/logo.gif"

# ---------------------------------------------------------------------- icon
# The same page-with-check motif; "MD5" is lettered on the page at 64 px,
# the smaller sizes keep only the lines.
icon() { # size scale outline-width check-width extra-draw [convert options]
  local n=$1 s=$2
  convert -size $((64 * s))x$((64 * s)) xc:none \
    -draw "scale $s,$s
           stroke '$INK' stroke-width $3 stroke-linejoin round fill white
           polygon 8,3 38,3 50,15 50,60 8,60
           fill '$FOLD' polygon 38,3 38,15 50,15
           $5
           stroke '$GREEN_RIM' stroke-width 1.5 fill '$GREEN' circle 47,47 47,61
           stroke white stroke-width $4 fill none stroke-linecap round stroke-linejoin round
           polyline 40,47.5 45.5,53 54,42" \
    "${@:6}" -filter Box -resize ${n}x$n "$TMP/icon$n.png"
}
icon 64 8 2.5 4 "stroke '$LINE' stroke-width 2.5 stroke-linecap round
                 line 14,36 36,36  line 14,43 32,43  line 14,50 28,50" \
  -font "$SANS_BOLD" -pointsize $((13 * 8)) -fill "$INK" -gravity NorthWest \
  -annotate +$((12 * 8))+$((14 * 8)) 'MD5'
icon 32 8 4 5 "stroke '$LINE' stroke-width 4 stroke-linecap round
               line 16,22 40,22  line 16,32 34,32  line 16,42 28,42"
icon 16 8 5 6.5 "stroke '$LINE' stroke-width 6 stroke-linecap round line 17,24 34,24"
# 22 and 24 pixels: the 32-pixel drawing, reduced.
icon 24 8 4 5 "stroke '$LINE' stroke-width 4 stroke-linecap round
               line 16,22 40,22  line 16,32 34,32  line 16,42 28,42"
icon 22 8 4 5 "stroke '$LINE' stroke-width 4 stroke-linecap round
               line 16,22 40,22  line 16,32 34,32  line 16,42 28,42"
convert "$TMP/icon64.png" -strip -depth 8 -define png:color-type=6 "$OUT/CheckMD5.png"

# The scalable icon: the 64-pixel drawing, with "MD5" drawn as strokes.
mkdir -p "$OUT/icons"
cat > "$OUT/icons/CheckMD5.svg" <<SVG
<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <g stroke-linejoin="round">
    <polygon points="8,3 38,3 50,15 50,60 8,60" fill="#FFFFFF" stroke="$INK" stroke-width="2.5"/>
    <polygon points="38,3 38,15 50,15" fill="$FOLD" stroke="$INK" stroke-width="2.5"/>
  </g>
  <g fill="none" stroke="$INK" stroke-width="2.7" stroke-linejoin="miter" stroke-linecap="butt">
    <path d="M14.3,26.4 V17 L19,23.6 L23.7,17 V26.4"/>
    <path d="M28,17 V26.4 H30.6 C34.3,26.4 36.1,24.6 36.1,21.7 C36.1,18.8 34.3,17 30.6,17 Z"/>
    <path d="M44.3,17 H39.4 L39,21.3 C39.8,20.8 40.6,20.6 41.3,20.6 C43.4,20.6 44.6,21.7 44.6,23.5
             C44.6,25.4 43.2,26.5 41,26.5 C40,26.5 39,26.2 38.2,25.8"/>
  </g>
  <g stroke="$LINE" stroke-width="2.5" stroke-linecap="round">
    <line x1="14" y1="36" x2="36" y2="36"/>
    <line x1="14" y1="43" x2="32" y2="43"/>
    <line x1="14" y1="50" x2="28" y2="50"/>
  </g>
  <circle cx="47" cy="47" r="14" fill="$GREEN" stroke="$GREEN_RIM" stroke-width="1.5"/>
  <polyline points="40,47.5 45.5,53 54,42" fill="none" stroke="#FFFFFF" stroke-width="4"
            stroke-linecap="round" stroke-linejoin="round"/>
</svg>
SVG

# The hicolor sizes: the small ones from the simplified drawings above, the rest from the SVG.
for n in 16 22 24 32; do
  convert "$TMP/icon$n.png" -strip -depth 8 -define png:color-type=6 "$OUT/icons/CheckMD5-$n.png"
done
for n in 48 64 128 256; do
  rsvg-convert -w $n -h $n "$OUT/icons/CheckMD5.svg" -o "$TMP/svg$n.png"
  convert "$TMP/svg$n.png" -strip -depth 8 -define png:color-type=6 "$OUT/icons/CheckMD5-$n.png"
done
# Windows picks the nearest size: the window's frame takes 32 and 16, Explorer up to 256.
convert "$TMP/svg256.png" "$TMP/icon64.png" "$TMP/svg48.png" "$TMP/icon32.png" "$TMP/icon16.png" \
  -depth 8 "$OUT/CheckMD5.ico"

# ----------------------------------------------------------------- installer
# NSIS shows 24-bit BMPs: the welcome and finish pages' picture down their left side, the other
# pages' in their header's corner. The window's own colours, icon and lettering.
convert -size 314x164 gradient:"$HEAD_L"-"$HEAD_R" -rotate -90 -flop "$TMP/side.png"
rsvg-convert -w 112 -h 112 "$OUT/icons/CheckMD5.svg" -o "$TMP/svg112.png"
convert "$TMP/side.png" \
  -font "$MONO" -pointsize 12 -fill 'rgba(255,255,255,0.6)' \
  -annotate +16+240 'd4 1d 8c d9 8f' -annotate +40+260 '00 b2 04 e9 80' \
  -annotate +16+280 '09 98 ec f8 42' -annotate +40+300 '7e 9f 86 d0 81' \
  "$TMP/svg112.png" -geometry +26+34 -composite \
  -font "$SANS_BOLD" -pointsize 30 -fill "$INK" -gravity North -annotate +0+150 'MD5' \
  -font "$CJK" -pointsize 22 -fill "$BLUE" -annotate +0+186 '云杼' \
  -fill "$ACCENT" -gravity NorthWest -draw 'rectangle 162,0 163,313' \
  -alpha off -type TrueColor "BMP3:$OUT/installer-welcome.bmp"
convert -size 150x57 xc:white "$TMP/svg48.png" -geometry +98+4 -composite \
  -font "$SANS_BOLD" -pointsize 20 -fill "$INK" -gravity NorthWest -annotate +40+8 'MD5' \
  -font "$CJK" -pointsize 14 -fill "$BLUE" -annotate +48+32 '云杼' \
  -alpha off -type TrueColor "BMP3:$OUT/installer-header.bmp"
ls -l "$OUT"/background.gif "$OUT"/logo.gif "$OUT"/CheckMD5.png "$OUT"/CheckMD5.ico "$OUT"/icons \
  "$OUT"/installer-*.bmp
