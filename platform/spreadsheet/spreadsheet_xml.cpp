/*
 * Converts the bytes of a package's XML parts to text and back, and supplies what is needed to
 * change that text in place: escaping for content and attributes, the "_xHHHH_" form of
 * spreadsheet strings, reading and rebuilding single start tags, and splicing edits. DecodeXml
 * records an XmlForm that EncodeXml takes back, so a changed part keeps its encoding and byte
 * order mark. XmlScanner reads the same string the caller holds, so its offsets are positions in
 * that text; SkipElement turns them into Spans from which TextEdits for ApplyEdits can be built.
 * Decoding and scanning errors are thrown as XmlFault.
 */
#include "spreadsheet_xml.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace platform::spreadsheet {

namespace {

// The Char production of XML 1.0; surrogate code units never pass, so callers must join pairs
// first.
bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Always four uppercase hex digits: U+0001 gives "_x0001_", U+000D gives "_x000D_".
QString HexEscape(char16_t c) {
    return QStringLiteral("_x%1_").arg(
        QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

}  // namespace

// The byte order mark decides the encoding and is cut off. Without one, a part whose first
// character is '<' is recognised as UTF-16 by the zero byte beside it; anything else is read as
// UTF-8.
QString DecodeXml(const QByteArray& bytes, XmlForm* form) {
    XmlForm f;
    QByteArray body = bytes;
    QStringDecoder::Encoding encoding = QStringDecoder::Utf8;
    // The UTF-8 mark is dropped, but the encoding stays UTF-8; only the flag records it.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        f.byteOrderMark = true;
        body = bytes.mid(3);
    } else if (bytes.startsWith("\xFF\xFE")) {
        f = {XmlForm::Encoding::Utf16LE, true};
        encoding = QStringDecoder::Utf16LE;
        body = bytes.mid(2);
    } else if (bytes.startsWith("\xFE\xFF")) {
        f = {XmlForm::Encoding::Utf16BE, true};
        encoding = QStringDecoder::Utf16BE;
        body = bytes.mid(2);
    } else if (bytes.size() >= 2 && bytes.at(0) == '<' && bytes.at(1) == '\0') {
        f = {XmlForm::Encoding::Utf16LE, false};
        encoding = QStringDecoder::Utf16LE;
    } else if (bytes.size() >= 2 && bytes.at(0) == '\0' && bytes.at(1) == '<') {
        f = {XmlForm::Encoding::Utf16BE, false};
        encoding = QStringDecoder::Utf16BE;
    }
    // The whole part is decoded in one call, so no state is carried between calls.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError()) {
        throw XmlFault{QStringLiteral("неверная кодировка текста")};
    }
    // Written only after a successful decode: on a throw the caller's form is untouched.
    if (form) {
        *form = f;
    }
    return text;
}

