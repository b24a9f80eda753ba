#!/usr/bin/python3
"""Makes the workbooks the spreadsheet tests read, into a folder.

    make_test_workbooks.py OUTDIR      writes every fixture workbook
    make_test_workbooks.py --dump FILE prints the cells of every worksheet of an
                                       .xlsx as another reader (openpyxl) sees
                                       them, one "sheet!A1<TAB>kind<TAB>value" a line

Hand-made packages are written with zipfile so that every part is exactly as
the tests expect; one workbook is written by openpyxl as a spreadsheet
program writes it; legacy .xls files are written by xlwt. Needs Debian's
python3-openpyxl and python3-xlwt (run with /usr/bin/python3).
"""

import datetime
import os
import struct
import sys
import zipfile

MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
REL_TYPE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
CT_NS = "http://schemas.openxmlformats.org/package/2006/content-types"
CT = "application/vnd.openxmlformats-officedocument.spreadsheetml."
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'


def content_types(overrides):
    body = "".join('<Override PartName="/%s" ContentType="%s"/>' % o for o in overrides)
    return (DECL + '<Types xmlns="%s">' % CT_NS
            + '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            + '<Default Extension="xml" ContentType="application/xml"/>' + body + "</Types>")


def relationships(rels):
    body = "".join('<Relationship Id="%s" Type="%s%s" Target="%s"/>' % r for r in rels)
    return DECL + '<Relationships xmlns="%s">%s</Relationships>' % (PKG_REL_NS, body)


ROOT_RELS = relationships([("rId1", REL_TYPE, "officeDocument", "xl/workbook.xml")])


def sheet_xml(rows, extra_before="", extra_after="", dimension="A1"):
    return (DECL + '<worksheet xmlns="%s" xmlns:r="%s">' % (MAIN_NS, REL_NS)
            + '<dimension ref="%s"/>' % dimension + extra_before
            + "<sheetData>%s</sheetData>" % rows + extra_after + "</worksheet>")


def write_zip(path, parts):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts:
            z.writestr(name, text.encode("utf-8") if isinstance(text, str) else text)


# ---- a hand-made package holding every kind of cell --------------------------------

STYLES = (DECL + '<styleSheet xmlns="%s">' % MAIN_NS
          + '<numFmts count="3"><numFmt numFmtId="164" formatCode="dd.mm.yyyy hh:mm"/>'
          + '<numFmt numFmtId="165" formatCode="0.00&quot; m&quot;"/>'
          + '<numFmt numFmtId="166" formatCode="[Red]0.00"/></numFmts>'
          + '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
          + '<fills count="2"><fill><patternFill patternType="none"/></fill>'
          + '<fill><patternFill patternType="gray125"/></fill></fills>'
          + '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
          + '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
          + '<cellXfs count="6">'
          + '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
          + '<xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>'
          + '<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>'
          + '<xf numFmtId="165" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>'
          + '<xf numFmtId="166" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1">'
          + '<alignment horizontal="center"/></xf>'
          + '<xf numFmtId="20" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>'
          + "</cellXfs>"
          + '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
          + "</styleSheet>")

SHARED = (DECL + '<sst xmlns="%s" count="4" uniqueCount="4">' % MAIN_NS
          + "<si><t>Текст</t></si>"
          + '<si><r><rPr><b/></rPr><t>Жирный</t></r><r><t xml:space="preserve"> и обычный</t></r>'
          + "<rPh sb=\"0\" eb=\"1\"><t>ФОНЕТИКА</t></rPh></si>"
          + "<si><t>a_x000D_b_x005F_x0041_</t></si>"
          + "<si><t>other</t></si>"
          + "</sst>")

KINDS_ROWS = (
    '<row r="1" spans="1:2"><c r="A1"><v>12.5</v></c><c r="B1" s="4"><v>7</v></c></row>'
    '<row r="2"><c r="A2" t="s"><v>0</v></c></row>'
    '<row r="3"><c r="A3" t="inlineStr"><is><t>Строка</t></is></c></row>'
    '<row r="4"><c r="A4" t="s"><v>1</v></c></row>'
    '<row r="5"><c r="A5" s="1"><v>45382</v></c></row>'
    '<row r="6"><c r="A6" s="2"><v>45382.104166666664</v></c></row>'
    '<row r="7"><c r="A7" t="b"><v>1</v></c></row>'
    '<row r="8"><c r="A8" t="e"><v>#DIV/0!</v></c></row>'
    '<row r="9"><c r="A9"><f>A1*2</f><v>25</v></c></row>'
    '<row r="10"><c r="A10" t="str"><f>"o"&amp;"k"</f><v>ok</v></c></row>'
    '<row r="11"><c r="A11"><v>-100</v></c></row>'
    '<row r="12"><c r="A12" s="3"><v>3.5</v></c></row>'
    '<row r="13"><c r="A13" s="4"><v>4.25</v></c></row>'
    '<row r="14"><c r="A14" s="1"/></row>'
    '<row r="15"><c r="A15" s="5"><v>0.5</v></c></row>'
    '<row r="16"><c r="A16" t="s"><v>2</v></c></row>'
    '<row r="17"><c r="A17" t="d"><v>2024-10-27T03:15:00</v></c></row>'
    '<row r="20"><c><v>1</v></c><c><v>2</v></c></row>'
    '<row><c r="A21"><v>3</v></c></row>'
    '<row r="30" s="1" customFormat="1"/>'
)

KINDS_NAMES = (
    "<definedNames>"
    '<definedName name="period">Лист1!$B$3</definedName>'
    "<definedName name=\"GROUP\">'Лист1'!$C$4:$D$5</definedName>"
    '<definedName name="start" localSheetId="2">Second!$C$3</definedName>'
    '<definedName name="start">Лист1!$B$7</definedName>'
    '<definedName name="whole_column">Лист1!$E:$E</definedName>'
    '<definedName name="other">Second!$A$1</definedName>'
    '<definedName name="broken">#REF!</definedName>'
    '<definedName name="constant">0.5</definedName>'
    "</definedNames>"
)


def kinds_workbook(path, date1904=False, rows=KINDS_ROWS):
    workbook = (DECL + '<workbook xmlns="%s" xmlns:r="%s">' % (MAIN_NS, REL_NS)
                + ('<workbookPr date1904="1"/>' if date1904 else "<workbookPr/>")
                + "<sheets>"
                + '<sheet name="Диаграмма" sheetId="3" r:id="rId3"/>'
                + '<sheet name="Лист1" sheetId="1" r:id="rId1"/>'
                + '<sheet name="Second" sheetId="2" r:id="rId2"/>'
                + "</sheets>" + KINDS_NAMES + '<calcPr calcId="191029"/></workbook>')
    wb_rels = relationships([
        ("rId1", REL_TYPE, "worksheet", "worksheets/sheet1.xml"),
        ("rId2", REL_TYPE, "worksheet", "/xl/worksheets/sheet2.xml"),
        ("rId3", REL_TYPE, "chartsheet", "chartsheets/sheet1.xml"),
        ("rId4", REL_TYPE, "styles", "styles.xml"),
        ("rId5", REL_TYPE, "sharedStrings", "sharedStrings.xml"),
        ("rId6", REL_TYPE, "calcChain", "calcChain.xml"),
    ])
    cols = '<cols><col min="3" max="3" width="12" style="1" customWidth="1"/></cols>'
    merge = '<mergeCells count="1"><mergeCell ref="D1:E1"/></mergeCells>'
    chart = (DECL + '<chartsheet xmlns="%s" xmlns:r="%s"><sheetPr/>' % (MAIN_NS, REL_NS)
             + '<sheetViews><sheetView workbookViewId="0"/></sheetViews></chartsheet>')
    calc_chain = DECL + '<calcChain xmlns="%s"><c r="A9" i="2"/><c r="A10"/></calcChain>' % MAIN_NS
    parts = [
        ("[Content_Types].xml", content_types([
            ("xl/workbook.xml", CT + "sheet.main+xml"),
            ("xl/worksheets/sheet1.xml", CT + "worksheet+xml"),
            ("xl/worksheets/sheet2.xml", CT + "worksheet+xml"),
            ("xl/chartsheets/sheet1.xml", CT + "chartsheet+xml"),
            ("xl/styles.xml", CT + "styles+xml"),
            ("xl/sharedStrings.xml", CT + "sharedStrings+xml"),
            ("xl/calcChain.xml", CT + "calcChain+xml"),
        ])),
        ("_rels/.rels", ROOT_RELS),
        ("xl/workbook.xml", workbook),
        ("xl/_rels/workbook.xml.rels", wb_rels),
        ("xl/worksheets/sheet1.xml", sheet_xml(rows, cols, merge, "A1:B30")),
        ("xl/worksheets/sheet2.xml", sheet_xml('<row r="1"><c r="A1" t="s"><v>3</v></c></row>')),
        ("xl/chartsheets/sheet1.xml", chart),
        ("xl/chartsheets/_rels/sheet1.xml.rels", relationships([])),
        ("xl/styles.xml", STYLES),
        ("xl/sharedStrings.xml", SHARED),
        ("xl/calcChain.xml", calc_chain),
        ("docProps/custom.xml", DECL + "<Properties><unknown>kept as it is</unknown></Properties>"),
    ]
    write_zip(path, parts)


def minimal_workbook(path, sheet_rows, workbook_extra="", content_type=CT + "sheet.main+xml",
                     sheet_text=None, other_sheets=()):
    """No styles, no shared strings: the sheet "Sheet1" of `sheet_rows` (or of
    the whole part `sheet_text`), then a sheet of each (name, rows) of
    `other_sheets`."""
    sheets = [("Sheet1", sheet_text or sheet_xml(sheet_rows))]
    sheets += [(name, sheet_xml(rows)) for name, rows in other_sheets]
    numbered = list(enumerate(sheets, 1))
    workbook = (DECL + '<workbook xmlns="%s" xmlns:r="%s">' % (MAIN_NS, REL_NS) + "<sheets>"
                + "".join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (name, n, n)
                          for n, (name, _) in numbered)
                + "</sheets>" + workbook_extra + "</workbook>")
    write_zip(path, [
        ("[Content_Types].xml", content_types(
            [("xl/workbook.xml", content_type)]
            + [("xl/worksheets/sheet%d.xml" % n, CT + "worksheet+xml") for n, _ in numbered])),
        ("_rels/.rels", ROOT_RELS),
        ("xl/workbook.xml", workbook),
        ("xl/_rels/workbook.xml.rels", relationships(
            [("rId%d" % n, REL_TYPE, "worksheet", "worksheets/sheet%d.xml" % n)
             for n, _ in numbered])),
    ] + [("xl/worksheets/sheet%d.xml" % n, text) for n, (_, text) in numbered])


