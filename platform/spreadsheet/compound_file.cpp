/*
 * Reads and writes OLE compound files held wholly in memory. Parse checks the header, gathers the
 * FAT from the header's list and the DIFAT chain, reads the directory, mini FAT and mini stream,
 * and records the top-level streams. Stream then follows one stream's chain through Chain, in the
 * FAT or the mini FAT. Make lays out a version 3 file of one stream in this order: header, stream
 * sectors, one directory sector, FAT sectors, then any DIFAT sectors.
 */
#include "compound_file.h"

#include <QSet>
#include <QtEndian>

namespace platform::spreadsheet {

namespace {

const QByteArray kSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kLastRegularSector = 0xFFFFFFFA;
constexpr int kHeaderDifatEntries = 109;
constexpr int kEntrySize = 128;
constexpr int kMiniSectorSize = 64;
constexpr quint32 kNoEntry = 0xFFFFFFFF;
constexpr quint8 kStreamEntry = 2;
constexpr quint8 kRootEntry = 5;
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr int kSectorSize = 512;
constexpr int kMiniCutoff = 4096;

void Append16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void Append32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// A directory entry of a version 3 file, without siblings or children of
// its own unless given.
QByteArray DirectoryEntry(const QString& name, quint8 type, quint32 child, quint32 start,
                          quint32 size) {
    // Each entry is laid out as Parse reads it: a 64-byte UTF-16 name, its byte length at 0x40,
    // the type at 0x42, left, right and child at 0x44, 0x48 and 0x4C, 36 zero bytes, then start at
    // 0x74 and size at 0x78, 128 bytes in all.
    QByteArray entry;
    const QString named = name.left(31);
    for (const QChar c : named) {
        Append16(entry, c.unicode());
    }
    entry.append(64 - entry.size(), '\0');
    // The length counts the terminating zero: "Root Entry", 10 characters, gives 22.
    Append16(entry, quint16((named.size() + 1) * 2));
    entry.append(char(type));
    entry.append(char(1));  // black, as every node of a tree without siblings may be
    Append32(entry, kNoEntry);
    Append32(entry, kNoEntry);
    Append32(entry, child);
    entry.append(16 + 4 + 16, '\0');  // class, state bits, times
    Append32(entry, start);
    Append32(entry, size);
    Append32(entry, 0);
    return entry;
}

}  // namespace

quint32 CompoundFile::Word32(qsizetype offset) const {
    return qFromLittleEndian<quint32>(data_.constData() + offset);
}

std::optional<CompoundFile> CompoundFile::Parse(const QByteArray& data) {
    if (data.size() < 512 || !data.startsWith(kSignature)) {
        return std::nullopt;
    }
    CompoundFile file;
    file.data_ = data;
    const auto u16 = [&](qsizetype offset) {
        return qFromLittleEndian<quint16>(data.constData() + offset);
    };
    const quint16 major = u16(0x1A);
    const quint16 shift = u16(0x1E);
    // Only 512- or 4096-byte sectors (shift 9 or 12) with 64-byte mini sectors (shift 6) are read.
    if ((shift != 9 && shift != 12) || u16(0x20) != 6) {
        return std::nullopt;
    }
    file.sectorSize_ = 1 << shift;
    const qsizetype sectorSize = file.sectorSize_;
    const quint32 fatCount = file.Word32(0x2C);
    const quint32 directoryStart = file.Word32(0x30);
    file.miniCutoff_ = file.Word32(0x38);
    const quint32 miniFatStart = file.Word32(0x3C);
    const quint32 miniFatCount = file.Word32(0x40);
    quint32 difatSector = file.Word32(0x44);
    // Counts the sectors after the header's own sector, a last partial one included: 2047 bytes at
    // 512 per sector give (2047 - 512 + 511) / 512 = 3.
    const quint32 sectorCount = quint32((data.size() - sectorSize + sectorSize - 1) / sectorSize);
    if (data.size() < sectorSize || fatCount > sectorCount) {
        return std::nullopt;
    }
    // Sector n follows the header sector, at (n + 1) * sectorSize; a sector past the count or past
    // the data gives -1.
    const auto sectorOffset = [&](quint32 sector) -> qsizetype {
        if (sector >= sectorCount) {
            return -1;
        }
        const qsizetype offset = (qsizetype(sector) + 1) * sectorSize;
        return offset + sectorSize <= data.size() ? offset : -1;
    };

    QList<quint32> fatSectors;
    // The header lists the first 109 FAT sectors at 0x4C; free or special values among them are
    // passed over.
    for (int i = 0; i < kHeaderDifatEntries && quint32(fatSectors.size()) < fatCount; ++i) {
        const quint32 sector = file.Word32(0x4C + 4 * i);
        if (sector <= kLastRegularSector) {
            fatSectors.append(sector);
        }
    }
    QSet<quint32> seen;
    // Further FAT sectors are listed in a chain of DIFAT sectors; with 512-byte sectors, each
    // holds 127 numbers and, in its last word, the next DIFAT sector. seen rejects a chain that
    // loops.
    while (quint32(fatSectors.size()) < fatCount && difatSector <= kLastRegularSector) {
        const qsizetype offset = sectorOffset(difatSector);
        if (offset < 0 || seen.contains(difatSector)) {
            return std::nullopt;
        }
        seen.insert(difatSector);
        const int perSector = int(sectorSize / 4) - 1;
        for (int i = 0; i < perSector && quint32(fatSectors.size()) < fatCount; ++i) {
            const quint32 sector = file.Word32(offset + 4 * i);
            if (sector <= kLastRegularSector) {
                fatSectors.append(sector);
            }
        }
        difatSector = file.Word32(offset + 4 * perSector);
    }
    for (const quint32 sector : fatSectors) {
        const qsizetype offset = sectorOffset(sector);
        if (offset < 0) {
            return std::nullopt;
        }
        // The FAT is the FAT sectors' words joined in order, one next-sector entry for each sector
        // of the file.
        for (qsizetype i = 0; i < sectorSize / 4; ++i) {
            file.fat_.append(file.Word32(offset + 4 * i));
        }
    }

    // Size 0 reads the chain to its end. Requiring at least one 128-byte entry guarantees that
    // nodes.first() below has a root.
    const auto directory = file.Chain(directoryStart, 0, false);
    if (!directory || directory->size() < kEntrySize) {
        return std::nullopt;
    }
    struct Node {
        QString name;
        quint8 type = 0;
        quint32 left = kNoEntry;
        quint32 right = kNoEntry;
        quint32 child = kNoEntry;
        quint32 start = 0;
        quint64 size = 0;
    };
    QList<Node> nodes;
    for (qsizetype at = 0; at + kEntrySize <= directory->size(); at += kEntrySize) {
        const char* e = directory->constData() + at;
        Node node;
        const quint16 nameBytes = qFromLittleEndian<quint16>(e + 0x40);
        // The stored length counts the terminator, so 22 bytes give 10 characters; a length beyond
        // the 64-byte field leaves the name empty.
        if (nameBytes >= 2 && nameBytes <= 64) {
            node.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(e), nameBytes / 2 - 1);
        }
        node.type = quint8(e[0x42]);
        node.left = qFromLittleEndian<quint32>(e + 0x44);
        node.right = qFromLittleEndian<quint32>(e + 0x48);
        node.child = qFromLittleEndian<quint32>(e + 0x4C);
        node.start = qFromLittleEndian<quint32>(e + 0x74);
        node.size = qFromLittleEndian<quint64>(e + 0x78);
        if (major == 3) {
            node.size &= 0xFFFFFFFFu;
        }
        nodes.append(node);
    }
    const Node& root = nodes.first();