QByteArray EncodeXml(const QString& text, const XmlForm& form) {
    switch (form.encoding) {
        case XmlForm::Encoding::Utf8: {
            QByteArray out = text.toUtf8();
            return form.byteOrderMark ? QByteArray("\xEF\xBB\xBF") + out : out;
        }
        case XmlForm::Encoding::Utf16LE:
        case XmlForm::Encoding::Utf16BE: {
            const bool little = form.encoding == XmlForm::Encoding::Utf16LE;
            QStringEncoder encoder(little ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
            QByteArray out = encoder.encode(text);
            if (form.byteOrderMark) {
                out.prepend(little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF"));
            }
            return out;
        }
    }
    // Reached only for a value outside the three enumerators.
    return text.toUtf8();
}

// '&', '<' and '>' are always escaped, and '\r' always becomes "&#13;" because a reader turns a
// bare CR into LF. In attribute mode, '"', tab and newline become references too, since attribute
// normalisation would otherwise turn tab and newline into spaces when read back.
QString EscapeXml(QStringView text, bool attribute) {
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
            case u'&':
                out += QLatin1String("&amp;");
                break;
            case u'<':
                out += QLatin1String("&lt;");
                break;
            case u'>':
                out += QLatin1String("&gt;");
                break;
            case u'"':
                out += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
                break;
            case u'\t':
                out += attribute ? QLatin1String("&#9;") : QLatin1String("\t");
                break;
            case u'\n':
                out += attribute ? QLatin1String("&#10;") : QLatin1String("\n");
                break;
            case u'\r':
                out += QLatin1String("&#13;");
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A literal "_x0041_" becomes "_x005F_x0041_", which DecodeSpreadsheetString turns back into "_"
// followed by "x0041_" untouched.
QString EncodeSpreadsheetString(const QString& text) {
    static const QRegularExpression literalEscape(QStringLiteral("_x[0-9A-Fa-f]{4}_"));
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The anchored match on the seven characters at i tests only an escape starting exactly at
        // this underscore.
        if (c == u'_' && literalEscape
                             .match(QStringView(text).mid(i, 7), 0, QRegularExpression::NormalMatch,
                                    QRegularExpression::AnchorAtOffsetMatchOption)
                             .hasMatch()) {
            out += QStringLiteral("_x005F_");
            continue;
        }
        // A valid pair is a character from U+10000 up, which XML holds, so both halves are copied
        // as they are.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        // Lone surrogates, CR (which XML would turn into LF) and characters outside XML each
        // become one "_xHHHH_" escape.
        if (c == u'\r' || c.isSurrogate() || !IsXmlChar(c.unicode())) {
            out += HexEscape(c.unicode());
            continue;
        }
        out += c;
    }
    return out;
}

// Each escape becomes one UTF-16 unit, so a surrogate pair written as two escapes joins again.
// Matches are found left to right without overlap, which is what makes "_x005F_x0041_" decode to
// "_x0041_".
QString DecodeSpreadsheetString(const QString& text) {
    if (!text.contains(QLatin1String("_x"))) {
        return text;
    }
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    auto it = escape.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        out += QChar(char16_t(match.captured(1).toUInt(nullptr, 16)));
        last = match.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// The tag must end in '>'. "<c r=\"A1\">" is turned into "<c r=\"A1\"/>", a complete document on
// its own. Without namespace processing, prefixes declared in ancestors cause no error. No start
// element gives an empty list.
QXmlStreamAttributes StartTagAttributes(QStringView startTag) {
    QString tag = startTag.toString();
    if (!tag.endsWith(QLatin1String("/>"))) {
        tag.chop(1);
        tag += QLatin1String("/>");
    }
    QXmlStreamReader reader(tag);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            return reader.attributes();
        }
    }
    return {};
}

// Attribute values are escaped in attribute mode, so tabs and newlines survive a later read of the
// tag.
QString StartTag(const QString& qualifiedName, const QXmlStreamAttributes& attributes,
                 bool selfClosing) {
    QString out = QLatin1Char('<') + qualifiedName;
    for (const QXmlStreamAttribute& a : attributes) {
        out += QLatin1Char(' ');
        out += a.qualifiedName();
        out += QLatin1String("=\"");
        out += EscapeXml(a.value(), true);
        out += QLatin1Char('"');
    }
    out += selfClosing ? QLatin1String("/>") : QLatin1String(">");
    return out;
}

// Edits arrive by value, so the sort leaves the caller's list alone. For "abcdef" with {4,5,"X"}
// and {1,2,"YY"}: "a", then "YY", skip to 2, "cd", then "X", skip to 5, then "f", giving
// "aYYcdXf". An edit with start == end inserts.
QString ApplyEdits(const QString& text, QList<TextEdit> edits) {
    std::sort(edits.begin(), edits.end(),
              [](const TextEdit& a, const TextEdit& b) { return a.start < b.start; });
    QString out;
    out.reserve(text.size());
    qsizetype position = 0;
    for (const TextEdit& edit : edits) {
        out += QStringView(text).mid(position, edit.start - position);
        out += edit.text;
        position = edit.end;
    }
    out += QStringView(text).mid(position);
    return out;
}

// text_ is a reference: the string passed in must outlive the scanner, and it is the same text the
// reader tokenises.
XmlScanner::XmlScanner(const QString& partName, const QString& text)
    : partName_(partName), text_(text), reader_(text) {}

bool XmlScanner::Next() {
    while (!reader_.atEnd()) {
        const auto token = reader_.readNext();
        // Fail throws, so a part with a DTD is rejected.
        if (token == QXmlStreamReader::DTD) {
            Fail(QStringLiteral("объявление DTD"));
        }
        if (token == QXmlStreamReader::Invalid) {
            break;
        }
        // The offset after a tag must fall just after its '>'; TagStart and SkipElement rely on
        // that. For "<a/>" both the start and the end element sit after "/>".
        if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::EndElement) {
            const qsizetype off = reader_.characterOffset();
            if (off < 1 || off > text_.size() || text_.at(off - 1) != u'>') {
                Fail(QStringLiteral("непредвиденная разметка"));
            }
        }
        if (token == QXmlStreamReader::EndDocument) {
            return false;
        }
        // Every other token, including characters and comments, counts as a step.
        return true;
    }
    // Reached at the end of input or on an Invalid token, where the reader's error, such as a
    // premature end, is reported with its line.
    if (reader_.hasError()) {
        Fail(reader_.errorString());
    }
    return false;
}

