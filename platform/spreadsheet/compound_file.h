#pragma once

// Reader of OLE compound files (the container of legacy .xls workbooks and
// of password-protected .xlsx packages): the streams at the top level of
// the file, by name. Every sector chain is bounds- and loop-checked, so a
// broken file gives std::nullopt instead of reading out of range. Also makes
// a compound file that holds one stream.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform::spreadsheet {

class CompoundFile {
  public:
    // Nothing when `data` is no readable compound file.
    static std::optional<CompoundFile> Parse(const QByteArray& data);

    QStringList StreamNames() const;
    bool HasStream(const QString& name) const;  // names compare case-insensitively
    // The stream's bytes; nothing when it is missing or its chain is broken.
    std::optional<QByteArray> Stream(const QString& name) const;

    // A compound file (version 3, 512-byte sectors) whose only stream is
    // `stream` under `name`. A stream shorter than 4096 bytes is padded with
    // zeros to that size, so that the file needs no mini stream; a workbook
    // stream ends at its last EOF record and readers pass over the padding.
    static QByteArray Make(const QString& name, const QByteArray& stream);

  private:
    struct Entry {
        QString name;
        quint32 start = 0;
        quint64 size = 0;
    };
    std::optional<QByteArray> Chain(quint32 start, quint64 size, bool mini) const;
    quint32 Word32(qsizetype offset) const;

    QByteArray data_;
    int sectorSize_ = 512;
    quint32 miniCutoff_ = 4096;
    QList<quint32> fat_;
    QList<quint32> miniFat_;
    QByteArray miniStream_;
    QList<Entry> streams_;
};

}  // namespace platform::spreadsheet