# ---- a workbook as a spreadsheet program writes it (openpyxl) ----------------------

def report_template(path):
    import openpyxl
    from openpyxl.styles import Font, numbers
    from openpyxl.workbook.defined_name import DefinedName

    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Лист1"
    ws["A1"] = "Квадрол: отчёт за сутки"
    ws["A1"].font = Font(bold=True, size=14)
    ws["A2"] = "Дата"
    ws["B2"] = datetime.date(2000, 1, 1)  # replaced by the report
    ws["A3"] = "Группа"
    ws["A5"] = "Час"
    ws["B5"] = "РД"
    ws["C5"] = "ППП"
    ws["D5"] = "Факт"
    for hour in range(24):
        ws.cell(row=6 + hour, column=1, value=hour + 1)
        for column in (2, 3, 4):
            ws.cell(row=6 + hour, column=column).number_format = "0.000"
    ws["A30"] = "Итого"
    ws["D30"] = "=SUM(D6:D29)"
    ws["F2"] = 2.5
    ws["F3"] = True
    ws["F4"] = "=F2*4"
    ws.column_dimensions["A"].width = 18
    ws.merge_cells("A1:D1")
    for name, ref in (("period", "$B$2"), ("group", "$B$3"), ("start", "$B$6")):
        wb.defined_names.append(DefinedName(name=name, attr_text="'Лист1'!" + ref))
    other = wb.create_sheet("Справка")
    other["A1"] = "Не изменять"
    wb.save(path)
    as_spreadsheet_program_writes(path, {"<f>SUM(D6:D29)</f><v></v>": "<f>SUM(D6:D29)</f><v>0</v>",
                                         "<f>F2*4</f><v></v>": "<f>F2*4</f><v>10</v>"})


