// The .xlsx package: read with QuaZip and QXmlStreamReader, written back as
// a new package in which only the changed parts differ.

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QBuffer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <map>

#include "spreadsheet_backend.h"
#include "spreadsheet_xml.h"

namespace platform::spreadsheet {

namespace {

// ---- relationship and content types ------------------------------------------

const QString kOfficeDocumentRel = QStringLiteral("/officeDocument");
// These suffixes are compared with endsWith against a relationship's Type, so any type URI that
// ends in the same path matches, whatever namespace precedes it.
const QString kWorksheetRel = QStringLiteral("/worksheet");
const QString kStylesRel = QStringLiteral("/styles");
const QString kSharedStringsRel = QStringLiteral("/sharedStrings");
const QString kCalcChainRel = QStringLiteral("/calcChain");

// ReadWorkbook accepts a workbook root element in either of these two namespaces and refuses any
// other root with NotWorkbook.
const QString kMainNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString kStrictMainNamespace =
    QStringLiteral("http://purl.oclc.org/ooxml/spreadsheetml/main");
// Used only when saving a workbook that had no styles part and gained a date format, to register
// the newly created styles part.
const QString kStylesRelType =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles");
const QString kStylesContentType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
// On save, an Override carrying the template type for the workbook part is rewritten to this type,
// so the saved package opens as an ordinary workbook.
const QString kWorkbookContentType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
const QString kTemplateContentType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml");

// Text of the styles part made when the workbook has none; ReadStyles parses it like any read
// part, so cellXfs_ is valid and xf 0 exists.
const QString kMinimalStyles = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
    "</cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "</cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>");
// Base xf that DateStyle copies when a cell's style index lies outside the read cellXfs list, for
// example a negative or too large s attribute.
const QString kDefaultXf =
    QStringLiteral("<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>");

// Never returns, so callers need no return value or break after it; OpenPackage and UseSheet add
// the file path.
[[noreturn]] void Damaged(const QString& detail) {
    throw OpenFault{OpenFault::Kind::Damaged, detail};
}

// Exact match only: "1" and "true" are true; "TRUE", " 1", "0" and an empty value are false.
bool IsTrue(QStringView value) {
    return value == u"1" || value == u"true";
}

// Gives the fallback for an empty or non-integer value: ToInt(u"", -1) is -1, ToInt(u"12", 0) is
// 12, ToInt(u"x", 0) is 0.
int ToInt(QStringView value, int fallback) {
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok ? n : fallback;
}

// Folder of a part name ("xl/worksheets/sheet1.xml" -> "xl/worksheets/").
QString FolderOf(const QString& part) {
    // A part name without a slash lies at the package root, so its folder is the empty string.
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; for a root part such as "a.xml", slash is
// -1, so mid(0) keeps the whole name and the result is "_rels/a.xml.rels".
QString RelsPartOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return FolderOf(part) + QStringLiteral("_rels/") + part.mid(slash + 1) +
           QStringLiteral(".rels");
}

// Part name a relationship target points at, from the part that holds it.
QString ResolveTarget(const QString& source, const QString& target) {
    // Percent escapes are decoded first so that "%20" matches a stored name with a space; the
    // result never starts with a slash, as entry names don't.
    QString path = QUrl::fromPercentEncoding(target.toUtf8());
    QStringList segments;
    // An absolute target starts from the package root; a relative one from the source's folder.
    // The root relationships pass "/" as source, whose folder splits to no segments.
    if (!path.startsWith(u'/')) {
        segments = FolderOf(source).split(u'/', Qt::SkipEmptyParts);
    }
    // Example: source "xl/workbook.xml" with target "../customXml/item1.xml" starts at ["xl"],
    // pops it for "..", and gives "customXml/item1.xml"; a ".." above the root is dropped without
    // failing.
    for (const QString& segment : path.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == u"..") {
            if (!segments.isEmpty()) {
                segments.removeLast();
            }
        } else if (segment != u".") {
            segments.append(segment);
        }
    }
    return segments.join(u'/');
}

// One Relationship element; span covers the whole element so SavedBytes can delete it (the
// calcChain link) by replacing the span with nothing.
struct Relationship {
    QString id;
    QString type;
    QString target;  // resolved part name; empty for an external target
    Span span;
};

// A decoded XML part: text is what all spans index into, and form is what DecodeXml reported,
// handed back to EncodeXml so a rewritten part keeps the form it was read in.
struct XmlPart {
    QString name;
    XmlForm form;
    QString text;
};

// ---- cells -----------------------------------------------------------------------

enum class FormulaKind : quint8 { None, Plain, SharedMaster, Block };

// One c element as read or as written; raw holds start, end of start tag and end in the sheet
// text, used to copy an untouched cell verbatim and to keep its extra attributes when rewritten.
struct CellRecord {
    CellValue value;
    Span raw;  // invalid for a cell written in this session
    int style = 0;
    FormulaKind formula = FormulaKind::None;
    // False when the element had no r attribute; its column then came from the running count, and
    // RowText inserts an explicit r when copying it.
    bool hasRef = true;
    bool changed = false;
    // Empty for a cell cleared without a style: RowText then writes nothing for it and SheetText
    // leaves it out of the dimension.
    QString newXml;  // the written cell
};

// One row element; cells is ordered by column, so a rebuilt row lists its cells in ascending
// column order as the format expects.
struct RowRecord {
    Span raw;  // invalid for a row made in this session
    QString qualifiedName;
    bool hasRef = true;
    int style = 0;
    bool customFormat = false;
    bool changed = false;
    std::map<int, CellRecord> cells;
    // Written after the cells when the row is rebuilt, so each non-cell child survives in its
    // original text.
    QList<Span> others;  // children other than cells (extLst)
};

// A col range with a non-zero style, taken from its min and max attributes; StyleForNewCell uses
// it to format cells made in an empty spot.
struct ColumnStyle {
    int first = 0;
    int last = 0;
    int style = 0;
};

// An inclusive rectangle: a block from B2 to C3 contains B2, C2, B3 and C3.
struct CellBlock {
    CellPosition first;
    CellPosition last;
    bool Contains(CellPosition p) const {
        return p.column >= first.column && p.column <= last.column && p.row >= first.row &&
               p.row <= last.row;
    }
};

// One worksheet; until loaded is true only name, workbookIndex and part are set, and rows is
// empty.
struct SheetRecord {
    QString name;
    // Counts every sheet element in the workbook, chart and dialog sheets too, so it can differ
    // from the record's index in sheets_.
    int workbookIndex = 0;  // position among all sheets, as localSheetId counts
    QString part;           // the sheet's part in the package
    bool loaded = false;    // read when first used
    XmlPart xml;
    QString prefix;  // namespace prefix of the sheet's elements ("" or "x:")
    // start and tagEnd come from the opening tag, end from the closing one; SheetText replaces the
    // whole span with rebuilt rows.
    Span sheetData;
    // Span of the dimension element, invalid when the sheet has none; its ref is rewritten from
    // the cells present at save.
    Span dimension;
    std::map<int, RowRecord> rows;
    QList<ColumnStyle> columnStyles;
    QList<CellBlock> formulaBlocks;  // multi-cell array formulas and data tables
    bool changed = false;
};

// A defined name; localSheet is -1 for a workbook-wide name, also when localSheetId is missing or
// not an integer.
struct DefinedName {
    QString name;
    int localSheet = -1;
    QString formula;
};

// "A1" of a cell element, or "A1:C3" of a formula's range.
std::optional<CellPosition> ParseRef(QStringView ref) {
    // Only upper-case letters and no "$" signs match, and the pattern is anchored, so callers
    // split a range at its colon first.
    static const QRegularExpression pattern(QStringLiteral("^([A-Z]{1,3})([0-9]{1,7})$"));
    const auto match = pattern.match(ref);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    int column = 0;
    // Letters count in base 26 from 1: "AB12" gives A = 1, then 1 × 26 + 2 = 28, so column 28, row
    // 12.
    for (const QChar c : match.capturedView(1)) {
        column = column * 26 + (c.unicode() - u'A' + 1);
    }
    const int row = match.capturedView(2).toInt();
    // Row 0 and any cell beyond kPackageMaxCell are refused like text that doesn't match.
    if (column > kPackageMaxCell.column || row < 1 || row > kPackageMaxCell.row) {
        return std::nullopt;
    }
    return CellPosition{column, row};
}

// Builds the r attribute of a written cell and the parts of the dimension ref.
QString RefOf(CellPosition p) {
    return ColumnName(p.column) + QString::number(p.row);
}

// Shortest text that reads back as the same double, so a written number keeps its value exactly.
QString NumberText(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A reference of a defined name: its sheet and the first cell of its first
// area ("Лист1!$B$3", "'My sheet'!$B$3:$D$5", "Sheet1!$B:$B").
struct NameTarget {
    QString sheet;
    CellPosition cell;
};

// Example: "'My sheet'!$B$3:$D$5" gives sheet "My sheet" and cell B3, that is column 2, row 3; any
// text that is not one sheet and a cell or range gives nullopt.
std::optional<NameTarget> ParseNameTarget(QString formula) {
    formula = formula.trimmed();
    if (formula.startsWith(u'=')) {
        formula.remove(0, 1);
    }
    NameTarget target;
    qsizetype i = 0;
    // Inside quotes a doubled quote stands for one, so "'It''s'!A1" gives sheet "It's"; quotes
    // that never close give nullopt.
    if (formula.startsWith(u'\'')) {
        i = 1;
        while (true) {
            if (i >= formula.size()) {
                return std::nullopt;
            }
            if (formula.at(i) == u'\'') {
                if (i + 1 < formula.size() && formula.at(i + 1) == u'\'') {
                    target.sheet += u'\'';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            target.sheet += formula.at(i++);
        }
        if (i >= formula.size() || formula.at(i) != u'!') {
            return std::nullopt;
        }
        ++i;
    } else {
        // An unquoted reference needs a non-empty sheet name before the first "!", free of
        // brackets, colon, quotes, parentheses and the other listed signs.
        const qsizetype bang = formula.indexOf(u'!');
        if (bang <= 0) {
            return std::nullopt;
        }
        target.sheet = formula.left(bang);
        i = bang + 1;
        static const QRegularExpression plainSheet(QStringLiteral("^[^\\[\\]:'\"()*?/\\\\,;]+$"));
        if (!plainSheet.match(target.sheet).hasMatch()) {
            return std::nullopt;
        }
    }
    if (target.sheet.contains(u'[') || target.sheet.contains(u':')) {
        return std::nullopt;  // another workbook, or several sheets
    }
    QStringView rest = QStringView(formula).mid(i);
    // A name with several areas is reduced to its first area.
    const qsizetype comma = rest.indexOf(u',');
    if (comma >= 0) {
        rest = rest.left(comma);
    }
    const qsizetype colon = rest.indexOf(u':');
    const QStringView first = colon >= 0 ? rest.left(colon) : rest;
    // Both parts are optional so whole columns and rows match: "$B" alone gives column 2 with row
    // 1, and "$3" alone gives column 1, row 3.
    static const QRegularExpression cellPattern(
        QStringLiteral("^\\$?([A-Za-z]{1,3})?\\$?([0-9]{1,7})?$"));
    const auto match = cellPattern.match(first);
    if (first.isEmpty() || !match.hasMatch()) {
        return std::nullopt;
    }
    const QStringView letters = match.capturedView(1);
    const QStringView digits = match.capturedView(2);
    if (letters.isEmpty() && digits.isEmpty()) {
        return std::nullopt;
    }
    int column = 1;
    if (!letters.isEmpty()) {
        column = 0;
        for (const QChar c : letters) {
            // Unlike ParseRef, lower-case column letters are accepted by upper-casing each one.
            column = column * 26 + (c.toUpper().unicode() - u'A' + 1);
        }
    }
    const int row = digits.isEmpty() ? 1 : digits.toInt();
    if (column > kPackageMaxCell.column || row < 1 || row > kPackageMaxCell.row) {
        return std::nullopt;
    }
    target.cell = {column, row};
    return target;
}

// ---- the package -------------------------------------------------------------------

class Package final : public Backend {
  public:
    // Reads the package and the workbook at once, throwing OpenFault when the data is no readable
    // workbook; OpenPackage wraps the faults with the file path.
    Package(const QByteArray& data, const QString& path, const SpreadsheetLimits& limits);

    QStringList WorksheetNames() const override;
    CellPosition MaxCell() const override { return kPackageMaxCell; }
    // Loads a sheet on first use. Cell and SetCell work on the rows map, which stays empty until
    // the sheet is loaded, so only the first sheet can be used without this call.
    void UseSheet(int sheet) override;
    CellValue Cell(int sheet, CellPosition cell) const override;
    void SetCell(int sheet, CellPosition cell, const CellValue& value) override;
    CellPosition NamedCell(int sheet, const QString& name) const override;
    bool CanSave() const override { return true; }
    QByteArray SavedBytes() const override;

  private:
    // A zip entry as read: name keeps its original case and time its stored timestamp, both reused
    // when the package is written again.
    struct Entry {
        QString name;
        QByteArray data;
        QDateTime time;
    };

    void Unpack(const QByteArray& data);
    const Entry* Find(const QString& part) const;
    XmlPart ReadXml(const QString& part) const;
    QList<Relationship> ReadRelationships(const QString& source, XmlPart* rels, Span* end) const;
    void ReadContentTypes();
    void ReadWorkbook();
    void ReadStyles(const QString& part);
    void ReadSharedStrings(const QString& part);
    // Reads a worksheet's part; a sheet that cannot be read stays unread.
    void LoadSheet(SheetRecord& sheet);
    void ReadSheet(SheetRecord& sheet);
    // Reads a row element; gives its number.
    int ReadRow(XmlScanner& scanner, SheetRecord& sheet, int nextRow);
    void ReadCell(XmlScanner& scanner, SheetRecord& sheet, RowRecord& row, int* nextColumn);

    int StyleForNewCell(const SheetRecord& sheet, CellPosition cell) const;
    int DateStyle(int base, const QDateTime& value);
    QString CellXml(const SheetRecord& sheet, const CellRecord& old, CellPosition cell,
                    const CellValue& value, int style) const;
    QString SheetText(const SheetRecord& sheet) const;
    QString RowText(const SheetRecord& sheet, int index, const RowRecord& row) const;
    QString StylesText() const;

    QString path_;
    SpreadsheetLimits limits_;
    QList<Entry> entries_;
    // Keys are lower-cased so lookups ignore case, as part names in a package do.
    QHash<QString, int> entryIndex_;  // lower-case part name -> entries_
    // Cells read across all loaded sheets, checked against limits_.maxCells; LoadSheet restores it
    // when a sheet fails to load.
    qint64 cellCount_ = 0;

    XmlPart contentTypes_;
    // Override spans let SavedBytes delete the calcChain's Override or rewrite the workbook's
    // content type in place.
    QHash<QString, Span> overrides_;  // lower-case part name -> Override element
    // Content type of each Override, keyed like overrides_; SavedBytes checks it for macro-enabled
    // and template workbooks.
    QHash<QString, QString> overrideTypes_;
    // Its start is where SavedBytes inserts the Override of a newly created styles part.
    Span typesEnd_;  // the closing tag of <Types>

    QString workbookPart_;
    XmlPart workbook_;
    bool date1904_ = false;
    // Span of an existing calcPr element, invalid when the workbook has none.
    Span calcPr_;
    // Offset just after the last closing tag of sheets, functionGroups, externalReferences or
    // definedNames, where a new calcPr is inserted; -1 if none was seen.
    qsizetype calcPrInsert_ = -1;
    // Prefix of the workbook root, so an inserted calcPr uses the same namespace prefix.
    QString workbookPrefix_;
    QList<DefinedName> names_;
    // Chart and dialog sheets are left out, so the index callers pass counts worksheets only.
    QList<SheetRecord> sheets_;  // worksheets only, in workbook order

    XmlPart workbookRels_;
    QList<Relationship> workbookRelList_;
    // Closing tag of the workbook's Relationships element; its start is where a new styles
    // relationship goes, and it is invalid when the workbook has no relationships part.
    Span relsEnd_;

    // Styles: the xf list of cell formats and where to add to it.
    XmlPart styles_;
    bool stylesCreated_ = false;
    // One span per xf in cellXfs; a cell's s attribute indexes this list.
    QList<Span> xfSpans_;
    // Parallel to xfSpans_ followed by addedXfs_: whether each style index shows a date, so
    // ReadCell turns those numbers into dates.
    QList<bool> xfIsDate_;
    Span cellXfs_;
    QString cellXfsQualifiedName_;
    // New xf elements, numbered after the read ones and appended to cellXfs by StylesText at save.
    QList<QString> addedXfs_;
    // Key is base style in the high 32 bits and built-in format in the low 32, so each
    // base-and-format pair gets one added xf however many cells use it.
    QHash<quint64, int> dateStyles_;

    // Indexed by the value of a cell of type "s"; only read, since written text goes inline.
    QStringList sharedStrings_;

    QString calcChainPart_;
    // Set when a cell that held a formula is overwritten; SavedBytes then drops the calculation
    // chain.
    bool formulaReplaced_ = false;
    // Set by any SetCell; SavedBytes then asks for a full calculation on load.
    bool anyChange_ = false;
};

// The order matters: [Content_Types].xml must exist before the root relationships are read, and
// the first internal officeDocument relationship names the workbook part.
Package::Package(const QByteArray& data, const QString& path, const SpreadsheetLimits& limits)
    : path_(path), limits_(limits) {
    Unpack(data);
    if (!Find(QStringLiteral("[Content_Types].xml"))) {
        throw OpenFault{OpenFault::Kind::NotWorkbook, {}};
    }
    ReadContentTypes();
    const QList<Relationship> rootRels = ReadRelationships(QString(), nullptr, nullptr);
    for (const Relationship& r : rootRels) {
        if (r.type.endsWith(kOfficeDocumentRel) && !r.target.isEmpty()) {
            workbookPart_ = r.target;
            break;
        }
    }
    if (workbookPart_.isEmpty() || !Find(workbookPart_)) {
        throw OpenFault{OpenFault::Kind::NotWorkbook, {}};
    }
    ReadWorkbook();
}

// Reads every entry into memory, enforcing the part count before reading and the byte limits after
// each chunk, so an oversized entry stops early instead of being unpacked whole.
void Package::Unpack(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip)) {
        Damaged(QStringLiteral("архив zip не читается"));
    }
    // The entry count comes from the central directory, so too many parts are refused before any
    // data is read.
    if (zip.getEntriesCount() > limits_.maxParts) {
        throw OpenFault{OpenFault::Kind::TooLarge, {}};
    }
    qint64 total = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            Damaged(QStringLiteral("оглавление архива не читается"));
        }
        if (info.isEncrypted()) {
            throw OpenFault{OpenFault::Kind::Protected, {}};
        }
        if (info.name.endsWith(u'/')) {
            continue;  // a folder entry holds nothing
        }
        // Names are compared case-insensitively, so "xl/Styles.xml" and "xl/styles.xml" count as
        // the same part written twice.
        const QString key = info.name.toLower();
        if (entryIndex_.contains(key)) {
            Damaged(QStringLiteral("часть %1 записана дважды").arg(info.name));
        }
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly)) {
            Damaged(QStringLiteral("часть %1 не читается").arg(info.name));
        }
        QByteArray bytes;
        char chunk[65536];
        while (true) {
            const qint64 n = file.read(chunk, sizeof chunk);
            if (n < 0) {
                Damaged(QStringLiteral("часть %1 не читается").arg(info.name));
            }
            if (n == 0) {
                break;
            }
            bytes.append(chunk, n);
            // Counts bytes actually decompressed, not the sizes the archive claims, so both limits
            // hold whatever the directory says.
            total += n;
            if (bytes.size() > limits_.maxPartBytes || total > limits_.maxUnpackedBytes) {
                throw OpenFault{OpenFault::Kind::TooLarge, {}};
            }
        }
        file.close();
        // Errors reported on closing an entry, such as a bad checksum, mark that part damaged.
        if (file.getZipError() != UNZ_OK) {
            Damaged(QStringLiteral("часть %1 повреждена").arg(info.name));
        }
        entryIndex_.insert(key, int(entries_.size()));
        entries_.append({info.name, bytes, info.dateTime});
    }
    // The loop also stops when stepping to the next entry fails, so the archive's error state
    // tells a read error from the end of the directory.
    if (zip.getZipError() != UNZ_OK) {
        Damaged(QStringLiteral("архив zip не читается"));
    }
}