    // Small streams live in the mini stream, the root entry's chain in the regular FAT, addressed
    // in 64-byte units through the mini FAT. A file without a mini FAT leaves both empty.
    if (miniFatCount > 0 && miniFatStart <= kLastRegularSector) {
        const auto miniFat =
            file.Chain(miniFatStart, quint64(miniFatCount) * quint64(sectorSize), false);
        if (!miniFat) {
            return std::nullopt;
        }
        for (qsizetype i = 0; i + 4 <= miniFat->size(); i += 4) {
            file.miniFat_.append(qFromLittleEndian<quint32>(miniFat->constData() + i));
        }
        const auto miniStream = file.Chain(root.start, root.size, false);
        if (!miniStream) {
            return std::nullopt;
        }
        file.miniStream_ = *miniStream;
    }

    // The top level: the root's child and all its siblings in the tree.
    QList<quint32> pending{root.child};
    QSet<quint32> visited;
    while (!pending.isEmpty()) {
        const quint32 index = pending.takeLast();
        // Indices that are out of range or already visited are skipped, so a cyclic or broken tree
        // cannot loop. Storages' children are never pushed, which keeps nested streams out.
        if (index == kNoEntry || index >= quint32(nodes.size()) || visited.contains(index)) {
            continue;
        }
        visited.insert(index);
        const Node& node = nodes.at(index);
        if (node.type == kStreamEntry) {
            file.streams_.append({node.name, node.start, node.size});
        }
        pending.append(node.left);
        pending.append(node.right);
    }
    return file;
}