def as_spreadsheet_program_writes(path, cached):
    """openpyxl writes text as inline strings and formulas without results;
    a spreadsheet program keeps text in the shared string table and stores
    each formula's last result. Rewrites the package that way."""
    import html
    import re

    with zipfile.ZipFile(path) as z:
        items = [(i, z.read(i.filename)) for i in z.infolist()]
    strings = []
    index = {}

    def share(match):
        text = html.unescape(match.group(2))
        if text not in index:
            index[text] = len(strings)
            strings.append(text)
        return '<c %st="s"><v>%d</v></c>' % (match.group(1), index[text])

    inline = re.compile(r'<c ([^>]*?)t="inlineStr"><is><t(?: [^>]*)?>(.*?)</t></is></c>')
    out = []
    for info, data in items:
        if info.filename.startswith("xl/worksheets/sheet"):
            text = data.decode("utf-8")
            for old, new in cached.items():
                if old in text:
                    text = text.replace(old, new)
            text = inline.sub(share, text)
            data = text.encode("utf-8")
        out.append((info, data))
    sst = (DECL + '<sst xmlns="%s" count="%d" uniqueCount="%d">' % (MAIN_NS, len(strings), len(strings))
           + "".join('<si><t xml:space="preserve">%s</t></si>' % html.escape(t, quote=False)
                     for t in strings) + "</sst>")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for info, data in out:
            if info.filename == "[Content_Types].xml":
                data = data.replace(b"</Types>", ('<Override PartName="/xl/sharedStrings.xml" '
                                                  'ContentType="%ssharedStrings+xml"/></Types>' % CT).encode())
            elif info.filename == "xl/_rels/workbook.xml.rels":
                data = data.replace(b"</Relationships>", (
                    '<Relationship Id="rIdShared" Type="%ssharedStrings" Target="sharedStrings.xml"/>'
                    "</Relationships>" % REL_TYPE).encode())
            z.writestr(info, data)
        z.writestr("xl/sharedStrings.xml", sst)


# ---- records of a legacy workbook stream --------------------------------------------

BOF, EOF, FILEPASS, BOUNDSHEET, INTERFACEHDR = 0x0809, 0x000A, 0x002F, 0x0085, 0x00E1


def biff_records(data, pos=0):
    """(offset, id, payload) of each record from `pos` to the end of the stream
    (the zeros that pad the stream read as empty records of id 0)."""
    while pos + 4 <= len(data):
        rid, length = struct.unpack("<HH", data[pos:pos + 4])
        yield pos, rid, data[pos + 4:pos + 4 + length]
        pos += 4 + length


