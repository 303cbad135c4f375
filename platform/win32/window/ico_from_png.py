#!/usr/bin/env python3
# Makes avistrel.ico from the PNGs that the Linux build draws (ui/avistrel_icon_render):
#   for s in 16 24 32 48 256; do build/ui/avistrel_icon_render icon$s.png $s; done
#   python3 ico_from_png.py avistrel.ico icon16.png icon24.png icon32.png icon48.png icon256.png
# Sizes below 256 become 32-bit bitmaps (every Windows reads them), 256 stays PNG.
import struct, zlib, sys
def read_png(path):
    data = open(path,'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n'
    pos = 8; idat = b''; w = h = 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos+8]); body = data[pos+8:pos+8+length]; pos += 12 + length
        if kind == b'IHDR':
            w, h, depth, ctype, comp, filt, inter = struct.unpack('>IIBBBBB', body)
            assert depth == 8 and ctype == 6 and inter == 0, (depth, ctype, inter)
        elif kind == b'IDAT': idat += body
    raw = zlib.decompress(idat); stride = w * 4; rows = []; prev = bytearray(stride); i = 0
    for y in range(h):
        f = raw[i]; line = bytearray(raw[i+1:i+1+stride]); i += 1 + stride
        for x in range(stride):
            a = line[x-4] if x >= 4 else 0; b = prev[x]; c = prev[x-4] if x >= 4 else 0
            if f == 1: line[x] = (line[x] + a) & 255
            elif f == 2: line[x] = (line[x] + b) & 255
            elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c; pa, pb, pc = abs(p-a), abs(p-b), abs(p-c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line)); prev = line
    return w, h, rows
def bmp_entry(w, h, rows):
    header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b''.join(bytes(b for px in range(w) for b in (r[px*4+2], r[px*4+1], r[px*4], r[px*4+3])) for r in reversed(rows))
    mask_stride = ((w + 31) // 32) * 4
    mask = b''.join(bytes(bytearray(mask_stride)) for r in rows)  # alpha carries transparency
    return header + pixels + mask
entries = []
for path in sys.argv[2:]:
    w, h, rows = read_png(path)
    blob = open(path,'rb').read() if w >= 256 else bmp_entry(w, h, rows)
    entries.append((w, h, blob))
out = struct.pack('<HHH', 0, 1, len(entries)); offset = 6 + 16 * len(entries); body = b''
for w, h, blob in entries:
    out += struct.pack('<BBBBHHII', w % 256, h % 256, 0, 0, 1, 32, len(blob), offset + len(body)); body += blob
open(sys.argv[1], 'wb').write(out + body)
