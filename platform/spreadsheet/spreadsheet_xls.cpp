// Legacy .xls workbooks, read only: FreeXL reads the cells; what FreeXL
// leaves out (the last results of formulas, which it gives as empty cells,
// booleans and error values) is read from the workbook stream's own records.

#include <freexl.h>

#include <QFile>
#include <QHash>
#include <QTemporaryFile>
#include <QtEndian>
#include <map>

#include "compound_file.h"
#include "spreadsheet_backend.h"

namespace platform::spreadsheet {

namespace {

using CellMap = std::map<std::pair<int, int>, CellValue>;  // (row, column)

// ---- records FreeXL does not give ------------------------------------------------

constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kFilePass = 0x002F;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kFormat = 0x041E;
constexpr quint16 kXf = 0x00E0;
constexpr quint16 kDateMode = 0x0022;
constexpr quint16 kFormula = 0x0006;
constexpr quint16 kBoolErr = 0x0205;
constexpr quint16 kString = 0x0207;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kSharedFormula = 0x04BC;
constexpr quint16 kArray = 0x0221;
constexpr quint16 kTable = 0x0236;
// The version value a BOF payload must carry in its first two bytes for ReadRecordValues to read
// the stream.
constexpr quint16 kBiff8 = 0x0600;

// One record of the workbook stream: its id and its payload, without the 4-byte header.
struct Record {
    quint16 id = 0;
    QByteArray data;
};

// Walks records from an offset. Each record is a 2-byte id and a 2-byte length, little-endian,
// followed by that many payload bytes. The reader keeps a reference to the stream, which must
// outlive it.
class RecordReader {
  public:
    RecordReader(const QByteArray& stream, qsizetype offset) : stream_(stream), at_(offset) {}
    std::optional<Record> Next() {
        // A cut header or a record running past the stream's end ends the walk. The position is
        // not advanced, so every later call also returns nothing.
        if (at_ < 0 || at_ + 4 > stream_.size()) {
            return std::nullopt;
        }
        Record r;
        r.id = qFromLittleEndian<quint16>(stream_.constData() + at_);
        const quint16 length = qFromLittleEndian<quint16>(stream_.constData() + at_ + 2);
        if (at_ + 4 + length > stream_.size()) {
            return std::nullopt;
        }
        r.data = stream_.mid(at_ + 4, length);
        at_ += 4 + length;
        return r;
    }
    std::optional<Record> Peek() const {
        // Peek reads from a copy, so the reader's own position does not move.
        RecordReader copy = *this;
        return copy.Next();
    }