// Case-insensitive lookup; the pointer stays valid because entries_ changes only in Unpack.
const Package::Entry* Package::Find(const QString& part) const {
    const auto it = entryIndex_.constFind(part.toLower());
    return it == entryIndex_.constEnd() ? nullptr : &entries_.at(*it);
}

// A missing part or undecodable XML becomes a Damaged fault that names the part.
XmlPart Package::ReadXml(const QString& part) const {
    const Entry* entry = Find(part);
    if (!entry) {
        Damaged(QStringLiteral("нет части %1").arg(part));
    }
    XmlPart xml;
    xml.name = entry->name;
    try {
        xml.text = DecodeXml(entry->data, &xml.form);
    } catch (const XmlFault& fault) {
        Damaged(QStringLiteral("часть %1: %2").arg(part, fault.detail));
    }
    return xml;
}

// An empty source means the package's root relationships. A missing relationships part gives an
// empty list, not a fault; rels and end, when given, receive the part and its closing tag for
// later edits.
QList<Relationship> Package::ReadRelationships(const QString& source, XmlPart* rels,
                                               Span* end) const {
    const QString relsPart = source.isEmpty() ? QStringLiteral("_rels/.rels") : RelsPartOf(source);
    QList<Relationship> list;
    if (!Find(relsPart)) {
        return list;
    }
    XmlPart xml = ReadXml(relsPart);
    XmlScanner scanner(relsPart, xml.text);
    int depth = 0;
    while (scanner.Next()) {
        if (scanner.IsStart()) {
            ++depth;
            // Only Relationship elements directly under the root count; SkipElement consumes the
            // element up to its end, so depth is stepped back by hand.
            if (depth == 2 && scanner.Name() == u"Relationship") {
                const auto attributes = scanner.Reader().attributes();
                Relationship r;
                r.id = attributes.value(QStringLiteral("Id")).toString();
                r.type = attributes.value(QStringLiteral("Type")).toString();
                // External targets keep an empty target, so nothing resolves them to a part in the
                // package.
                if (attributes.value(QStringLiteral("TargetMode")) != u"External") {
                    r.target = ResolveTarget(source.isEmpty() ? QStringLiteral("/") : source,
                                             attributes.value(QStringLiteral("Target")).toString());
                }
                r.span = scanner.SkipElement();
                --depth;
                list.append(r);
            }
        } else if (scanner.IsEnd()) {
            // The closing tag at depth 1 is the root's; start, tagEnd and end are set so that an
            // insertion at start lands just before it.
            if (depth == 1 && end) {
                *end = {scanner.TagStart(), scanner.Offset(), scanner.Offset()};
            }
            --depth;
        }
    }
    if (rels) {
        *rels = xml;
    }
    return list;
}