qsizetype XmlScanner::TagStart() const {
    // A '<' cannot stand in a well-formed attribute value, so the last '<' before the tag's '>' is
    // where the tag begins.
    return text_.lastIndexOf(u'<', reader_.characterOffset() - 1);
}

// Running out of tokens while inside the element means it was never closed. Start tags raise depth
// and end tags lower it; false comes on the end tag that brings it to zero.
bool XmlScanner::NextInside(int& depth) {
    if (!Next()) {
        Fail(QStringLiteral("элемент не закрыт"));
    }
    if (IsStart()) {
        ++depth;
    } else if (IsEnd()) {
        --depth;
    }
    return depth > 0;
}

// Must be called on a start element. For "<a><b/></a>" at 0: tagEnd is 3, b takes depth to 2 and
// back to 1, the end of a brings 0, so end is 11. For "<a/>" the end element follows at the same
// offset, so end == tagEnd.
Span XmlScanner::SkipElement() {
    Span span;
    span.start = TagStart();
    span.tagEnd = Offset();
    for (int depth = 1; NextInside(depth);) {
    }
    span.end = Offset();
    return span;
}

QString XmlScanner::CollectText(QStringView textName, QStringView skipName) {
    QString text;
    // Matching descendants are found at any depth, so a text element nested in another element is
    // still collected.
    for (int depth = 1; NextInside(depth);) {
        if (IsStart() && (Name() == skipName || Name() == textName)) {
            if (Name() == skipName) {
                SkipElement();
            } else {
                text += ElementText();
            }
            // The nested call consumed the end tag of the element this loop counted in, so depth
            // is lowered here to balance it.
            --depth;
        }
    }
    return text;
}

QString XmlScanner::ElementText() {
    QString text;
    for (int depth = 1; NextInside(depth);) {
        // Character tokens at any depth are joined, entities already resolved by the reader.
        if (reader_.isCharacters()) {
            text += reader_.text();
        }
    }
    return text;
}

void XmlScanner::Fail(const QString& detail) const {
    throw XmlFault{QStringLiteral("часть %1, строка %2: %3")
                       .arg(partName_)
                       .arg(reader_.lineNumber())
                       .arg(detail)};
}

QString PrefixOf(QStringView qualifiedName) {
    const qsizetype colon = qualifiedName.indexOf(u':');
    // The colon is kept, so "x:sheetData" gives "x:" and a name without one gives an empty string;
    // prefix plus local name rebuilds the name either way.
    return colon < 0 ? QString() : qualifiedName.left(colon + 1).toString();
}

}  // namespace platform::spreadsheet
