# Makes hostile copies of a workbook template for the export tests:
#   expands   <template> <out>  the first sheet padded to 100 MB of blanks (a few hundred KB packed)
#   claims    <template> <out>  the first sheet's header sizes claim nearly 4 GiB
#   understates <template> <out>  the first sheet's header sizes claim 100 bytes of its thousands
#   entries   <template> <out>  the template with 5,000 extra small entries
import struct
import sys
import zipfile

mode, source, target = sys.argv[1:4]
SHEET = "xl/worksheets/sheet1.xml"

with zipfile.ZipFile(source) as z:
    parts = [(i.filename, z.read(i.filename)) for i in z.infolist()]

if mode in ("claims", "understates"):
    with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts:
            z.writestr(name, data)
    raw = bytearray(open(target, "rb").read())
    claimed = 0xFFFFFF00 if mode == "claims" else 100
    name = SHEET.encode()
    # Local header: uncompressed size at offset 22; central directory entry: at offset 24.
    pos = 0
    while True:
        pos = raw.find(b"PK\x03\x04", pos)
        if pos < 0:
            break
        n = struct.unpack_from("<H", raw, pos + 26)[0]
        if raw[pos + 30:pos + 30 + n] == name:
            struct.pack_into("<I", raw, pos + 22, claimed)
        pos += 4
    pos = 0
    while True:
        pos = raw.find(b"PK\x01\x02", pos)
        if pos < 0:
            break
        n = struct.unpack_from("<H", raw, pos + 28)[0]
        if raw[pos + 46:pos + 46 + n] == name:
            struct.pack_into("<I", raw, pos + 24, claimed)
        pos += 4
    open(target, "wb").write(raw)
else:
    with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts:
            if mode == "expands" and name == SHEET:
                head, sep, tail = data.partition(b"?>")
                with z.open(name, "w", force_zip64=True) as out:
                    out.write(head + sep)
                    block = b" " * (1 << 20)
                    for _ in range(100):
                        out.write(block)
                    out.write(tail)
            else:
                z.writestr(name, data)
        if mode == "entries":
            for i in range(5000):
                z.writestr("extra/%d.txt" % i, b"x")