// Records each Override's content type and span; Default elements are not looked at.
void Package::ReadContentTypes() {
    contentTypes_ = ReadXml(QStringLiteral("[Content_Types].xml"));
    try {
        XmlScanner scanner(contentTypes_.name, contentTypes_.text);
        int depth = 0;
        while (scanner.Next()) {
            if (scanner.IsStart()) {
                ++depth;
                if (depth == 2 && scanner.Name() == u"Override") {
                    const auto attributes = scanner.Reader().attributes();
                    // "/xl/workbook.xml" loses its leading slash and is lower-cased to
                    // "xl/workbook.xml", the same form as the entry keys.
                    const QString part =
                        attributes.value(QStringLiteral("PartName")).toString().mid(1).toLower();
                    overrideTypes_.insert(
                        part, attributes.value(QStringLiteral("ContentType")).toString());
                    overrides_.insert(part, scanner.SkipElement());
                    --depth;
                }
            } else if (scanner.IsEnd()) {
                if (depth == 1) {
                    typesEnd_ = {scanner.TagStart(), scanner.Offset(), scanner.Offset()};
                }
                --depth;
            }
        }
    } catch (const XmlFault& fault) {
        Damaged(fault.detail);
    }
}

// Collects sheets, defined names, the date system and calcPr from the workbook, finds styles,
// shared strings and calcChain through its relationships, then lists the worksheets and loads the
// first.
void Package::ReadWorkbook() {
    workbook_ = ReadXml(workbookPart_);
    struct SheetEntry {
        QString name;
        QString relId;
    };
    QList<SheetEntry> sheetEntries;
    try {
        workbookRelList_ = ReadRelationships(workbookPart_, &workbookRels_, &relsEnd_);
        XmlScanner scanner(workbookPart_, workbook_.text);
        int depth = 0;
        bool inNames = false;
        bool inSheets = false;
        while (scanner.Next()) {
            if (scanner.IsStart()) {
                ++depth;
                const QStringView name = scanner.Name();
                if (depth == 1) {
                    const QStringView ns = scanner.Reader().namespaceUri();
                    // A root of another name or namespace, for example a different document type,
                    // is refused as no workbook rather than as damaged.
                    if (name != u"workbook" ||
                        (ns != kMainNamespace && ns != kStrictMainNamespace)) {
                        throw OpenFault{OpenFault::Kind::NotWorkbook, {}};
                    }
                    workbookPrefix_ = PrefixOf(scanner.Reader().qualifiedName());
                } else if (depth == 2 && name == u"workbookPr") {
                    date1904_ =
                        IsTrue(scanner.Reader().attributes().value(QStringLiteral("date1904")));
                } else if (depth == 2 && name == u"calcPr") {
                    calcPr_ = scanner.SkipElement();
                    --depth;
                } else if (depth == 2 && name == u"definedNames") {
                    inNames = true;
                } else if (depth == 2 && name == u"sheets") {
                    inSheets = true;
                } else if (depth == 3 && inSheets && name == u"sheet") {
                    const auto attributes = scanner.Reader().attributes();
                    QString relId;
                    // The relationship id is taken from any attribute whose local name is id,
                    // whatever prefix it carries.
                    for (const auto& a : attributes) {
                        if (a.name() == u"id") {
                            relId = a.value().toString();
                        }
                    }
                    sheetEntries.append(
                        {attributes.value(QStringLiteral("name")).toString(), relId});
                } else if (depth == 3 && inNames && name == u"definedName") {
                    const auto attributes = scanner.Reader().attributes();
                    DefinedName dn;
                    dn.name = attributes.value(QStringLiteral("name")).toString();
                    dn.localSheet = ToInt(attributes.value(QStringLiteral("localSheetId")), -1);
                    // ElementText reads up to the element's end, so depth is stepped back as after
                    // SkipElement.
                    dn.formula = scanner.ElementText();
                    --depth;
                    names_.append(dn);
                }
            } else if (scanner.IsEnd()) {
                const QStringView name = scanner.Name();
                if (depth == 2) {
                    if (name == u"sheets" || name == u"functionGroups" ||
                        name == u"externalReferences" || name == u"definedNames") {
                        // Each of these closings moves the insertion point further down, so a new
                        // calcPr ends up after the last of them, as the schema orders them.
                        calcPrInsert_ = scanner.Offset();
                    }
                    inNames = inNames && name != u"definedNames";
                    inSheets = inSheets && name != u"sheets";
                }
                --depth;
            }
        }
    } catch (const XmlFault& fault) {
        Damaged(fault.detail);
    }

    QString stylesPart;
    QString sharedStringsPart;
    // When a type appears more than once, the last relationship of that type wins.
    for (const Relationship& r : workbookRelList_) {
        if (r.type.endsWith(kStylesRel)) {
            stylesPart = r.target;
        } else if (r.type.endsWith(kSharedStringsRel)) {
            sharedStringsPart = r.target;
        } else if (r.type.endsWith(kCalcChainRel)) {
            calcChainPart_ = r.target;
        }
    }
    // Without a styles part one is made from kMinimalStyles under a free name, styles.xml, then
    // styles2.xml, styles3.xml and so on; it is written only if a date format gets added.
    if (!stylesPart.isEmpty() && Find(stylesPart)) {
        ReadStyles(stylesPart);
    } else {
        stylesCreated_ = true;
        styles_.name = FolderOf(workbookPart_) + QStringLiteral("styles.xml");
        for (int n = 2; Find(styles_.name); ++n) {
            styles_.name = FolderOf(workbookPart_) + QStringLiteral("styles%1.xml").arg(n);
        }
        styles_.text = kMinimalStyles;
        // An empty part name makes ReadStyles parse the text already set instead of reading a
        // part.
        ReadStyles(QString());
    }
    if (!sharedStringsPart.isEmpty() && Find(sharedStringsPart)) {
        ReadSharedStrings(sharedStringsPart);
    }

    for (int i = 0; i < sheetEntries.size(); ++i) {
        const SheetEntry& entry = sheetEntries.at(i);
        const Relationship* rel = nullptr;
        // When several relationships share an id, the last one is used.
        for (const Relationship& r : workbookRelList_) {
            if (r.id == entry.relId) {
                rel = &r;
            }
        }
        if (!rel) {
            Damaged(QStringLiteral("лист «%1» без связи с частью книги").arg(entry.name));
        }
        if (!rel->type.endsWith(kWorksheetRel)) {
            // Skipping does not reset the count, so i stays the sheet's position among all sheets,
            // matching localSheetId.
            continue;  // chart and dialog sheets are no worksheets
        }
        SheetRecord sheet;
        sheet.name = entry.name;
        sheet.workbookIndex = i;
        sheet.part = rel->target;
        sheets_.append(std::move(sheet));
    }
    // The other worksheets are read when they are used, so that a fault in
    // one of them keeps no one from the sheets that can be read. The first
    // is the one the programs read: a workbook whose first worksheet cannot
    // be read is refused at once.
    if (!sheets_.isEmpty()) {
        LoadSheet(sheets_.first());
    }
}