def encrypted_after_file_pass(data):
    """Scrambles what an encrypted workbook encrypts: the data of every record
    after FILEPASS but BOF, FILEPASS, INTERFACEHDR and the stream offset that
    opens each BOUNDSHEET record. Record headers stay readable."""
    import random

    keystream = random.Random(20)
    out = bytearray(data)
    seen_file_pass = False
    for offset, rid, payload in biff_records(data):
        if rid == FILEPASS:
            seen_file_pass = True
            continue
        if not seen_file_pass or rid in (BOF, INTERFACEHDR) or not payload:
            continue
        first = 4 if rid == BOUNDSHEET else 0
        for i in range(offset + 4 + first, offset + 4 + len(payload)):
            out[i] ^= keystream.randrange(1, 256)
    return bytes(out)


def with_embedded_chart(data):
    """Inserts an embedded chart (a chart substream: BOF of type 0x20 ... EOF)
    before the EOF of the first worksheet, as a spreadsheet program saves a
    chart that stands on the sheet, and moves the stream offsets of the
    BOUNDSHEET records of the sheets after it."""
    chart = (struct.pack("<HHHHHHII", BOF, 16, 0x0600, 0x0020, 0x0DBB, 0x07CC, 0, 0x06)
             + struct.pack("<HH", 0x1002, 16) + struct.pack("<4i", 0, 0, 0x01E00000, 0x00F00000)
             + struct.pack("<HH", 0x1033, 0)  # BEGIN
             + struct.pack("<HH", 0x1034, 0)  # END
             + struct.pack("<HH", EOF, 0))
    depth = 0
    insert_at = None
    for offset, rid, _ in biff_records(data):
        if rid == BOF:
            depth += 1
        elif rid == EOF:
            depth -= 1
            if depth == 0 and insert_at is None and offset > 0:
                # the EOF of the globals passes; the next one ends the first sheet
                insert_at = -1
            elif depth == 0 and insert_at == -1:
                insert_at = offset
                break
    assert insert_at and insert_at > 0
    out = bytearray(data[:insert_at] + chart + data[insert_at:])
    for offset, rid, payload in biff_records(bytes(out)):
        if rid == EOF and offset < insert_at:
            break
        if rid == BOUNDSHEET:
            position = struct.unpack("<I", payload[:4])[0]
            if position > insert_at:
                out[offset + 4:offset + 8] = struct.pack("<I", position + len(chart))
    return bytes(out)


# ---- legacy .xls (xlwt) --------------------------------------------------------------

def legacy_workbook(path, dates_1904=False, password=False):
    import xlwt
    from xlwt import BIFFRecords

    original_formula = BIFFRecords.FormulaRecord.__init__

    def formula_with_result(self, row, col, xf_index, rpn, calc_flags=0):
        # xlwt stores no result; store the one a spreadsheet program would have
        # (the only formula is A1*2 with A1 = 12.5).
        self._rec_data = struct.pack("<3HdHL", row, col, xf_index, 25.0, calc_flags & 3, 0) + rpn

    original_biff = xlwt.Workbook.get_biff_data

    def with_file_pass(self):
        # A FILEPASS record right after BOF, as an encrypted workbook has; it
        # takes the room of the records after it so that offsets stay right.
        data = original_biff(self)
        length = struct.unpack("<H", data[2:4])[0]
        start = pos = 4 + length
        while pos - start < 62:
            pos += 4 + struct.unpack("<H", data[pos + 2:pos + 4])[0]
        span = pos - start
        file_pass = struct.pack("<HH", 0x002F, 54) + struct.pack("<HHH", 1, 1, 1) + b"\0" * 48
        filler = struct.pack("<HH", 0x005C, span - 62) + b" " * (span - 62)
        return encrypted_after_file_pass(data[:start] + file_pass + filler + data[pos:])

    BIFFRecords.FormulaRecord.__init__ = formula_with_result
    if password:
        xlwt.Workbook.get_biff_data = with_file_pass
    try:
        wb = xlwt.Workbook(encoding="utf-8")
        wb.dates_1904 = dates_1904
        ws = wb.add_sheet("Лист1")
        ws.write(0, 0, 12.5)
        ws.write(1, 0, "Текст")
        ws.write(4, 0, datetime.date(2024, 3, 31), xlwt.easyxf(num_format_str="dd.mm.yyyy"))
        ws.write(5, 0, datetime.datetime(2024, 3, 31, 2, 30), xlwt.easyxf(num_format_str="dd.mm.yyyy hh:mm"))
        ws.write(6, 0, True)
        ws.row(7).set_cell_error(0, "#DIV/0!")
        ws.write(8, 0, xlwt.Formula("A1*2"))
        ws.write(10, 0, -100)
        ws.write(11, 0, 3.5, xlwt.easyxf(num_format_str='0.00" m"'))
        ws.write(14, 0, datetime.time(12, 0), xlwt.easyxf(num_format_str="hh:mm"))
        ws.write(19, 1, 2)
        other = wb.add_sheet("Second")
        other.write(0, 0, "other")
        wb.save(path)
    finally:
        BIFFRecords.FormulaRecord.__init__ = original_formula
        xlwt.Workbook.get_biff_data = original_biff


# ---- an encrypted .xlsx: an OLE compound file with the encrypted package ------------