  private:
    const QByteArray& stream_;
    qsizetype at_;
};

// An XLUnicodeString spread over a record and its CONTINUE records: every
// continuation starts with its own flags byte.
QString ReadUnicodeString(const QList<QByteArray>& segments, qsizetype offset, bool shortCount) {
    if (segments.isEmpty()) {
        return {};
    }
    const QByteArray& first = segments.first();
    // The character count takes one byte when shortCount is set and two otherwise, and the flags
    // byte follows it.
    const qsizetype head = shortCount ? 2 : 3;
    if (offset + head > first.size()) {
        return {};
    }
    const int count = shortCount ? quint8(first.at(offset))
                                 : qFromLittleEndian<quint16>(first.constData() + offset);
    quint8 flags = quint8(first.at(offset + (shortCount ? 1 : 2)));
    qsizetype at = offset + head;
    if (flags & 0x08) {
        at += 2;  // rich text runs counted after the characters
    }
    if (flags & 0x04) {
        at += 4;  // phonetic block after the characters
    }
    QString text;
    int segment = 0;
    bool wide = flags & 0x01;
    // count is in characters, not bytes. Each character takes one byte, or two little-endian bytes
    // when the width flag is set.
    while (text.size() < count) {
        const QByteArray& data = segments.at(segment);
        // At the end of a segment the next one is taken. Its first byte is a fresh flags byte that
        // may switch the width, so the width can change between a record and its CONTINUE.
        if (at >= data.size()) {
            if (++segment >= segments.size()) {
                // Running out of segments, or a cut character, ends the string early with the
                // characters read so far.
                break;
            }
            const QByteArray& next = segments.at(segment);
            if (next.isEmpty()) {
                break;
            }
            wide = quint8(next.at(0)) & 0x01;
            at = 1;
            continue;
        }
        if (wide) {
            if (at + 2 > data.size()) {
                break;
            }
            text += QChar(qFromLittleEndian<quint16>(data.constData() + at));
            at += 2;
        } else {
            text += QChar(quint8(data.at(at)));
            at += 1;
        }
    }
    return text;
}

// Maps a BIFF error byte to its code text; any byte not listed also gives #N/A.
QString ErrorText(quint8 code) {
    switch (code) {
        case 0x00:
            return QStringLiteral("#NULL!");
        case 0x07:
            return QStringLiteral("#DIV/0!");
        case 0x0F:
            return QStringLiteral("#VALUE!");
        case 0x17:
            return QStringLiteral("#REF!");
        case 0x1D:
            return QStringLiteral("#NAME?");
        case 0x24:
            return QStringLiteral("#NUM!");
        case 0x2A:
            return QStringLiteral("#N/A");
        default:
            return QStringLiteral("#N/A");
    }
}

// Values of formula, boolean and error cells of each worksheet, or nothing
// when the stream is not a BIFF8 workbook that can be read this way.
std::optional<QList<CellMap>> ReadRecordValues(const QByteArray& stream) {
    // The stream must open with a BOF of version BIFF8. Anything else returns nothing, and the
    // caller then keeps FreeXL's values alone.
    RecordReader globals(stream, 0);
    const auto bof = globals.Next();
    if (!bof || bof->id != kBof || bof->data.size() < 2 ||
        qFromLittleEndian<quint16>(bof->data.constData()) != kBiff8) {
        return std::nullopt;
    }
    QList<quint32> sheetOffsets;
    QHash<int, QString> formats;
    QList<int> xfFormats;
    bool date1904 = false;
    // A first pass over the globals, up to their EOF. It collects the worksheet offsets, the
    // number format codes by id, each XF's format id in record order, and the date system.
    while (const auto r = globals.Next()) {
        const QByteArray& d = r->data;
        if (r->id == kEof) {
            break;
        }
        if (r->id == kFilePass) {
            // The record data of an encrypted workbook cannot be read, so no values are taken from
            // it.
            return std::nullopt;
        }
        if (r->id == kBoundSheet && d.size() >= 6) {
            // Only worksheets get an offset, so position i in the result is the i-th worksheet.
            if (quint8(d.at(5)) == 0) {  // a worksheet
                sheetOffsets.append(qFromLittleEndian<quint32>(d.constData()));
            }
        } else if (r->id == kFormat && d.size() >= 5) {
            QList<QByteArray> segments{d};
            // A long format code may continue in CONTINUE records; they are consumed here so the
            // outer loop never meets them.
            while (globals.Peek() && globals.Peek()->id == kContinue) {
                segments.append(globals.Next()->data);
            }
            formats.insert(qFromLittleEndian<quint16>(d.constData()),
                           ReadUnicodeString(segments, 2, false));
        } else if (r->id == kXf && d.size() >= 4) {
            // An XF's index is its position in this list, so every XF record is appended in order.
            // The format id sits at payload offset 2.
            xfFormats.append(qFromLittleEndian<quint16>(d.constData() + 2));
        } else if (r->id == kDateMode && d.size() >= 2) {
            date1904 = qFromLittleEndian<quint16>(d.constData()) != 0;
        }
    }
    // An XF index outside the list, or a format IsDateFormat rejects, keeps a formula's numeric
    // result a plain number.
    const auto isDate = [&](int xf) {
        if (xf < 0 || xf >= xfFormats.size()) {
            return false;
        }
        const int format = xfFormats.at(xf);
        return IsDateFormat(format, formats.value(format));
    };

    QList<CellMap> sheets;
    for (const quint32 offset : sheetOffsets) {
        CellMap cells;
        RecordReader reader(stream, qsizetype(offset));
        // depth counts BOF records: 1 is the sheet itself, and deeper levels are substreams nested
        // in it, whose records are skipped. The EOF that brings depth back to 0 ends the sheet.
        int depth = 0;
        while (const auto r = reader.Next()) {
            const QByteArray& d = r->data;
            if (r->id == kBof) {
                ++depth;
            } else if (r->id == kEof) {
                if (--depth <= 0) {
                    break;
                }
            } else if (depth == 1 && r->id == kFormula && d.size() >= 20) {
                const int row = qFromLittleEndian<quint16>(d.constData());
                const int column = qFromLittleEndian<quint16>(d.constData() + 2);
                const int xf = qFromLittleEndian<quint16>(d.constData() + 4);
                const char* result = d.constData() + 6;
                CellValue value;
                // The 8-byte result is a double unless its last two bytes are both 0xFF. In that
                // case its first byte gives the kind: 0 text, 1 boolean, 2 error, 3 empty text.
                if (quint8(result[6]) == 0xFF && quint8(result[7]) == 0xFF) {
                    switch (quint8(result[0])) {
                        case 0: {  // text, in the STRING record that follows
                            // Shared, array or table formula records may stand between the FORMULA
                            // and its STRING, and they are stepped over. Without a STRING the
                            // value stays Empty.
                            while (reader.Peek() &&
                                   (reader.Peek()->id == kSharedFormula ||
                                    reader.Peek()->id == kArray || reader.Peek()->id == kTable)) {
                                reader.Next();
                            }
                            if (reader.Peek() && reader.Peek()->id == kString) {
                                QList<QByteArray> segments{reader.Next()->data};
                                while (reader.Peek() && reader.Peek()->id == kContinue) {
                                    segments.append(reader.Next()->data);
                                }
                                value = CellValue::Text(ReadUnicodeString(segments, 0, false));
                            }
                            break;
                        }
                        case 1:
                            value = CellValue::Boolean(result[2] != 0);
                            break;
                        case 2:
                            value = CellValue::ErrorCode(ErrorText(quint8(result[2])));
                            break;
                        case 3:
                            // An empty text: the format keeps a result for
                            // every formula, and the libraries that write
                            // formulas without calculating them store this
                            // one. Taken as a formula not calculated yet,
                            // which a spreadsheet application calculates
                            // when it opens the file.
                            value = CellValue::Uncalculated();
                            break;
                        default:
                            value = CellValue::Text(QString());
                    }
                } else {
                    const double number = qFromLittleEndian<double>(result);
                    value = CellValue::Number(number);
                    if (isDate(xf)) {
                        if (const auto date = SerialToDateTime(number, date1904)) {
                            value = CellValue::Date(*date);
                        }
                    }
                }
                // The record holds a zero-based row and column; the map keys are one-based, with
                // the row first.
                cells[{row + 1, column + 1}] = value;
            } else if (depth == 1 && r->id == kBoolErr && d.size() >= 8) {
                const int row = qFromLittleEndian<quint16>(d.constData());
                const int column = qFromLittleEndian<quint16>(d.constData() + 2);
                const quint8 code = quint8(d.at(6));
                // Byte 6 holds the value, and byte 7 says whether it is an error code or a
                // boolean.
                cells[{row + 1, column + 1}] =
                    d.at(7) ? CellValue::ErrorCode(ErrorText(code)) : CellValue::Boolean(code != 0);
            }
        }
        sheets.append(std::move(cells));
    }
    return sheets;
}

// ---- what FreeXL cannot take ----------------------------------------------------

// What a walk over the record headers of the workbook stream finds before
// FreeXL reads it: whether the workbook is encrypted (FILEPASS in the
// globals: the data of the records after it is unreadable, only their
// headers are plain) and where substreams nested in a sheet's substream
// stand (the charts that stand on a worksheet), which FreeXL cannot read.
struct StreamLayout {
    bool encrypted = false;
    QList<std::pair<qsizetype, qsizetype>> nested;  // [begin, end) of each
};

// Walks only the record headers. Depth 1 is the globals or a sheet substream, and depth 2 a
// substream nested in a sheet, whose span is recorded from its BOF to just past its EOF. A deeper
// substream lies inside its enclosing span.
StreamLayout ScanStream(const QByteArray& stream) {
    StreamLayout layout;
    int depth = 0;
    bool inGlobals = true;
    qsizetype nestedBegin = -1;
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const quint16 id = qFromLittleEndian<quint16>(stream.constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        const qsizetype next = at + 4 + length;
        if (next > stream.size()) {
            break;  // a cut record: FreeXL judges the rest
        }
        if (id == kBof) {
            if (++depth == 2) {
                nestedBegin = at;
            }
        } else if (id == kEof && depth > 0) {
            if (--depth == 1 && nestedBegin >= 0) {
                layout.nested.append({nestedBegin, next});
                nestedBegin = -1;
            } else if (depth == 0) {
                // inGlobals turns false at the first return to depth 0, the end of the globals;
                // FILEPASS counts only before that point.
                inGlobals = false;
            }
        } else if (id == kFilePass && inGlobals && depth == 1) {
            layout.encrypted = true;
            return layout;
        }
        at = next;
    }
    return layout;
}

// The stream without the given nested substreams, the sheets' stream
// offsets in the BOUNDSHEET records of the globals moved to match.
QByteArray WithoutSubstreams(const QByteArray& stream,
                             const QList<std::pair<qsizetype, qsizetype>>& removed) {
    // removed must be in stream order and must not overlap, as ScanStream produces it. The bytes
    // between the spans are copied through.
    QByteArray out;
    out.reserve(stream.size());
    qsizetype kept = 0;
    for (const auto& [begin, end] : removed) {
        out.append(stream.constData() + kept, begin - kept);
        kept = end;
    }
    out.append(stream.constData() + kept, stream.size() - kept);
    // An offset moves back by the length of every span that ends at or before it. With [100, 160)
    // removed, a sheet at offset 500 moves to 440.
    const auto moved = [&](quint32 offset) {
        qsizetype shift = 0;
        for (const auto& [begin, end] : removed) {
            if (end <= qsizetype(offset)) {
                shift += end - begin;
            }
        }
        return quint32(offset - shift);
    };
    // The globals come before every sheet, so their records stand where
    // they stood.
    for (qsizetype at = 0; at + 4 <= out.size();) {
        const quint16 id = qFromLittleEndian<quint16>(out.constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(out.constData() + at + 2);
        // The walk stops at the first EOF, so only the globals' BOUNDSHEET records are rewritten.
        // The first four payload bytes of each hold the sheet's offset.
        if (id == kEof || at + 4 + length > out.size()) {
            break;
        }
        if (id == kBoundSheet && length >= 4) {
            char* position = out.data() + at + 4;
            qToLittleEndian(moved(qFromLittleEndian<quint32>(position)), position);
        }
        at += 4 + length;
    }
    return out;
}

// ---- FreeXL ------------------------------------------------------------------------

class FreeXlHandle {
  public:
    // Owns one FreeXL handle and closes it on destruction. It is not copyable, so the handle is
    // closed once. Out gives the slot that freexl_open and freexl_open_info fill.
    FreeXlHandle() = default;
    ~FreeXlHandle() {
        if (handle_) {
            freexl_close(handle_);
        }
    }
    FreeXlHandle(const FreeXlHandle&) = delete;
    FreeXlHandle& operator=(const FreeXlHandle&) = delete;
    const void** Out() { return &handle_; }
    const void* Get() const { return handle_; }

  private:
    const void* handle_ = nullptr;
};

// FreeXL may report success and still give no workbook.
void CheckOpened(int rc, const FreeXlHandle& handle) {
    // A failing return code and a null handle each give a Damaged fault; the return code goes into
    // the detail.
    if (rc != FREEXL_OK) {
        throw OpenFault{OpenFault::Kind::Damaged, QStringLiteral("код FreeXL %1").arg(rc)};
    }
    if (!handle.Get()) {
        throw OpenFault{OpenFault::Kind::Damaged, QStringLiteral("FreeXL не прочитал книгу")};
    }
}

CellValue FromFreeXl(const FreeXL_CellValue& cell) {
    // FreeXL gives text, date and time values as UTF-8 text, and dates and times are parsed back
    // from it with the patterns below.
    const auto text = [&] { return QString::fromUtf8(cell.value.text_value); };
    switch (cell.type) {
        case FREEXL_CELL_INT:
            return CellValue::Number(cell.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return CellValue::Number(cell.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            return CellValue::Text(text());
        case FREEXL_CELL_DATE:
            return CellValue::Date(QDate::fromString(text(), QStringLiteral("yyyy-MM-dd")));
        case FREEXL_CELL_DATETIME:
            return CellValue::Date(
                QDateTime::fromString(text(), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        case FREEXL_CELL_TIME:
            // A time alone is placed on 30.12.1899, the same day 0 that SerialToDateTime gives a
            // bare time.
            return CellValue::Date(QDateTime(
                QDate(1899, 12, 30), QTime::fromString(text(), QStringLiteral("HH:mm:ss"))));
        // Any other type, such as a null cell, gives Empty.
        default:
            return {};
    }
}

class Legacy final : public Backend {
  public:
    Legacy(const QByteArray& data, const SpreadsheetLimits& limits);

    QStringList WorksheetNames() const override { return names_; }
    CellPosition MaxCell() const override { return kLegacyMaxCell; }
    void UseSheet(int) override {}  // every sheet is read at opening
    // A cell absent from the map reads as Empty.
    CellValue Cell(int sheet, CellPosition cell) const override {
        const CellMap& cells = sheets_.at(sheet);
        const auto it = cells.find({cell.row, cell.column});
        return it == cells.end() ? CellValue() : it->second;
    }
    // Changes stay in memory only, since CanSave is false. An Empty value removes the entry, so
    // the map holds only set cells.
    void SetCell(int sheet, CellPosition cell, const CellValue& value) override {
        CellMap& cells = sheets_[sheet];
        if (value.kind == CellValue::Kind::Empty) {
            cells.erase({cell.row, cell.column});
        } else {
            cells[{cell.row, cell.column}] = value;
        }
    }
    CellPosition NamedCell(int, const QString& name) const override {
        throw SpreadsheetError(NoNamesInLegacyMessage(name));
    }
    bool CanSave() const override { return false; }
    QByteArray SavedBytes() const override { return {}; }

  private:
    // names_ and sheets_ hold one entry per FreeXL worksheet, in the same order.
    QStringList names_;
    QList<CellMap> sheets_;
};

Legacy::Legacy(const QByteArray& data, const SpreadsheetLimits& limits) {
    // The steps: parse the compound file, refuse encrypted packages and encrypted workbooks, pick
    // the workbook stream, and hand FreeXL a temporary copy. Then check the size limits in a probe
    // pass, read every cell, and lay the record values over them.
    const auto compound = CompoundFile::Parse(data);
    if (!compound) {
        throw OpenFault{OpenFault::Kind::Damaged, QStringLiteral("составной файл не читается")};
    }
    // A password-protected .xlsx is an encrypted package inside a compound file.
    if (compound->HasStream(QStringLiteral("EncryptedPackage")) ||
        compound->HasStream(QStringLiteral("EncryptionInfo"))) {
        throw OpenFault{OpenFault::Kind::Protected, {}};
    }
    // Workbook is looked for first, then Book; with neither, the file is not a workbook.
    QString streamName = QStringLiteral("Workbook");
    if (!compound->HasStream(streamName)) {
        streamName = QStringLiteral("Book");
        if (!compound->HasStream(streamName)) {
            throw OpenFault{OpenFault::Kind::NotWorkbook, {}};
        }
    }
    const auto stream = compound->Stream(streamName);
    if (!stream) {
        throw OpenFault{OpenFault::Kind::Damaged, QStringLiteral("поток книги не читается")};
    }
    const StreamLayout layout = ScanStream(*stream);
    // ScanStream stops at FILEPASS, so an encrypted workbook is refused before FreeXL is run on
    // it.
    if (layout.encrypted) {
        throw OpenFault{OpenFault::Kind::Protected, {}};
    }
    // FreeXL reads from a path: give it the very bytes that were checked, or
    // a file of their workbook stream alone without the charts that stand on
    // the sheets.
    const QByteArray forFreeXl =
        layout.nested.isEmpty()
            ? data
            : CompoundFile::Make(streamName, WithoutSubstreams(*stream, layout.nested));
    // The temporary file goes away when copy leaves scope at the end of the constructor. That
    // comes after book, declared later, has closed its handle.
    QTemporaryFile copy;
    // flush writes the bytes out before FreeXL opens the file by its name.
    if (!copy.open() || copy.write(forFreeXl) != forFreeXl.size() || !copy.flush()) {
        throw SpreadsheetError(
            QStringLiteral("Не удалось подготовить книгу к чтению: %1.").arg(copy.errorString()));
    }
    const QByteArray copyPath = QFile::encodeName(copy.fileName());
    unsigned int info = 0;
    {
        // A probe pass with freexl_open_info, closed at the end of the block. It checks the
        // password flag and sums rows times columns over all sheets before any cell is loaded. Two
        // sheets of 60000 rows by 100 columns give 12000000, above the default 8388608.
        FreeXlHandle probe;
        CheckOpened(freexl_open_info(copyPath.constData(), probe.Out()), probe);
        if (freexl_get_info(probe.Get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
            info == FREEXL_BIFF_OBFUSCATED) {
            throw OpenFault{OpenFault::Kind::Protected, {}};
        }
        unsigned int sheets = 0;
        freexl_get_info(probe.Get(), FREEXL_BIFF_SHEET_COUNT, &sheets);
        qint64 grid = 0;
        // A sheet that cannot be selected or measured adds nothing here; the full pass below
        // refuses it.
        for (unsigned short i = 0; i < sheets; ++i) {
            unsigned int rows = 0;
            unsigned short columns = 0;
            if (freexl_select_active_worksheet(probe.Get(), i) == FREEXL_OK &&
                freexl_worksheet_dimensions(probe.Get(), &rows, &columns) == FREEXL_OK) {
                grid += qint64(rows) * qint64(columns);
            }
        }
        if (grid > limits.maxLegacyGridCells) {
            throw OpenFault{OpenFault::Kind::TooLarge, {}};
        }
    }

    FreeXlHandle book;
    // The full open, whose sheet count drives the names and the cell maps.
    CheckOpened(freexl_open(copyPath.constData(), book.Out()), book);
    unsigned int sheetCount = 0;
    if (freexl_get_info(book.Get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK) {
        throw OpenFault{OpenFault::Kind::Damaged, QStringLiteral("нет списка листов")};
    }
    qint64 cellCount = 0;
    for (unsigned short i = 0; i < sheetCount; ++i) {
        const char* name = nullptr;
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_get_worksheet_name(book.Get(), i, &name) != FREEXL_OK ||
            freexl_select_active_worksheet(book.Get(), i) != FREEXL_OK ||
            freexl_worksheet_dimensions(book.Get(), &rows, &columns) != FREEXL_OK) {
            throw OpenFault{OpenFault::Kind::Damaged,
                            QStringLiteral("лист %1 не читается").arg(i + 1)};
        }
        names_.append(QString::fromUtf8(name));
        CellMap cells;
        // The dimensions are counts of rows and columns.
        for (unsigned int row = 0; row < rows; ++row) {
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue cell;
                // Every position within the dimensions is asked for. A failure names the cell: row
                // 2, column 1, counting from 0, is B3.
                if (freexl_get_cell_value(book.Get(), row, column, &cell) != FREEXL_OK) {
                    throw OpenFault{OpenFault::Kind::Damaged,
                                    QStringLiteral("ячейка %1%2 не читается")
                                        .arg(ColumnName(column + 1))
                                        .arg(row + 1)};
                }
                if (cell.type == FREEXL_CELL_NULL) {
                    continue;
                }
                // Only non-null cells count toward maxCells, summed over all sheets.
                if (++cellCount > limits.maxCells) {
                    throw OpenFault{OpenFault::Kind::TooLarge, {}};
                }
                cells[{int(row) + 1, int(column) + 1}] = FromFreeXl(cell);
            }
        }
        sheets_.append(std::move(cells));
    }

    // Record values replace FreeXL's cell at the same position and add cells FreeXL left empty.
    // They are applied only when the record walk found as many worksheets as FreeXL, since the two
    // lists are matched by position. New positions count toward maxCells too.
    if (const auto extra = ReadRecordValues(*stream); extra && extra->size() == sheets_.size()) {
        for (int i = 0; i < sheets_.size(); ++i) {
            for (const auto& [position, value] : extra->at(i)) {
                if (!sheets_[i].count(position) && ++cellCount > limits.maxCells) {
                    throw OpenFault{OpenFault::Kind::TooLarge, {}};
                }
                sheets_[i][position] = value;
            }
        }
    }
}

}  // namespace

std::unique_ptr<Backend> OpenLegacy(const QByteArray& data, const QString& path,
                                    const SpreadsheetLimits& limits) {
    // An OpenFault from the reader becomes a SpreadsheetError naming the path; a SpreadsheetError
    // thrown inside passes through unchanged.
    try {
        return std::make_unique<Legacy>(data, limits);
    } catch (const OpenFault& fault) {
        throw OpenFaultError(fault, path);
    }
}

}  // namespace platform::spreadsheet