// Regular sectors come from data_ after the header sector, mini sectors from the mini stream. Size
// 0 reads to the chain's end; otherwise reading stops once size bytes are gathered and the result
// is cut to size, so 1000 bytes in 512-byte sectors read 1024 bytes and keep 1000.
std::optional<QByteArray> CompoundFile::Chain(quint32 start, quint64 size, bool mini) const {
    const QList<quint32>& table = mini ? miniFat_ : fat_;
    const QByteArray& source = mini ? miniStream_ : data_;
    const qsizetype unit = mini ? kMiniSectorSize : sectorSize_;
    const qsizetype base = mini ? 0 : sectorSize_;
    if (size > quint64(source.size())) {
        return std::nullopt;
    }
    QByteArray out;
    quint32 sector = start;
    qsizetype steps = 0;
    while (sector != kEndOfChain && (size == 0 || quint64(out.size()) < size)) {
        // A chain without a loop visits each table entry at most once, so more steps than entries
        // means a loop.
        if (sector >= quint32(table.size()) || ++steps > table.size()) {
            return std::nullopt;
        }
        const qsizetype offset = base + qsizetype(sector) * unit;
        if (offset + unit > source.size()) {
            return std::nullopt;
        }
        out.append(source.constData() + offset, unit);
        sector = table.at(sector);
    }
    if (size > 0) {
        if (quint64(out.size()) < size) {
            return std::nullopt;
        }
        out.truncate(qsizetype(size));
    }
    return out;
}

QStringList CompoundFile::StreamNames() const {
    QStringList names;
    for (const Entry& e : streams_) {
        names.append(e.name);
    }
    return names;
}

bool CompoundFile::HasStream(const QString& name) const {
    return StreamNames().contains(name, Qt::CaseInsensitive);
}

// The first stream whose name matches case-insensitively is used; a size below the header's cutoff
// is read from the mini stream.
std::optional<QByteArray> CompoundFile::Stream(const QString& name) const {
    for (const Entry& e : streams_) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) {
            // Passing size 0 would make Chain read to the chain's end, so an empty stream returns
            // at once.
            if (e.size == 0) {
                return QByteArray();
            }
            return Chain(e.start, e.size, e.size < miniCutoff_);
        }
    }
    return std::nullopt;
}