def compound_file(path, streams):
    """A version 3 compound file with top-level streams of at least 4096 bytes each."""
    sector = 512
    end, free, fat_mark = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD
    body = []
    fat = []
    starts = []
    for name, data in streams:
        data = data.ljust(4096, b"\0")
        data += b"\0" * (-len(data) % sector)
        count = len(data) // sector
        starts.append((name, len(fat), len(data)))
        fat += [len(fat) + i + 1 for i in range(count - 1)] + [end]
        body.append(data)
    directory_sector = len(fat)
    fat.append(end)
    fat_sector = len(fat)
    fat.append(fat_mark)
    fat += [free] * (-len(fat) % (sector // 4))

    def entry(name, kind, left, right, child, start, size):
        encoded = (name + "\0").encode("utf-16-le")
        return (encoded.ljust(64, b"\0") + struct.pack("<HBB", len(encoded), kind, 1)
                + struct.pack("<III", left, right, child) + b"\0" * 16 + b"\0" * 4
                + b"\0" * 16 + struct.pack("<IQ", start, size))

    entries = [entry("Root Entry", 5, free, free, 1, end, 0)]
    for i, (name, start, size) in enumerate(starts):
        right = i + 2 if i + 1 < len(starts) else free
        entries.append(entry(name, 2, free, right, free, start, size))
    directory = b"".join(entries).ljust(sector, b"\0")
    header = (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
              + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6
              + struct.pack("<IIIIIIII", 0, 1, directory_sector, 0, 4096, end, 0, end)
              + struct.pack("<I", 0))
    difat = [fat_sector] + [free] * 108
    header += struct.pack("<109I", *difat)
    assert len(header) == 512
    fat_bytes = struct.pack("<%dI" % len(fat), *fat)
    with open(path, "wb") as f:
        f.write(header + b"".join(body) + directory + fat_bytes)


# ---- a package whose one part unpacks to far more than any workbook needs -----------

def zip_bomb(path, unpacked_mib=200):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", content_types([
            ("xl/workbook.xml", CT + "sheet.main+xml"),
            ("xl/worksheets/sheet1.xml", CT + "worksheet+xml")]))
        z.writestr("_rels/.rels", ROOT_RELS)
        z.writestr("xl/workbook.xml", DECL + '<workbook xmlns="%s" xmlns:r="%s"><sheets>'
                   '<sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>' % (MAIN_NS, REL_NS))
        z.writestr("xl/_rels/workbook.xml.rels",
                   relationships([("rId1", REL_TYPE, "worksheet", "worksheets/sheet1.xml")]))
        with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as part:
            part.write((DECL + '<worksheet xmlns="%s"><sheetData>' % MAIN_NS).encode())
            chunk = b" " * (1024 * 1024)
            for _ in range(unpacked_mib):
                part.write(chunk)
            part.write(b"</sheetData></worksheet>")


def prefixed_workbook(path):
    """Elements with a namespace prefix and a sheet part in UTF-16, as some
    other writers make them."""
    workbook = (DECL + '<x:workbook xmlns:x="%s" xmlns:r="%s">' % (MAIN_NS, REL_NS)
                + '<x:sheets><x:sheet name="Data" sheetId="1" r:id="rId1"/></x:sheets>'
                + '<x:definedNames><x:definedName name="start">Data!$B$2</x:definedName>'
                + "</x:definedNames></x:workbook>")
    sheet = ('<?xml version="1.0" encoding="UTF-16"?>\n<x:worksheet xmlns:x="%s">' % MAIN_NS
             + '<x:sheetData><x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>Привет</x:t></x:is>'
             + "</x:c></x:row></x:sheetData></x:worksheet>")
    write_zip(path, [
        ("[Content_Types].xml", content_types([
            ("xl/workbook.xml", CT + "sheet.main+xml"),
            ("xl/worksheets/sheet1.xml", CT + "worksheet+xml")])),
        ("_rels/.rels", ROOT_RELS),
        ("xl/workbook.xml", workbook),
        ("xl/_rels/workbook.xml.rels",
         relationships([("rId1", REL_TYPE, "worksheet", "worksheets/sheet1.xml")])),
        ("xl/worksheets/sheet1.xml", b"\xff\xfe" + sheet.encode("utf-16-le")),
    ])

# ---- workbooks of the hourly import (plan and contract volume) --------------------
#
# The plan block starts at B3 (hour h in row 2 + h), the contract block at D5
# (hour h in row 4 + h); a short block at the foot of the sheet ends at the
# sheet's last row (hours 1 to 7 fit, hour 8 is beyond the sheet). The kinds of
# the plan block, by hour: number, empty, text, date, -100, formula with its
# cached result, text in C form, truth value, error, 0, text "-100", text in
# Russian form, numbers, and hour 24 apart from hour 23.

PLAN_FIRST_ROW = 3
RD_FIRST_ROW = 5


def plan_cells():
    """(hour, kind, value) of the plan block."""
    cells = [
        (1, "number", 101.5),
        (2, "empty", None),
        (3, "text", "abc"),
        (4, "date", datetime.date(2024, 3, 31)),
        (5, "number", -100),
        (6, "formula", ("B3*2", 203.0)),
        (7, "text", "12.5"),
        (8, "bool", True),
        (9, "error", "#N/A"),
        (10, "number", 0),
        (11, "text", "-100"),
        (12, "text", "7,5"),
    ]
    cells += [(h, "number", 100 + h) for h in range(13, 24)]
    cells.append((24, "number", 124.25))
    return cells


