#!/usr/bin/python3
"""Makes the template of the hourly monitor's report of the day.

    make_report_template.py OUTFILE [--without NAME]...

The first worksheet carries the named cells the report fills: "period" (the
date), "group" (the indicator) and "start" (the first cell of the 24 rows of
contract volume, plan and consumption). --without leaves a name out (for the
tests of a template that lacks it). Needs Debian's python3-openpyxl (run with
/usr/bin/python3).
"""

import sys

NAMES = (("period", "$B$2"), ("group", "$B$3"), ("start", "$B$6"))


def write(path, without=()):
    import openpyxl
    from openpyxl.styles import Alignment, Border, Font, Side
    from openpyxl.workbook.defined_name import DefinedName

    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Отчет"
    ws["A1"] = "Квадрол: отчет о потреблении за сутки"
    ws["A1"].font = Font(bold=True, size=14)
    ws.merge_cells("A1:D1")
    ws["A2"] = "Дата"
    ws["B2"].number_format = "DD.MM.YYYY"
    ws["B2"].alignment = Alignment(horizontal="left")
    ws["A3"] = "Показатель"
    thin = Side(style="thin")
    box = Border(left=thin, right=thin, top=thin, bottom=thin)
    for column, title in enumerate(("Час", "РД", "ППП", "Факт"), start=1):
        cell = ws.cell(row=5, column=column, value=title)
        cell.font = Font(bold=True)
        cell.alignment = Alignment(horizontal="center")
        cell.border = box
    for hour in range(24):
        row = 6 + hour
        label = "%02d:00-%02d:00" % (hour, (hour + 1) % 24)
        ws.cell(row=row, column=1, value=label).border = box
        for column in (2, 3, 4):
            ws.cell(row=row, column=column).border = box
    ws.column_dimensions["A"].width = 14
    for column in ("B", "C", "D"):
        ws.column_dimensions[column].width = 16
    for name, ref in NAMES:
        if name not in without:
            wb.defined_names.append(DefinedName(name=name, attr_text="'Отчет'!" + ref))
    wb.save(path)


def main(argv):
    if len(argv) < 2 or len(argv) % 2 != 0:
        sys.exit(__doc__)
    without = []
    for i in range(2, len(argv), 2):
        if argv[i] != "--without":
            sys.exit(__doc__)
        without.append(argv[i + 1])
    write(argv[1], without)


if __name__ == "__main__":
    main(sys.argv)
