#!/bin/sh
# Writes the seed corpus of every fuzz target: fuzz/corpus/TARGET/ gets a few valid inputs.
# Usage: fuzz/make_corpus.sh [BUILD-DIRECTORY]   (default: build)
# Needs python3 and ImageMagick's convert; the configuration seeds are written by the file
# manager itself, so BUILD-DIRECTORY/bin must hold a built norp and NORP.WKR.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
build=$(cd "$build" && pwd)
corpus=$here/corpus
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fresh() {
    rm -rf "${corpus:?}/$1"
    mkdir -p "$corpus/$1"
}

# A 4-byte head for the shell's readers: pixel format, x, y, flags; then the picture.
with_head() {
    printf "$1" > "$2"
    cat "$3" >> "$2"
}

# ---- pictures ----------------------------------------------------------------------------
cd "$scratch"
convert -size 16x12 gradient:red-blue -type Palette -colors 16 BMP3:pal16.bmp
convert -size 16x12 gradient:yellow-green -type Palette -colors 200 BMP3:pal256.bmp
convert -size 9x7 gradient:white-black -type TrueColor BMP3:true24.bmp
convert -size 13x5 pattern:checkerboard -monochrome BMP3:mono.bmp
convert -size 16x12 gradient:red-blue -type Palette -colors 64 -compress RLE BMP3:rle8.bmp
convert -size 16x12 gradient:red-blue -type Palette -colors 64 pal.pcx
convert -size 9x7 gradient:white-black -type TrueColor true.pcx
convert -size 16x16 gradient:red-blue -colors 32 one.gif
convert -size 12x10 -delay 10 xc:red xc:green xc:blue -loop 0 anim.gif
convert -size 16x16 gradient:red-blue -quality 80 base.jpg
convert -size 24x16 gradient:white-black -colorspace Gray -quality 70 gray.jpg
convert -size 24x16 gradient:yellow-blue -interlace Plane -quality 75 progressive.jpg
convert -size 16x16 gradient:red-blue -type Palette -colors 16 icon.ico

fresh kit_gfx_bmp_fuzz
cp pal16.bmp pal256.bmp true24.bmp mono.bmp rle8.bmp "$corpus/kit_gfx_bmp_fuzz/"
fresh kit_gfx_pcx_fuzz
cp pal.pcx true.pcx "$corpus/kit_gfx_pcx_fuzz/"
fresh norp_jpeg_fuzz
cp base.jpg gray.jpg progressive.jpg "$corpus/norp_jpeg_fuzz/"

fresh shell_bmp_reader_fuzz
with_head '\000\000\000\000' "$corpus/shell_bmp_reader_fuzz/pal256-8bit" pal256.bmp
with_head '\003\000\005\002' "$corpus/shell_bmp_reader_fuzz/true24-24bit" true24.bmp
with_head '\001\001\000\000' "$corpus/shell_bmp_reader_fuzz/icon-15bit" icon.ico
fresh shell_pcx_reader_fuzz
with_head '\000\000\000\000' "$corpus/shell_pcx_reader_fuzz/pal-8bit" pal.pcx
with_head '\004\003\002\001' "$corpus/shell_pcx_reader_fuzz/true-32bit-320" true.pcx
fresh shell_gif_reader_fuzz
with_head '\000\000\000\000' "$corpus/shell_gif_reader_fuzz/one-8bit" one.gif
with_head '\002\004\004\001' "$corpus/shell_gif_reader_fuzz/anim-16bit-loop" anim.gif

# ---- the configuration, as the file manager writes it -------------------------------------
run_norp() { # script-file
    mkdir -p "$scratch/norp/data"
    cp "$build/bin/norp" "$build/bin/NORP.WKR" "$scratch/norp/"
    (cd "$scratch/norp" && env -i PATH=/usr/bin:/bin HOME="$scratch/norp" \
        XDG_DATA_HOME="$scratch/norp/data" PLATFORM_DISPLAY=headless \
        DOS_DRIVES="C:=$scratch/norp" PLATFORM_SCRIPT="$1" ./norp > /dev/null 2>&1 || true)
}
printf 'wait 300\nkey Enter\nwait 3000\nkey Alt+X\nwait 500\n' > one.txt
printf 'wait 300\nkey Enter\nwait 3000\nkey F3\nwait 300\nkey F3\nwait 300\nkey Alt+X\nwait 500\n' \
    > three.txt
fresh norp_config_fuzz
run_norp "$scratch/one.txt"
cp "$scratch/norp/norp.CFG" "$corpus/norp_config_fuzz/one-window"
rm -f "$scratch/norp/norp.CFG"
run_norp "$scratch/three.txt"
cp "$scratch/norp/norp.CFG" "$corpus/norp_config_fuzz/three-windows"