def rd_cells():
    return [(h, "number", 200 + h) for h in range(1, 25) if h != 2]


def plan_xlsx(path):
    """Hand-made package: shared strings, a date style, inline nothing."""
    strings = []

    def shared(text):
        if text not in strings:
            strings.append(text)
        return strings.index(text)

    def cell_xml(ref, kind, value):
        if kind == "number":
            return '<c r="%s"><v>%r</v></c>' % (ref, value)
        if kind == "text":
            return '<c r="%s" t="s"><v>%d</v></c>' % (ref, shared(value))
        if kind == "date":
            serial = (value - datetime.date(1899, 12, 30)).days
            return '<c r="%s" s="1"><v>%d</v></c>' % (ref, serial)
        if kind == "formula":
            return '<c r="%s"><f>%s</f><v>%r</v></c>' % (ref, value[0], value[1])
        if kind == "bool":
            return '<c r="%s" t="b"><v>%d</v></c>' % (ref, 1 if value else 0)
        if kind == "error":
            return '<c r="%s" t="e"><v>%s</v></c>' % (ref, value)
        return ""

    rows = {}
    for hour, kind, value in plan_cells():
        row = PLAN_FIRST_ROW + hour - 1
        rows.setdefault(row, []).append((2, cell_xml("B%d" % row, kind, value)))
    for hour, kind, value in rd_cells():
        row = RD_FIRST_ROW + hour - 1
        rows.setdefault(row, []).append((4, cell_xml("D%d" % row, kind, value)))
    rows.setdefault(1, []).append((1, cell_xml("A1", "text", "План на сутки")))
    for i in range(7):
        row = 1048570 + i
        rows.setdefault(row, []).append((2, cell_xml("B%d" % row, "number", i + 1)))
    body = "".join('<row r="%d">%s</row>' % (r, "".join(c for _, c in sorted(rows[r])))
                   for r in sorted(rows))
    sst = (DECL + '<sst xmlns="%s" count="%d" uniqueCount="%d">' % (MAIN_NS, len(strings), len(strings))
           + "".join("<si><t>%s</t></si>" % t for t in strings) + "</sst>")
    workbook = (DECL + '<workbook xmlns="%s" xmlns:r="%s">' % (MAIN_NS, REL_NS)
                + '<sheets><sheet name="План" sheetId="1" r:id="rId1"/>'
                + '<sheet name="Другой" sheetId="2" r:id="rId2"/></sheets></workbook>')
    write_zip(path, [
        ("[Content_Types].xml", content_types([
            ("xl/workbook.xml", CT + "sheet.main+xml"),
            ("xl/worksheets/sheet1.xml", CT + "worksheet+xml"),
            ("xl/worksheets/sheet2.xml", CT + "worksheet+xml"),
            ("xl/styles.xml", CT + "styles+xml"),
            ("xl/sharedStrings.xml", CT + "sharedStrings+xml")])),
        ("_rels/.rels", ROOT_RELS),
        ("xl/workbook.xml", workbook),
        ("xl/_rels/workbook.xml.rels", relationships([
            ("rId1", REL_TYPE, "worksheet", "worksheets/sheet1.xml"),
            ("rId2", REL_TYPE, "worksheet", "worksheets/sheet2.xml"),
            ("rId3", REL_TYPE, "styles", "styles.xml"),
            ("rId4", REL_TYPE, "sharedStrings", "sharedStrings.xml")])),
        ("xl/worksheets/sheet1.xml", sheet_xml(body, dimension="A1:D1048576")),
        ("xl/worksheets/sheet2.xml", sheet_xml('<row r="3"><c r="B3"><v>999</v></c></row>')),
        ("xl/styles.xml", STYLES),
        ("xl/sharedStrings.xml", sst),
    ])


def plan_app_xlsx(path):
    """The same cells as a spreadsheet program writes them (openpyxl, text in
    the shared string table, cached formula results), with number styles."""
    import openpyxl
    from openpyxl.styles import Font

    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "План"
    ws["A1"] = "План на сутки"
    ws["A1"].font = Font(bold=True)
    for hour, kind, value in plan_cells():
        cell = ws.cell(row=PLAN_FIRST_ROW + hour - 1, column=2)
        if kind == "empty":
            continue
        if kind == "formula":
            cell.value = "=" + value[0]
        else:
            cell.value = value
        if kind == "number":
            cell.number_format = "0.00"
        elif kind == "date":
            cell.number_format = "dd.mm.yyyy"
    for hour, kind, value in rd_cells():
        ws.cell(row=RD_FIRST_ROW + hour - 1, column=4, value=value).number_format = "#,##0.000"
    wb.create_sheet("Другой")["B3"] = 999
    wb.save(path)
    as_spreadsheet_program_writes(path, {"<f>B3*2</f><v></v>": "<f>B3*2</f><v>203</v>"})


