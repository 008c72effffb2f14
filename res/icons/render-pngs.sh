#!/usr/bin/env bash
# Renders the application icon's PNG sizes from dovadude.svg (needs librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" dovadude.svg -o "dovadude-$size.png"
done