// Reads into a fresh record and moves it in only on success, so a sheet that fails keeps its name
// and part, stays unloaded and is read again on the next use.
void Package::LoadSheet(SheetRecord& sheet) {
    if (sheet.loaded) {
        return;
    }
    SheetRecord read;
    read.name = sheet.name;
    read.workbookIndex = sheet.workbookIndex;
    read.part = sheet.part;
    const qint64 cellsBefore = cellCount_;
    try {
        read.xml = ReadXml(read.part);
        ReadSheet(read);
    } catch (...) {
        // The failed sheet's cells leave the limit count, so they don't crowd out sheets loaded
        // later.
        cellCount_ = cellsBefore;
        throw;
    }
    read.loaded = true;
    sheet = std::move(read);
}

void Package::UseSheet(int sheet) {
    try {
        // The index goes through operator[] unchecked; callers pass a position in sheets_.
        LoadSheet(sheets_[sheet]);
    } catch (const OpenFault& fault) {
        throw OpenFaultError(fault, path_);
    }
}

// Builds xfSpans_, xfIsDate_ and the cellXfs spans; number formats are gathered first and dates
// decided after the scan, so numFmts may come before or after cellXfs.
void Package::ReadStyles(const QString& part) {
    if (!part.isEmpty()) {
        styles_ = ReadXml(part);
    }
    QHash<int, QString> formats;
    QList<int> xfFormats;
    try {
        XmlScanner scanner(styles_.name, styles_.text);
        int depth = 0;
        bool inCellXfs = false;
        while (scanner.Next()) {
            if (scanner.IsStart()) {
                ++depth;
                const QStringView name = scanner.Name();
                // A numFmt at depth 3 sits in numFmts; a missing or non-numeric numFmtId is stored
                // under -1.
                if (depth == 3 && name == u"numFmt") {
                    const auto attributes = scanner.Reader().attributes();
                    formats.insert(ToInt(attributes.value(QStringLiteral("numFmtId")), -1),
                                   attributes.value(QStringLiteral("formatCode")).toString());
                } else if (depth == 2 && name == u"cellXfs") {
                    inCellXfs = true;
                    cellXfs_.start = scanner.TagStart();
                    cellXfs_.tagEnd = scanner.Offset();
                    cellXfsQualifiedName_ = scanner.Reader().qualifiedName().toString();
                } else if (depth == 3 && inCellXfs && name == u"xf") {
                    // An xf without numFmtId uses format 0.
                    xfFormats.append(
                        ToInt(scanner.Reader().attributes().value(QStringLiteral("numFmtId")), 0));
                    xfSpans_.append(scanner.SkipElement());
                    --depth;
                }
            } else if (scanner.IsEnd()) {
                if (depth == 2 && inCellXfs) {
                    inCellXfs = false;
                    cellXfs_.end = scanner.Offset();
                }
                --depth;
            }
        }
    } catch (const XmlFault& fault) {
        Damaged(fault.detail);
    }
    for (const int id : xfFormats) {
        xfIsDate_.append(IsDateFormat(id, formats.value(id)));
    }
}

// Each si becomes one string, in order, so a cell's index finds its text; more strings than
// maxCells count as too large.
void Package::ReadSharedStrings(const QString& part) {
    const XmlPart xml = ReadXml(part);
    try {
        XmlScanner scanner(xml.name, xml.text);
        int depth = 0;
        while (scanner.Next()) {
            if (scanner.IsStart()) {
                ++depth;
                if (depth == 2 && scanner.Name() == u"si") {
                    sharedStrings_.append(
                        DecodeSpreadsheetString(scanner.CollectText(u"t", u"rPh")));
                    --depth;
                    if (sharedStrings_.size() > limits_.maxCells) {
                        throw OpenFault{OpenFault::Kind::TooLarge, {}};
                    }
                }
            } else if (scanner.IsEnd()) {
                --depth;
            }
        }
    } catch (const XmlFault& fault) {
        Damaged(fault.detail);
    }
}

// Records the root prefix, the dimension, styled columns and the sheetData span, and reads each
// row; a sheet without a closed sheetData is damaged.
void Package::ReadSheet(SheetRecord& sheet) {
    try {
        XmlScanner scanner(sheet.xml.name, sheet.xml.text);
        int depth = 0;
        int nextRow = 1;
        while (scanner.Next()) {
            if (scanner.IsEnd()) {
                if (depth == 2 && scanner.Name() == u"sheetData") {
                    sheet.sheetData.end = scanner.Offset();
                }
                --depth;
                continue;
            }
            if (!scanner.IsStart()) {
                continue;
            }
            ++depth;
            const QStringView name = scanner.Name();
            auto& reader = scanner.Reader();
            if (depth == 1) {
                sheet.prefix = PrefixOf(reader.qualifiedName());
            } else if (depth == 2 && name == u"dimension") {
                sheet.dimension = scanner.SkipElement();
                --depth;
            } else if (depth == 3 && name == u"col") {
                const auto attributes = reader.attributes();
                const int style = ToInt(attributes.value(QStringLiteral("style")), 0);
                if (style != 0) {
                    sheet.columnStyles.append({ToInt(attributes.value(QStringLiteral("min")), 0),
                                               ToInt(attributes.value(QStringLiteral("max")), 0),
                                               style});
                }
            } else if (depth == 2 && name == u"sheetData") {
                sheet.sheetData.start = scanner.TagStart();
                sheet.sheetData.tagEnd = scanner.Offset();
            } else if (depth == 3 && name == u"row") {
                // A row without r gets the number after the previous row: rows 4 and then one
                // without r give 5.
                nextRow = ReadRow(scanner, sheet, nextRow) + 1;
                --depth;
            }
        }
    } catch (const XmlFault& fault) {
        Damaged(fault.detail);
    }
    if (!sheet.sheetData.IsValid() || sheet.sheetData.end < 0) {
        Damaged(QStringLiteral("лист «%1» без области ячеек").arg(sheet.name));
    }
}