def formulas_without_results(path):
    """Formulas as libraries and scripts write them, without their last
    results (an empty value element): one among the plan's numbers, one on a
    second sheet."""
    import openpyxl

    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "План"
    for hour in range(1, 25):
        ws.cell(row=PLAN_FIRST_ROW + hour - 1, column=2, value=100 + hour)
    ws["B5"] = "=B3*2"
    wb.create_sheet("Расчёт")["A1"] = "=План!B3+1"
    wb.save(path)
    with zipfile.ZipFile(path) as z:
        sheet = z.read("xl/worksheets/sheet1.xml").decode("utf-8")
    assert "<f>B3*2</f><v></v>" in sheet or "<f>B3*2</f><v/>" in sheet, sheet


def library_day_cells():
    """(row, column, value) of a day as a script writes it with a library:
    a title and the hours as text labels down column A, the plan in B3:B26
    with formulas at hours 3 and 4 (a spreadsheet program shows 202 and 203),
    the contract volume in D5:D28 with a formula at hour 5 (shown: 403).
    Values that start with "=" are formulas."""
    cells = [(1, 1, "План на сутки"), (2, 1, "Час"), (2, 2, "ППП"), (4, 4, "РД")]
    for hour in range(1, 25):
        cells.append((PLAN_FIRST_ROW + hour - 1, 1, "%02d:00-%02d:00" % (hour - 1, hour % 24)))
        plan = {3: "=B3*2", 4: "=B3*2+1"}.get(hour, 100 + hour)
        cells.append((PLAN_FIRST_ROW + hour - 1, 2, plan))
        rd = "=D5+D6" if hour == 5 else 200 + hour
        cells.append((RD_FIRST_ROW + hour - 1, 4, rd))
    return cells


def library_day_xlsx(path):
    """As openpyxl writes it: every formula without its last result."""
    import openpyxl

    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "План"
    for row, column, value in library_day_cells():
        ws.cell(row=row, column=column, value=value)
    wb.save(path)
    with zipfile.ZipFile(path) as z:
        sheet = z.read("xl/worksheets/sheet1.xml").decode("utf-8")
    assert sheet.count("</f><v></v>") == 3, sheet


def library_day_xls(path):
    """As xlwt writes it: every formula with an empty text standing for its
    result, which the format has no way to leave out."""
    import xlwt

    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("План")
    for row, column, value in library_day_cells():
        if isinstance(value, str) and value.startswith("="):
            value = xlwt.Formula(value[1:])
        ws.write(row - 1, column - 1, value)
    wb.save(path)


def formula_kinds(path):
    """Formula cells with and without their last results, next to a value
    element without text in a cell without a formula."""
    minimal_workbook(path, '<row r="1"><c r="A1" t="str"><f>""</f><v></v></c></row>'
                           '<row r="2"><c r="A2" t="str"><f>"x"</f></c></row>'
                           '<row r="3"><c r="A3"><v></v></c></row>'
                           '<row r="4"><c r="A4" t="b"><f>TRUE()</f><v/></c></row>'
                           '<row r="5"><c r="A5" t="e"><f>NA()</f><v>#N/A</v></c></row>')


def damaged_second_sheet(path):
    """A readable first sheet (a formula there has no value element at all)
    and a second whose number cell holds no number."""
    minimal_workbook(path, '<row r="3"><c r="B3"><v>101</v></c></row>'
                           '<row r="4"><c r="B4"><v>102</v></c></row>'
                           '<row r="5"><c r="B5"><f>B3*2</f></c></row>',
                     other_sheets=[("Другой", '<row r="1"><c r="A1"><v>abc</v></c></row>')])


def plan_xls(path, chart=False):
    """The plan cells in a legacy workbook; with `chart` a line chart stands
    on the plan's sheet."""
    import xlwt
    from xlwt import BIFFRecords

    original_formula = BIFFRecords.FormulaRecord.__init__
    original_biff = xlwt.Workbook.get_biff_data

    def formula_with_result(self, row, col, xf_index, rpn, calc_flags=0):
        # xlwt stores no result; store the one a spreadsheet program would have.
        self._rec_data = struct.pack("<3HdHL", row, col, xf_index, 203.0, calc_flags & 3, 0) + rpn

    BIFFRecords.FormulaRecord.__init__ = formula_with_result
    if chart:
        xlwt.Workbook.get_biff_data = lambda self: with_embedded_chart(original_biff(self))
    try:
        wb = xlwt.Workbook(encoding="utf-8")
        ws = wb.add_sheet("План")
        ws.write(0, 0, "План на сутки")
        date_style = xlwt.easyxf(num_format_str="dd.mm.yyyy")
        for hour, kind, value in plan_cells():
            row = PLAN_FIRST_ROW + hour - 2  # zero-based
            if kind == "empty":
                continue
            if kind == "formula":
                ws.write(row, 1, xlwt.Formula(value[0]))
            elif kind == "error":
                ws.row(row).set_cell_error(1, 0x2A)  # #N/A, which xlwt knows by code only
            elif kind == "date":
                ws.write(row, 1, value, date_style)
            else:
                ws.write(row, 1, value)
        for hour, kind, value in rd_cells():
            ws.write(RD_FIRST_ROW + hour - 2, 3, value)
        for i in range(7):
            ws.write(65529 + i, 1, i + 1)
        wb.add_sheet("Другой").write(2, 1, 999)
        wb.save(path)
    finally:
        BIFFRecords.FormulaRecord.__init__ = original_formula
        xlwt.Workbook.get_biff_data = original_biff


