# Makes the spreadsheet template the export tests fill: a title and a header row, a styled row 3,
# column widths, a note further down and a second sheet.
import sys
from openpyxl import Workbook
from openpyxl.styles import Font, PatternFill

wb = Workbook()
ws = wb.active
ws.title = "客户"
ws["A1"] = "客户清单"
ws["A1"].font = Font(name="黑体", size=16, bold=True)
ws.merge_cells("A1:D1")
for col, text in zip("ABCD", ["序号", "编号", "名称", "生日"]):
    ws[col + "2"] = text
    ws[col + "2"].font = Font(bold=True)
ws["B3"].font = Font(italic=True, color="FF0000FF")
ws["C3"].fill = PatternFill("solid", fgColor="FFFFFF00")
ws["C3"] = "示例"
ws.column_dimensions["B"].width = 21
ws.column_dimensions["C"].width = 33
ws["A5"] = "旧内容"
ws["G5"] = "保留"
ws["A20"] = "制表：张三"
other = wb.create_sheet("说明")
other["A1"] = "这一页保持不变"
wb.save(sys.argv[1])