// A row with r takes that number and resets the count; one without it takes nextRow. Numbers out
// of range or repeated fail the scan.
int Package::ReadRow(XmlScanner& scanner, SheetRecord& sheet, int nextRow) {
    auto& reader = scanner.Reader();
    const auto attributes = reader.attributes();
    RowRecord row;
    row.raw.start = scanner.TagStart();
    row.raw.tagEnd = scanner.Offset();
    row.qualifiedName = reader.qualifiedName().toString();
    const QStringView r = attributes.value(QStringLiteral("r"));
    row.hasRef = !r.isEmpty();
    // A non-numeric r gives 0 and so fails the range check below.
    const int index = row.hasRef ? ToInt(r, 0) : nextRow;
    if (index < 1 || index > kPackageMaxCell.row) {
        scanner.Fail(QStringLiteral("неверный номер строки «%1»").arg(r));
    }
    if (sheet.rows.count(index)) {
        scanner.Fail(QStringLiteral("строка %1 записана дважды").arg(index));
    }
    row.style = ToInt(attributes.value(QStringLiteral("s")), 0);
    row.customFormat = IsTrue(attributes.value(QStringLiteral("customFormat")));
    int nextColumn = 1;
    while (true) {
        if (!scanner.Next()) {
            scanner.Fail(QStringLiteral("строка не закрыта"));
        }
        // Cells and other children are consumed whole, so the first end seen here is the row's own
        // closing tag.
        if (scanner.IsEnd()) {
            break;
        }
        if (!scanner.IsStart()) {
            continue;
        }
        if (scanner.Name() == u"c") {
            ReadCell(scanner, sheet, row, &nextColumn);
        } else {
            row.others.append(scanner.SkipElement());
        }
    }
    row.raw.end = scanner.Offset();
    sheet.rows.emplace(index, std::move(row));
    return index;
}

// Column comes from r or follows the previous cell: after <c r="C5"/>, a cell without r lands in
// column 4.
void Package::ReadCell(XmlScanner& scanner, SheetRecord& sheet, RowRecord& row, int* nextColumn) {
    auto& reader = scanner.Reader();
    const auto attributes = reader.attributes();
    CellRecord cell;
    cell.raw.start = scanner.TagStart();
    cell.raw.tagEnd = scanner.Offset();
    const QStringView r = attributes.value(QStringLiteral("r"));
    cell.hasRef = !r.isEmpty();
    int column = *nextColumn;
    if (cell.hasRef) {
        const auto position = ParseRef(r);
        if (!position) {
            scanner.Fail(QStringLiteral("неверный адрес ячейки «%1»").arg(r));
        }
        column = position->column;
    }
    if (column > kPackageMaxCell.column) {
        scanner.Fail(QStringLiteral("ячейка за последним столбцом"));
    }
    if (row.cells.count(column)) {
        scanner.Fail(QStringLiteral("ячейка %1 записана дважды").arg(ColumnName(column)));
    }
    // Counted before the value is read, so a sheet with too many cells stops at the first cell
    // over the limit.
    if (++cellCount_ > limits_.maxCells) {
        throw OpenFault{OpenFault::Kind::TooLarge, {}};
    }
    cell.style = ToInt(attributes.value(QStringLiteral("s")), 0);
    const QString type = attributes.value(QStringLiteral("t")).toString();
    QString v;
    bool hasV = false;
    QString inlineText;
    bool hasInline = false;
    int depth = 1;
    // depth counts open elements inside the cell; v, is and f are read to their ends, so only
    // unhandled elements' ends reach the decrement.
    while (depth > 0) {
        if (!scanner.Next()) {
            scanner.Fail(QStringLiteral("ячейка не закрыта"));
        }
        if (scanner.IsEnd()) {
            --depth;
            continue;
        }
        if (!scanner.IsStart()) {
            continue;
        }
        const QStringView name = scanner.Name();
        if (name == u"v") {
            v = scanner.ElementText();
            hasV = true;
        } else if (name == u"is") {
            inlineText = DecodeSpreadsheetString(scanner.CollectText(u"t", u"rPh"));
            hasInline = true;
        } else if (name == u"f") {
            const auto fa = reader.attributes();
            const QStringView kind = fa.value(QStringLiteral("t"));
            const QStringView ref = fa.value(QStringLiteral("ref"));
            cell.formula = FormulaKind::Plain;
            // A shared formula with a ref is the master other cells refer to; one without ref uses
            // another cell's formula and stays Plain.
            if (kind == u"shared" && !ref.isEmpty()) {
                cell.formula = FormulaKind::SharedMaster;
            } else if ((kind == u"array" || kind == u"dataTable") && !ref.isEmpty()) {
                const qsizetype colon = ref.indexOf(u':');
                const auto first = ParseRef(colon < 0 ? ref : ref.left(colon));
                const auto last = ParseRef(colon < 0 ? ref : ref.mid(colon + 1));
                // A single-cell array (ref "B2" or "B2:B2") stays Plain; only a multi-cell ref
                // becomes a block that protects all its cells.
                if (first && last && !(*first == *last)) {
                    cell.formula = FormulaKind::Block;
                    sheet.formulaBlocks.append({*first, *last});
                }
            }
            scanner.ElementText();
        } else {
            scanner.SkipElement();
        }
    }
    cell.raw.end = scanner.Offset();
    // A value element without text holds no value ("<v></v>"), but for a
    // formula's text result, which may be empty. A formula without a value
    // has not been calculated: programs that write formulas without
    // calculating them leave the value element empty or out.
    if (hasV && type != u"str" && v.trimmed().isEmpty()) {
        hasV = false;
    }
    // Such a cell reads as Uncalculated and keeps its formula kind, so SetCell can still refuse or
    // replace it.
    if (cell.formula != FormulaKind::None && !hasV) {
        cell.value = CellValue::Uncalculated();
        row.cells.emplace(column, std::move(cell));
        *nextColumn = column + 1;
        return;
    }

    if (type == u"s") {
        // A value outside the shared string list fails the scan; a cell without v keeps a default
        // value.
        if (hasV) {
            bool ok = false;
            const int index = v.trimmed().toInt(&ok);
            if (!ok || index < 0 || index >= sharedStrings_.size()) {
                scanner.Fail(QStringLiteral("нет общей строки «%1»").arg(v));
            }
            cell.value = CellValue::Text(sharedStrings_.at(index));
        }
    } else if (type == u"inlineStr") {
        if (hasInline) {
            cell.value = CellValue::Text(inlineText);
        }
    } else if (type == u"str") {
        cell.value = CellValue::Text(DecodeSpreadsheetString(v));
    } else if (type == u"b") {
        if (hasV) {
            cell.value = CellValue::Boolean(v.trimmed() == u"1" || v.trimmed() == u"true");
        }
    } else if (type == u"e") {
        if (hasV) {
            cell.value = CellValue::ErrorCode(v.trimmed());
        }
    } else if (type == u"d") {
        if (hasV) {
            // A full date-time is tried first; a date alone falls back to midnight of that day.
            QDateTime moment = QDateTime::fromString(v.trimmed(), Qt::ISODateWithMs);
            if (!moment.isValid()) {
                const QDate date = QDate::fromString(v.trimmed(), Qt::ISODate);
                moment = QDateTime(date, QTime(0, 0));
            }
            if (!moment.isValid()) {
                scanner.Fail(QStringLiteral("неверная дата «%1»").arg(v));
            }
            cell.value = CellValue::Date(moment);
        }
    } else if (type.isEmpty() || type == u"n") {
        if (hasV) {
            bool ok = false;
            const double number = v.trimmed().toDouble(&ok);
            if (!ok) {
                scanner.Fail(QStringLiteral("неверное число «%1»").arg(v));
            }
            cell.value = CellValue::Number(number);
            // A number with a date style becomes a Date when SerialToDateTime accepts it;
            // otherwise it stays a Number.
            if (cell.style >= 0 && cell.style < xfIsDate_.size() && xfIsDate_.at(cell.style)) {
                if (const auto date = SerialToDateTime(number, date1904_)) {
                    cell.value = CellValue::Date(*date);
                }
            }
        }
    } else {
        // Any other t value fails the scan, and with it the whole sheet.
        scanner.Fail(QStringLiteral("неизвестный вид ячейки «%1»").arg(type));
    }
    row.cells.emplace(column, std::move(cell));
    *nextColumn = column + 1;
}