// A 100-byte stream is padded to 4096 bytes (8 sectors) and recorded with size 4096; a 5000-byte
// stream keeps size 5000 in 10 sectors, the last one zero-filled.
QByteArray CompoundFile::Make(const QString& name, const QByteArray& stream) {
    QByteArray body = stream;
    if (body.size() < kMiniCutoff) {
        body.append(kMiniCutoff - body.size(), '\0');
    }
    const quint32 streamSize = quint32(body.size());
    body.append((kSectorSize - body.size() % kSectorSize) % kSectorSize, '\0');
    const quint32 streamSectors = quint32(body.size() / kSectorSize);
    const quint32 entriesPerSector = kSectorSize / 4;

    // Sectors: the stream, one directory sector, the FAT, then the DIFAT
    // sectors that list the FAT sectors beyond the header's 109.
    quint32 fatSectors = 1;
    quint32 difatSectors = 0;
    // The FAT must also cover its own sectors and the DIFAT sectors, so the counts are recomputed
    // until they stop changing. Example: 8 stream sectors, 1 directory and 1 FAT make 10, which
    // one 128-entry FAT sector covers, so the first pass settles.
    while (true) {
        const quint32 total = streamSectors + 1 + fatSectors + difatSectors;
        const quint32 needFat = (total + entriesPerSector - 1) / entriesPerSector;
        const quint32 beyondHeader =
            needFat > quint32(kHeaderDifatEntries) ? needFat - kHeaderDifatEntries : 0;
        // Each DIFAT sector lists 127 FAT sectors and links the next in its last word, hence the
        // rounding up by 126.
        const quint32 needDifat = (beyondHeader + entriesPerSector - 2) / (entriesPerSector - 1);
        if (needFat == fatSectors && needDifat == difatSectors) {
            break;
        }
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const quint32 directorySector = streamSectors;
    const quint32 firstFat = directorySector + 1;
    const quint32 firstDifat = firstFat + fatSectors;

    QList<quint32> fat(qsizetype(fatSectors) * entriesPerSector, kFreeSector);
    for (quint32 i = 0; i < streamSectors; ++i) {
        fat[i] = i + 1 < streamSectors ? i + 1 : kEndOfChain;
    }
    fat[directorySector] = kEndOfChain;
    for (quint32 i = 0; i < fatSectors; ++i) {
        fat[firstFat + i] = kFatSector;
    }
    for (quint32 i = 0; i < difatSectors; ++i) {
        fat[firstDifat + i] = kDifatSector;
    }

    QByteArray header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(16, '\0');   // class
    Append16(header, 0x003E);  // minor version
    Append16(header, 3);       // major version
    Append16(header, 0xFFFE);  // little-endian
    Append16(header, 9);       // 512-byte sectors
    Append16(header, 6);       // 64-byte mini sectors
    header.append(6, '\0');
    Append32(header, 0);  // directory sectors (none counted in version 3)
    Append32(header, fatSectors);
    Append32(header, directorySector);
    Append32(header, 0);  // transactions
    Append32(header, kMiniCutoff);
    Append32(header, kEndOfChain);  // no mini FAT
    Append32(header, 0);
    Append32(header, difatSectors > 0 ? firstDifat : kEndOfChain);
    Append32(header, difatSectors);
    // The header has 76 bytes before this list and 512 after its 109 entries, so the body starts
    // exactly at sector 0's offset.
    for (int i = 0; i < kHeaderDifatEntries; ++i) {
        Append32(header, quint32(i) < fatSectors ? firstFat + quint32(i) : kFreeSector);
    }

    // The root's child is entry 1, the stream. With no mini stream, the root's start ends its
    // chain at once and its size is 0.
    QByteArray directory =
        DirectoryEntry(QStringLiteral("Root Entry"), kRootEntry, 1, kEndOfChain, 0);
    directory += DirectoryEntry(name, kStreamEntry, kNoEntry, 0, streamSize);
    // A 512-byte sector holds four entries; the two unused ones get no-entry links, so no tree
    // runs through them.
    while (directory.size() < kSectorSize) {
        QByteArray unused(kEntrySize, '\0');
        qToLittleEndian(kNoEntry, unused.data() + 0x44);
        qToLittleEndian(kNoEntry, unused.data() + 0x48);
        qToLittleEndian(kNoEntry, unused.data() + 0x4C);
        directory += unused;
    }

    QByteArray out = header + body + directory;
    for (const quint32 entry : fat) {
        Append32(out, entry);
    }
    for (quint32 d = 0; d < difatSectors; ++d) {
        for (quint32 i = 0; i + 1 < entriesPerSector; ++i) {
            // DIFAT sector d lists FAT sectors from 109 + 127 * d on; the rest of its entries are
            // marked free.
            const quint32 listed = kHeaderDifatEntries + d * (entriesPerSector - 1) + i;
            Append32(out, listed < fatSectors ? firstFat + listed : kFreeSector);
        }
        Append32(out, d + 1 < difatSectors ? firstDifat + d + 1 : kEndOfChain);
    }
    return out;
}

}  // namespace platform::spreadsheet