def make_all(out):
    os.makedirs(out, exist_ok=True)
    p = lambda name: os.path.join(out, name)
    if os.path.exists(p(".complete")):
        os.remove(p(".complete"))
    kinds_workbook(p("kinds.xlsx"))
    kinds_workbook(p("kinds1904.xlsx"), date1904=True,
                   rows='<row r="1"><c r="A1" s="1"><v>0</v></c><c r="B1" s="1"><v>43920</v></c></row>')
    minimal_workbook(p("minimal.xlsx"), '<row r="1"><c r="A1"><v>1</v></c></row>')
    minimal_workbook(p("template.xltx"), '<row r="1"><c r="A1"><v>1</v></c></row>',
                     content_type=CT + "template.main+xml")
    minimal_workbook(p("macros.xlsm"), '<row r="1"><c r="A1"><v>1</v></c></row>',
                     content_type="application/vnd.ms-excel.sheet.macroEnabled.main+xml")
    minimal_workbook(p("shared_formula.xlsx"),
                     '<row r="1"><c r="A1"><f t="shared" ref="A1:A2" si="0">B1*2</f><v>0</v></c>'
                     '<c r="B1"><v>0</v></c></row>'
                     '<row r="2"><c r="A2"><f t="shared" si="0"/><v>0</v></c>'
                     '<c r="C2"><f t="array" ref="C2:C3">B1:B2</f><v>0</v></c></row>')
    prefixed_workbook(p("prefixed.xlsx"))
    report_template(p("Квадрол.xlsx"))
    # The report template the programs deliver, whole and without "start".
    sys.dont_write_bytecode = True  # nothing written into the source tree
    import make_report_template
    make_report_template.write(p("report_template.xlsx"))
    make_report_template.write(p("report_without_start.xlsx"), without=("start",))
    legacy_workbook(p("kinds.xls"))
    legacy_workbook(p("kinds1904.xls"), dates_1904=True)
    legacy_workbook(p("encrypted.xls"), password=True)
    compound_file(p("encrypted.xlsx"), [
        ("EncryptionInfo", b"\x04\x00\x04\x00\x40\x00\x00\x00" + b"<encryption/>"),
        ("EncryptedPackage", b"\x10\x00\x00\x00\x00\x00\x00\x00" + os.urandom(64)),
    ])
    compound_file(p("compound_not_workbook.xls"), [("WordDocument", b"not a workbook")])
    with open(p("text.xlsx"), "w", encoding="utf-8") as f:
        f.write("Это не книга, а текстовый файл\n")
    with zipfile.ZipFile(p("plain_zip.xlsx"), "w") as z:
        z.writestr("readme.txt", "just a zip")
    with open(p("kinds.xlsx"), "rb") as f:
        whole = f.read()
    with open(p("truncated.xlsx"), "wb") as f:
        f.write(whole[: len(whole) // 2])
    with open(p("kinds.xls"), "rb") as f:
        legacy = f.read()
    with open(p("truncated.xls"), "wb") as f:
        f.write(legacy[:1024])
    minimal_workbook(p("bad_xml.xlsx"), '<row r="1"><c r="A1"><v>1</v></row>')
    minimal_workbook(p("dtd.xlsx"), "", sheet_text=(
        '<?xml version="1.0"?><!DOCTYPE worksheet [<!ENTITY a "aaaaaaaaaa">]>'
        '<worksheet xmlns="%s"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>&a;</t></is>'
        '</c></row></sheetData></worksheet>' % MAIN_NS))
    plan_xlsx(p("plan.xlsx"))
    plan_app_xlsx(p("plan_app.xlsx"))
    plan_xls(p("plan.xls"))
    plan_xls(p("plan_chart.xls"), chart=True)
    formulas_without_results(p("formulas_without_results.xlsx"))
    damaged_second_sheet(p("damaged_second_sheet.xlsx"))
    library_day_xlsx(p("library_day.xlsx"))
    library_day_xls(p("library_day.xls"))
    formula_kinds(p("formula_kinds.xlsx"))
    zip_bomb(p("bomb.xlsx"))
    # A file beyond the size limit, without writing its bytes (sparse).
    with open(p("huge.xlsx"), "wb") as f:
        f.write(b"PK\x03\x04")
        f.truncate(65 * 1024 * 1024)
    with open(p(".complete"), "w") as f:
        f.write("made\n")


def dump(path):
    import openpyxl
    wb = openpyxl.load_workbook(path, data_only=True)
    for ws in wb.worksheets:
        for row in ws.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                value = cell.value
                kind = type(value).__name__
                if isinstance(value, datetime.datetime):
                    value = value.strftime("%Y-%m-%d %H:%M:%S")
                print("%s!%s\t%s\t%s" % (ws.title, cell.coordinate, kind, value))
    for name in wb.defined_names.definedName:
        print("name\t%s\t%s" % (name.name, name.attr_text))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--dump":
        dump(sys.argv[2])
    elif len(sys.argv) == 2:
        # A test run of its own (tools/test.sh) keeps its workbooks apart from
        # other runs on the same build folder.
        make_all(os.environ.get("KVADROL_RUN_WORKBOOKS") or sys.argv[1])
    else:
        sys.exit(__doc__)