// Names in workbook order, worksheets only, matching the indices the other methods take.
QStringList Package::WorksheetNames() const {
    QStringList names;
    for (const SheetRecord& sheet : sheets_) {
        names.append(sheet.name);
    }
    return names;
}

// A missing row or cell, or a sheet not yet loaded, gives a default CellValue.
CellValue Package::Cell(int sheet, CellPosition cell) const {
    const SheetRecord& s = sheets_.at(sheet);
    const auto row = s.rows.find(cell.row);
    if (row == s.rows.end()) {
        return {};
    }
    const auto c = row->second.cells.find(cell.column);
    return c == row->second.cells.end() ? CellValue() : c->second.value;
}

// The row's style applies only when the row has customFormat; else the first col range covering
// the column; else 0. Example: col min=2 max=4 style=5 and no custom row format give C7 style 5.
int Package::StyleForNewCell(const SheetRecord& sheet, CellPosition cell) const {
    const auto row = sheet.rows.find(cell.row);
    if (row != sheet.rows.end() && row->second.customFormat) {
        return row->second.style;
    }
    for (const ColumnStyle& c : sheet.columnStyles) {
        if (cell.column >= c.first && cell.column <= c.last) {
            return c.style;
        }
    }
    return 0;
}

// Keeps a base style that already shows a date; otherwise makes, or reuses from dateStyles_, a
// copy of the base xf with a built-in date format.
int Package::DateStyle(int base, const QDateTime& value) {
    if (base >= 0 && base < xfIsDate_.size() && xfIsDate_.at(base)) {
        return base;
    }
    const int format = BuiltInDateFormatFor(value);
    const quint64 key = (quint64(quint32(base)) << 32) | quint32(format);
    if (const auto it = dateStyles_.constFind(key); it != dateStyles_.constEnd()) {
        return *it;
    }
    if (!cellXfs_.IsValid()) {
        throw SpreadsheetError(
            QStringLiteral("В книге нет таблицы форматов ячеек: дату записать нельзя."));
    }
    // The base xf's text is copied with its child elements, so the new format keeps the base's
    // font, fill and border.
    const QString raw = base >= 0 && base < xfSpans_.size()
                            ? styles_.text.mid(xfSpans_.at(base).start,
                                               xfSpans_.at(base).end - xfSpans_.at(base).start)
                            : kDefaultXf;
    // tagEnd is just past the first ">", so the character two before it is "/" exactly when the xf
    // start tag is self-closing.
    const qsizetype tagEnd = raw.indexOf(u'>') + 1;
    const bool selfClosing = raw.at(tagEnd - 2) == u'/';
    QXmlStreamAttributes attributes = StartTagAttributes(QStringView(raw).left(tagEnd));
    QXmlStreamAttributes changed;
    bool hasApply = false;
    bool hasFormat = false;
    for (const QXmlStreamAttribute& a : attributes) {
        // numFmtId is replaced in place, applyNumberFormat forced to 1, and every other attribute
        // kept in order.
        if (a.qualifiedName() == u"numFmtId") {
            changed.append(a.qualifiedName().toString(), QString::number(format));
            hasFormat = true;
        } else if (a.qualifiedName() == u"applyNumberFormat") {
            changed.append(a.qualifiedName().toString(), QStringLiteral("1"));
            hasApply = true;
        } else {
            changed.append(a);
        }
    }
    if (!hasFormat) {
        // A missing numFmtId is put first, a missing applyNumberFormat last.
        changed.prepend(QXmlStreamAttribute(QStringLiteral("numFmtId"), QString::number(format)));
    }
    if (!hasApply) {
        changed.append(QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
    }
    // The element name is the text after "<" up to whitespace, "/" or ">", so a prefixed name such
    // as "x:xf" keeps its prefix.
    const QString qualifiedName =
        raw.mid(1).section(QRegularExpression(QStringLiteral("[\\s/>]")), 0, 0);
    const QString xf = StartTag(qualifiedName, changed, selfClosing) + raw.mid(tagEnd);
    // Indices follow on from the read xfs: with 12 read and none added, the first new style is 12,
    // the next 13.
    const int index = int(xfSpans_.size() + addedXfs_.size());
    addedXfs_.append(xf);
    xfIsDate_.append(true);
    dateStyles_.insert(key, index);
    return index;
}

// Builds the c element for a new value: r, then s when not 0, then t for text, booleans and
// errors; numbers and dates need no t.
QString Package::CellXml(const SheetRecord& sheet, const CellRecord& old, CellPosition cell,
                         const CellValue& value, int style) const {
    const QString c = sheet.prefix + QStringLiteral("c");
    const QString v = sheet.prefix + QStringLiteral("v");
    QXmlStreamAttributes attributes;
    attributes.append(QStringLiteral("r"), RefOf(cell));
    if (style != 0) {
        attributes.append(QStringLiteral("s"), QString::number(style));
    }
    switch (value.kind) {
        case CellValue::Kind::Text:
            attributes.append(QStringLiteral("t"), QStringLiteral("inlineStr"));
            break;
        case CellValue::Kind::Boolean:
            attributes.append(QStringLiteral("t"), QStringLiteral("b"));
            break;
        case CellValue::Kind::Error:
            attributes.append(QStringLiteral("t"), QStringLiteral("e"));
            break;
        default:
            break;
    }
    if (old.raw.IsValid()) {
        // Keep what the cell carried beyond its value (e.g. a phonetic flag).
        const auto kept = StartTagAttributes(
            QStringView(sheet.xml.text).mid(old.raw.start, old.raw.tagEnd - old.raw.start));
        for (const QXmlStreamAttribute& a : kept) {
            const QStringView n = a.qualifiedName();
            // r, s and t are written anew, and cm and vm are dropped along with the old value;
            // other attributes follow the new ones.
            if (n != u"r" && n != u"s" && n != u"t" && n != u"cm" && n != u"vm") {
                attributes.append(a);
            }
        }
    }
    const auto element = [&](const QString& name, const QString& text) {
        return QLatin1Char('<') + name + QLatin1Char('>') + text + QLatin1String("</") + name +
               QLatin1Char('>');
    };
    QString body;
    switch (value.kind) {
        case CellValue::Kind::Empty:
        case CellValue::Kind::Uncalculated:  // refused before it gets here
            // With style 0 the empty string drops the cell; with a style a self-closing c keeps
            // its format.
            return style == 0 ? QString() : StartTag(c, attributes, true);
        case CellValue::Kind::Number:
            body = element(v, NumberText(value.number));
            break;
        case CellValue::Kind::Date:
            // A date is written as a serial number in the workbook's own date system, 1900 or
            // 1904.
            body = element(v, NumberText(DateTimeToSerial(value.dateTime, date1904_)));
            break;
        case CellValue::Kind::Boolean:
            body = element(v, value.boolean ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        case CellValue::Kind::Error:
            body = element(v, EscapeXml(value.text, false));
            break;
        case CellValue::Kind::Text: {
            const QString t = sheet.prefix + QStringLiteral("t");
            // Text is written inline with preserved spaces, so writing never touches the shared
            // strings part.
            body = QLatin1Char('<') + sheet.prefix + QStringLiteral("is><") + t +
                   QStringLiteral(" xml:space=\"preserve\">") +
                   EscapeXml(EncodeSpreadsheetString(value.text), false) + QLatin1String("</") + t +
                   QLatin1String("></") + sheet.prefix + QStringLiteral("is>");
            break;
        }
    }
    return StartTag(c, attributes, false) + body + QLatin1String("</") + c + QLatin1Char('>');
}

// Refuses cells in multi-cell formula blocks and shared masters, checks dates, then records the
// new cell XML; nothing is written until SavedBytes.
void Package::SetCell(int sheetIndex, CellPosition cell, const CellValue& value) {
    SheetRecord& sheet = sheets_[sheetIndex];
    for (const CellBlock& block : sheet.formulaBlocks) {
        if (block.Contains(cell)) {
            throw SpreadsheetError(
                QStringLiteral("Ячейка %1 листа «%2» входит в формулу массива: её нельзя изменить.")
                    .arg(RefOf(cell), sheet.name));
        }
    }
    CellValue stored = value;
    if (value.kind == CellValue::Kind::Date) {
        // The date is converted to a serial and back; when no day or another day returns, the
        // workbook's date system cannot hold it and the write is refused.
        const double serial = DateTimeToSerial(value.dateTime, date1904_);
        const auto back = SerialToDateTime(serial, date1904_);
        if (!back || back->date() != value.dateTime.date()) {
            throw SpreadsheetError(
                QStringLiteral("Дату %1 нельзя записать в ячейку: книга хранит даты с %2 года.")
                    .arg(value.dateTime.toString(QStringLiteral("dd.MM.yyyy")))
                    .arg(date1904_ ? 1904 : 1900));
        }
        // The stored value is the date as read back, so Cell afterwards gives what the saved file
        // will hold.
        stored = CellValue::Date(*back);
    }
    auto rowIt = sheet.rows.find(cell.row);
    if (rowIt == sheet.rows.end()) {
        // Clearing a cell in a missing row with no inherited style changes nothing and marks
        // nothing changed.
        if (value.kind == CellValue::Kind::Empty && StyleForNewCell(sheet, cell) == 0) {
            return;  // nothing to clear
        }
        RowRecord row;
        row.qualifiedName = sheet.prefix + QStringLiteral("row");
        rowIt = sheet.rows.emplace(cell.row, std::move(row)).first;
    }
    RowRecord& row = rowIt->second;
    auto cellIt = row.cells.find(cell.column);
    CellRecord old;
    if (cellIt != row.cells.end()) {
        old = cellIt->second;
        // Other cells' formulas refer to a shared master, so it is refused.
        if (old.formula == FormulaKind::SharedMaster) {
            throw SpreadsheetError(
                QStringLiteral("Ячейка %1 листа «%2» хранит формулу, общую с другими ячейками: "
                               "её нельзя изменить.")
                    .arg(RefOf(cell), sheet.name));
        }
    } else {
        // A cell made in an empty spot takes its style from the row or column, as the spreadsheet
        // would show it.
        old.style = StyleForNewCell(sheet, cell);
    }
    int style = old.style;
    if (value.kind == CellValue::Kind::Date) {
        style = DateStyle(old.style, stored.dateTime);
    }
    CellRecord updated = old;
    updated.value = stored;
    updated.style = style;
    // Any formula the cell held is dropped; the value becomes a plain constant.
    updated.formula = FormulaKind::None;
    updated.changed = true;
    updated.newXml = CellXml(sheet, old, cell, stored, style);
    if (old.formula != FormulaKind::None) {
        formulaReplaced_ = true;
    }
    row.cells[cell.column] = std::move(updated);
    row.changed = true;
    sheet.changed = true;
    anyChange_ = true;
}

// Names match case-insensitively; one local to this sheet wins at once, otherwise the first
// workbook-wide name is used, and the name must point at a cell of this same sheet.
CellPosition Package::NamedCell(int sheetIndex, const QString& name) const {
    const SheetRecord& sheet = sheets_.at(sheetIndex);
    const DefinedName* found = nullptr;
    for (const DefinedName& dn : names_) {
        if (dn.name.compare(name, Qt::CaseInsensitive) != 0) {
            continue;
        }
        // localSheet counts all sheets, so it is compared with workbookIndex and not with the
        // index into sheets_.
        if (dn.localSheet == sheet.workbookIndex) {
            found = &dn;
            break;
        }
        if (dn.localSheet < 0 && !found) {
            found = &dn;
        }
    }
    if (!found) {
        throw SpreadsheetError(
            QStringLiteral("Имя «%1» не найдено на листе «%2».").arg(name, sheet.name));
    }
    const auto target = ParseNameTarget(found->formula);
    if (!target) {
        throw SpreadsheetError(QStringLiteral("Имя «%1» не указывает на ячейки листа.").arg(name));
    }
    if (target->sheet.compare(sheet.name, Qt::CaseInsensitive) != 0) {
        throw SpreadsheetError(QStringLiteral("Имя «%1» относится к листу «%2», а не к «%3».")
                                   .arg(name, target->sheet, sheet.name));
    }
    return target->cell;
}

// ---- saving ---------------------------------------------------------------------

QString Package::RowText(const SheetRecord& sheet, int index, const RowRecord& row) const {
    // An untouched read row is copied verbatim, with r inserted right after the element name when
    // missing, since rebuilt rows around it may no longer follow on.
    const QString& text = sheet.xml.text;
    if (row.raw.IsValid() && !row.changed) {
        QString raw = text.mid(row.raw.start, row.raw.end - row.raw.start);
        if (!row.hasRef) {
            raw.insert(1 + row.qualifiedName.size(), QStringLiteral(" r=\"%1\"").arg(index));
        }
        return raw;
    }
    QString cells;
    for (const auto& [column, cell] : row.cells) {
        if (cell.changed) {
            cells += cell.newXml;
            continue;
        }
        // Untouched cells of a changed row are copied as read, gaining r when they lacked one.
        QString raw = text.mid(cell.raw.start, cell.raw.end - cell.raw.start);
        if (!cell.hasRef) {
            const qsizetype nameEnd = raw.indexOf(QRegularExpression(QStringLiteral("[\\s/>]")), 1);
            raw.insert(nameEnd, QStringLiteral(" r=\"%1\"").arg(RefOf({column, index})));
        }
        cells += raw;
    }
    for (const Span& other : row.others) {
        cells += text.mid(other.start, other.end - other.start);
    }
    QXmlStreamAttributes attributes;
    // The new r comes first; the old r and spans are dropped, and every other row attribute is
    // kept.
    attributes.append(QStringLiteral("r"), QString::number(index));
    if (row.raw.IsValid()) {
        const auto old = StartTagAttributes(
            QStringView(text).mid(row.raw.start, row.raw.tagEnd - row.raw.start));
        for (const QXmlStreamAttribute& a : old) {
            // The span hint would no longer match the cells.
            if (a.qualifiedName() != u"r" && a.qualifiedName() != u"spans") {
                attributes.append(a);
            }
        }
    }
    // A row left without cells is written self-closing, so its format attributes survive.
    if (cells.isEmpty()) {
        return StartTag(row.qualifiedName, attributes, true);
    }
    return StartTag(row.qualifiedName, attributes, false) + cells + QLatin1String("</") +
           row.qualifiedName + QLatin1Char('>');
}

// Rebuilds sheetData from all rows in ascending order and sets dimension to the box around the
// cells kept; all edits use offsets into the original text.
QString Package::SheetText(const SheetRecord& sheet) const {
    const QString& text = sheet.xml.text;
    QString rows;
    CellPosition low{kPackageMaxCell.column + 1, kPackageMaxCell.row + 1};
    CellPosition high{0, 0};
    for (const auto& [index, row] : sheet.rows) {
        rows += RowText(sheet, index, row);
        for (const auto& [column, cell] : row.cells) {
            if (cell.changed && cell.newXml.isEmpty()) {
                continue;  // cleared without a format: the cell is gone
            }
            // The box includes untouched cells: cells at B2 and D5 give "B2:D5", a lone cell "B2",
            // none at all "A1".
            low = {std::min(low.column, column), std::min(low.row, index)};
            high = {std::max(high.column, column), std::max(high.row, index)};
        }
    }
    const QString qualifiedName = sheet.prefix + QStringLiteral("sheetData");
    QList<TextEdit> edits;
    edits.append({sheet.sheetData.start, sheet.sheetData.end,
                  rows.isEmpty() ? QLatin1Char('<') + qualifiedName + QLatin1String("/>")
                                 : QLatin1Char('<') + qualifiedName + QLatin1Char('>') + rows +
                                       QLatin1String("</") + qualifiedName + QLatin1Char('>')});
    if (sheet.dimension.IsValid()) {
        const QString ref = high.row == 0 ? QStringLiteral("A1")
                            : low == high ? RefOf(low)
                                          : RefOf(low) + QLatin1Char(':') + RefOf(high);
        QString element =
            text.mid(sheet.dimension.start, sheet.dimension.end - sheet.dimension.start);
        // Only the ref attribute is rewritten; the rest of the dimension element stays as it was.
        element.replace(QRegularExpression(QStringLiteral("\\bref=\"[^\"]*\"")),
                        QStringLiteral("ref=\"%1\"").arg(ref));
        edits.append({sheet.dimension.start, sheet.dimension.end, element});
    }
    return ApplyEdits(text, edits);
}

// Called only when xfs were added: writes count as read plus added and appends the new xfs after
// the last existing one.
QString Package::StylesText() const {
    QList<TextEdit> edits;
    const int count = int(xfSpans_.size() + addedXfs_.size());
    QString added;
    for (const QString& xf : addedXfs_) {
        added += xf;
    }
    QXmlStreamAttributes attributes;
    bool hasCount = false;
    for (const QXmlStreamAttribute& a : StartTagAttributes(
             QStringView(styles_.text).mid(cellXfs_.start, cellXfs_.tagEnd - cellXfs_.start))) {
        if (a.qualifiedName() == u"count") {
            attributes.append(QStringLiteral("count"), QString::number(count));
            hasCount = true;
        } else {
            attributes.append(a);
        }
    }
    if (!hasCount) {
        attributes.append(QStringLiteral("count"), QString::number(count));
    }
    const QString startTag = StartTag(cellXfsQualifiedName_, attributes, false);
    // A self-closing cellXfs becomes an open and close pair holding the new xfs.
    if (cellXfs_.IsSelfClosing()) {
        edits.append(
            {cellXfs_.start, cellXfs_.end,
             startTag + added + QLatin1String("</") + cellXfsQualifiedName_ + QLatin1Char('>')});
    } else {
        edits.append({cellXfs_.start, cellXfs_.tagEnd, startTag});
        // The "<" of the closing tag is found backwards from its end, so new xfs go just before
        // "</cellXfs>".
        const qsizetype closing = styles_.text.lastIndexOf(u'<', cellXfs_.end - 1);
        edits.append({closing, closing, added});
    }
    return ApplyEdits(styles_.text, edits);
}

// Writes a new archive holding every read part in its original order, name and time, with changed
// parts replaced, the calculation chain dropped if needed, and any created styles part last.
QByteArray Package::SavedBytes() const {
    // A workbook whose content type marks it macro-enabled is refused.
    if (overrideTypes_.value(workbookPart_.toLower()).contains(QLatin1String("macroEnabled"))) {
        throw SpreadsheetError(
            QStringLiteral("Книгу с макросами («%1») нельзя сохранить в формате .xlsx.")
                .arg(ShownPath(path_)));
    }
    QHash<QString, QByteArray> replaced;  // lower-case part name -> new bytes
    QSet<QString> removed;
    QList<Entry> added;

    for (const SheetRecord& sheet : sheets_) {
        if (sheet.changed) {
            replaced.insert(sheet.xml.name.toLower(), EncodeXml(SheetText(sheet), sheet.xml.form));
        }
    }

    QList<TextEdit> workbookEdits;
    QList<TextEdit> relsEdits;
    QList<TextEdit> typesEdits;
    // Any change sets fullCalcOnLoad; without calcPr and without an insertion point the flag is
    // left out.
    if (anyChange_) {
        // The cached results of formulas no longer match the cells: have the
        // spreadsheet application calculate the whole workbook on opening.
        if (calcPr_.IsValid()) {
            const QString tag = workbook_.text.mid(calcPr_.start, calcPr_.tagEnd - calcPr_.start);
            QXmlStreamAttributes attributes;
            // An existing fullCalcOnLoad is removed before adding it as "1", so the attribute
            // appears once.
            for (const QXmlStreamAttribute& a : StartTagAttributes(tag)) {
                if (a.qualifiedName() != u"fullCalcOnLoad") {
                    attributes.append(a);
                }
            }
            attributes.append(QStringLiteral("fullCalcOnLoad"), QStringLiteral("1"));
            const QString name =
                tag.mid(1).section(QRegularExpression(QStringLiteral("[\\s/>]")), 0, 0);
            workbookEdits.append({calcPr_.start, calcPr_.tagEnd,
                                  StartTag(name, attributes, calcPr_.IsSelfClosing())});
        } else if (calcPrInsert_ >= 0) {
            workbookEdits.append({calcPrInsert_, calcPrInsert_,
                                  QLatin1Char('<') + workbookPrefix_ +
                                      QStringLiteral("calcPr fullCalcOnLoad=\"1\"/>")});
        }
    }
    // The part, its relationship and its Override go together, so no reference to the dropped part
    // remains.
    if (formulaReplaced_ && !calcChainPart_.isEmpty()) {
        // The calculation chain lists formula cells; one of them is gone.
        removed.insert(calcChainPart_.toLower());
        for (const Relationship& r : workbookRelList_) {
            if (r.type.endsWith(kCalcChainRel)) {
                relsEdits.append({r.span.start, r.span.end, QString()});
            }
        }
        if (const auto it = overrides_.constFind(calcChainPart_.toLower());
            it != overrides_.constEnd()) {
            typesEdits.append({it->start, it->end, QString()});
        }
    }
    if (!addedXfs_.isEmpty()) {
        const QByteArray styles = EncodeXml(StylesText(), styles_.form);
        if (stylesCreated_) {
            added.append({styles_.name, styles, QDateTime::currentDateTime()});
            QSet<QString> ids;
            for (const Relationship& r : workbookRelList_) {
                ids.insert(r.id);
            }
            // The id "rIdStyles" is used unless taken, then "rIdStyles2", "rIdStyles3" and so on.
            QString id = QStringLiteral("rIdStyles");
            for (int n = 2; ids.contains(id); ++n) {
                id = QStringLiteral("rIdStyles%1").arg(n);
            }
            // styles_.name was built in the workbook's folder, so stripping that folder gives a
            // relative target: "xl/styles.xml" becomes "styles.xml".
            const QString target = styles_.name.mid(FolderOf(workbookPart_).size());
            if (!relsEnd_.IsValid()) {
                throw SpreadsheetError(
                    QStringLiteral("В книге нет списка связей: форматы дат записать нельзя."));
            }
            relsEdits.append({relsEnd_.start, relsEnd_.start,
                              QStringLiteral("<Relationship Id=\"%1\" Type=\"%2\" Target=\"%3\"/>")
                                  .arg(id, kStylesRelType, EscapeXml(target, true))});
            typesEdits.append({typesEnd_.start, typesEnd_.start,
                               QStringLiteral("<Override PartName=\"/%1\" ContentType=\"%2\"/>")
                                   .arg(EscapeXml(styles_.name, true), kStylesContentType)});
        } else {
            replaced.insert(styles_.name.toLower(), styles);
        }
    }
    // A workbook made from a template is a workbook.
    if (const auto it = overrideTypes_.constFind(workbookPart_.toLower());
        it != overrideTypes_.constEnd() && *it == kTemplateContentType) {
        const Span span = overrides_.value(workbookPart_.toLower());
        QString element = contentTypes_.text.mid(span.start, span.end - span.start);
        element.replace(kTemplateContentType, kWorkbookContentType);
        typesEdits.append({span.start, span.end, element});
    }

    // Each of these parts is re-encoded only when it has edits; otherwise its original bytes are
    // written.
    if (!workbookEdits.isEmpty()) {
        replaced.insert(workbook_.name.toLower(),
                        EncodeXml(ApplyEdits(workbook_.text, workbookEdits), workbook_.form));
    }
    if (!relsEdits.isEmpty()) {
        replaced.insert(workbookRels_.name.toLower(),
                        EncodeXml(ApplyEdits(workbookRels_.text, relsEdits), workbookRels_.form));
    }
    if (!typesEdits.isEmpty()) {
        replaced.insert(contentTypes_.name.toLower(),
                        EncodeXml(ApplyEdits(contentTypes_.text, typesEdits), contentTypes_.form));
    }

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QuaZip zip(&buffer);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate)) {
        throw SpreadsheetError(QStringLiteral("Не удалось собрать файл книги."));
    }
    // Every entry is compressed anew with deflate at the default level; an invalid original time
    // becomes the current time.
    const auto write = [&](const QString& name, const QByteArray& bytes, const QDateTime& time) {
        QuaZipNewInfo info(name);
        info.dateTime = time.isValid() ? time : QDateTime::currentDateTime();
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION) ||
            file.write(bytes) != bytes.size()) {
            throw SpreadsheetError(QStringLiteral("Не удалось собрать файл книги."));
        }
        file.close();
        if (file.getZipError() != ZIP_OK) {
            throw SpreadsheetError(QStringLiteral("Не удалось собрать файл книги."));
        }
    };
    // Original entries keep their order, name and timestamp; replaced holds new bytes by
    // lower-case name, and removed parts are skipped.
    for (const Entry& entry : entries_) {
        const QString key = entry.name.toLower();
        if (removed.contains(key)) {
            continue;
        }
        write(entry.name, replaced.value(key, entry.data), entry.time);
    }
    // Created parts, only the styles part here, come after all original ones.
    for (const Entry& entry : added) {
        write(entry.name, entry.data, entry.time);
    }
    zip.close();
    if (zip.getZipError() != ZIP_OK) {
        throw SpreadsheetError(QStringLiteral("Не удалось собрать файл книги."));
    }
    return buffer.data();
}

}  // namespace

// Opens a package and turns OpenFault, and any XmlFault raised outside the package's own handlers,
// such as while reading the root relationships, into OpenFaultError with the path.
std::unique_ptr<Backend> OpenPackage(const QByteArray& data, const QString& path,
                                     const SpreadsheetLimits& limits) {
    try {
        return std::make_unique<Package>(data, path, limits);
    } catch (const OpenFault& fault) {
        throw OpenFaultError(fault, path);
    } catch (const XmlFault& fault) {
        throw OpenFaultError({OpenFault::Kind::Damaged, fault.detail}, path);
    }
}

}  // namespace platform::spreadsheet