# The saved windows of those files: each stored tree window alone.
fresh norp_tree_window_fuzz
python3 - "$corpus" <<'EOF'
import struct, sys
corpus = sys.argv[1]
for name in ("one-window", "three-windows"):
    data = open(f"{corpus}/norp_config_fuzz/{name}", "rb").read()
    at = 32 + 284 + 6 + 256 + 64          # header, display, flags, command, colours
    at += 1 + data[at]                     # the colour scheme
    count = struct.unpack_from("<H", data, at)[0]
    at += 6                                # the association list: count, limit, delta
    for _ in range(count):
        at += 2 + 256                      # type word, extension
        at += 1 + data[at] + 1             # command, flags
    windows = struct.unpack_from("<H", data, at)[0]
    at += 2
    if windows:
        # From the first window on: the trash position and the history follow it.
        open(f"{corpus}/norp_tree_window_fuzz/{name}", "wb").write(data[at:])
EOF

# ---- files of fixed layouts ----------------------------------------------------------------
python3 - "$corpus" <<'EOF'
import os, struct, sys
corpus = sys.argv[1]

def put(target, name, data):
    os.makedirs(f"{corpus}/{target}", exist_ok=True)
    open(f"{corpus}/{target}/{name}", "wb").write(data)

# Palette files: signature, 16 colours of 4 bytes, the scheme's length and text.
signature = b"\x0fWKP palette 14\x00"
colours = bytes(b for i in range(16) for b in (i * 16, 255 - i * 16, i * 8, 0))
put("norp_palette_fuzz", "with-scheme", signature + colours + b"\x05Ocean")
put("norp_palette_fuzz", "no-scheme", signature + colours)
put("norp_palette_fuzz", "empty-scheme", signature + bytes(64) + b"\x00")

# Memory figures as the host writes them.
put("platform_meminfo_fuzz", "full",
    b"MemTotal:       16318412 kB\nMemFree:         1204884 kB\n"
    b"MemAvailable:    9876543 kB\nBuffers:          345678 kB\n")
put("platform_meminfo_fuzz", "no-available", b"MemTotal:  2048 kB\nMemFree:  1024 kB\n")

# Resource files: objects, then the index (count, then key, offset, length each), then
# the trailer ("WKR" 1Ah, the block's length, the index offset).
def text(s):
    return bytes([len(s)]) + s
def strings(*items):                       # a string collection, type 101
    return struct.pack("<HHHH", 101, len(items), len(items) + 4, 4) + b"".join(map(text, items))
def resource(entries):
    body, index = b"", b""
    for key, obj in sorted(entries.items()):
        index += text(key) + struct.pack("<II", len(body), len(obj))
        body += obj
    block = body + struct.pack("<H", len(entries)) + index
    return block + b"WKR\x1a" + struct.pack("<II", len(block) + 12, len(body))
put("kit_resource_fuzz", "empty", resource({}))
put("kit_resource_fuzz", "strings", resource({b"NAMES": strings(b"alpha", b"beta", b"")}))
nested = struct.pack("<HHHH", 100, 2, 4, 4) + strings(b"one") + strings(b"two", b"three")
put("kit_resource_fuzz", "collections",
    resource({b"LIST": nested, b"MORE": strings(b"x" * 40)}))

# Diskette images: three bytes a patch (offset in the first 64 KB, then the byte) on the
# target's own sound image; a last byte alone cuts the image to that many 1536-byte units.
def patch(*changes):
    return b"".join(struct.pack("<HB", at, value) for at, value in changes)
root = 5 * 512                              # the root directory of the 360 KB image
put("platform_fat_image_fuzz", "sound", b"")
put("platform_fat_image_fuzz", "cluster-size", patch((0x0D, 4)))
put("platform_fat_image_fuzz", "fat-loop", patch((512 + 3, 0x03), (512 + 4, 0x20), (512 + 5, 0x00)))
put("platform_fat_image_fuzz", "renamed-entry", patch((root + 32, ord("J")), (root + 43, 0x10)))
put("platform_fat_image_fuzz", "truncated", b"\x40")
# Many patches at once (letters into the names of the root's entries), so that the fuzzer's
# inputs may grow to that many.
put("platform_fat_image_fuzz", "many-names",
    patch(*[(root + 32 * entry + 1 + i, ord("K") + i) for entry in range(1, 5) for i in range(6)]))
EOF

echo "seeds written under $corpus"
