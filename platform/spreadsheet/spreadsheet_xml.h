#pragma once

// XML helpers of the .xlsx package: parts are edited as text, so that
// everything outside the changed elements stays exactly as it was written.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>

namespace platform::spreadsheet {

// How a part was encoded, so that a changed part is written back the same way.
struct XmlForm {
    enum class Encoding { Utf8, Utf16LE, Utf16BE };
    Encoding encoding = Encoding::Utf8;
    bool byteOrderMark = false;
};

QString DecodeXml(const QByteArray& bytes, XmlForm* form);
QByteArray EncodeXml(const QString& text, const XmlForm& form);

// Text for element content or for an attribute value in double quotes.
QString EscapeXml(QStringView text, bool attribute);

// Spreadsheet strings carry characters that XML cannot hold as "_xHHHH_";
// a literal "_xHHHH_" is written with its underscore escaped.
QString EncodeSpreadsheetString(const QString& text);
QString DecodeSpreadsheetString(const QString& text);

// Attributes of one start tag given as text ("<c r=\"A1\" s=\"2\">"), read
// without namespace processing so that prefixed names come back as written.
QXmlStreamAttributes StartTagAttributes(QStringView startTag);
// A start tag made of a qualified name and attributes; `selfClosing` ends it
// with "/>".
QString StartTag(const QString& qualifiedName, const QXmlStreamAttributes& attributes,
                 bool selfClosing);

// Where an element stands in its part's text: [start, end) is the whole
// element, [start, tagEnd) its start tag. An element written as "<a/>" has
// tagEnd == end.
struct Span {
    qsizetype start = -1;
    qsizetype tagEnd = -1;
    qsizetype end = -1;
    bool IsValid() const { return start >= 0; }
    bool IsSelfClosing() const { return tagEnd == end; }
};

// A change of a part's text: [start, end) replaced by `text`.
struct TextEdit {
    qsizetype start = 0;
    qsizetype end = 0;
    QString text;
};
// Applies edits that do not overlap, in any order given.
QString ApplyEdits(const QString& text, QList<TextEdit> edits);

// A reader over a part's text that knows where each tag starts and ends and
// refuses document type declarations. Errors are thrown as XmlFault.
struct XmlFault {
    QString detail;
};

class XmlScanner {
  public:
    XmlScanner(const QString& partName, const QString& text);
    // Next token; false at the end of the document.
    bool Next();
    QXmlStreamReader& Reader() { return reader_; }
    bool IsStart() const { return reader_.isStartElement(); }
    bool IsEnd() const { return reader_.isEndElement(); }
    QStringView Name() const { return reader_.name(); }
    // Start of the current start or end tag, and the end of the current token.
    qsizetype TagStart() const;
    qsizetype Offset() const { return reader_.characterOffset(); }
    // For the current start element: reads to its end tag and gives its span.
    Span SkipElement();
    // For the current start element: the text of all its descendants named
    // `textName` (e.g. "t"), leaving out those inside an element named
    // `skipName`; ends on the element's end tag.
    QString CollectText(QStringView textName, QStringView skipName);
    // The text of the current simple element; ends on its end tag.
    QString ElementText();
    [[noreturn]] void Fail(const QString& detail) const;

  private:
    // Next token inside the element whose depth is counted in `depth`;
    // false on that element's end tag.
    bool NextInside(int& depth);

    QString partName_;
    const QString& text_;
    QXmlStreamReader reader_;
};

// The prefix ("x:" or "") of a qualified name.
QString PrefixOf(QStringView qualifiedName);

}  // namespace platform::spreadsheet
