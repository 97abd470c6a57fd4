# Prints what an independent reader (openpyxl) sees in a workbook, as JSON: sheet names, and for
# the first sheet the values, fonts, fills and borders of its cells, column widths, merged
# ranges and the page header and footer.
import json
import sys
from datetime import date, datetime

from openpyxl import load_workbook

wb = load_workbook(sys.argv[1])
ws = wb.worksheets[0]


def side(s):
    return [s.style, s.color.rgb if s.color is not None and s.color.type == "rgb" else None]


def part(p):
    return {"text": p.text, "font": p.font, "size": p.size}


cells = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None and not c.has_style:
            continue
        v = c.value
        if isinstance(v, (datetime, date)):
            v = v.isoformat()
        b = c.border
        cells[c.coordinate] = {
            "value": v,
            "type": c.data_type,
            "font": c.font.name,
            "bold": bool(c.font.bold),
            "italic": bool(c.font.italic),
            "fill": c.fill.fgColor.rgb if c.fill.fill_type == "solid" else None,
            "border": [side(b.left), side(b.right), side(b.top), side(b.bottom)],
            "format": c.number_format,
        }

print(json.dumps({
    "sheets": wb.sheetnames,
    "title": ws.title,
    "cells": cells,
    "max_row": ws.max_row,
    "max_column": ws.max_column,
    "widths": {k: v.width for k, v in ws.column_dimensions.items() if v.width},
    "merged": [str(r) for r in ws.merged_cells.ranges],
    "header": {"center": part(ws.oddHeader.center)},
    "footer": {"left": part(ws.oddFooter.left), "center": part(ws.oddFooter.center),
               "right": part(ws.oddFooter.right)},
    "other": {name: wb[name]["A1"].value for name in wb.sheetnames[1:]},
}, ensure_ascii=False, default=str))
