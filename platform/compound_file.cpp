/*
 * Reads a sector-based container held in memory and returns its top-level streams by name. Parse
 * checks the header and gathers the allocation table from the sector list in the header and any
 * linked extension sectors. It then reads the directory, the small-unit table and the small-unit
 * area through Chain. Chain walks a sector chain through either table, and Stream picks the small
 * table for sizes below the cutoff. Every offset is checked against the data, and a chain or link
 * that loops makes the result nullopt.
 */
#include "platform/compound_file.h"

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

}  // namespace

// Callers keep offset + 4 within data_.
quint32 CompoundFile::Word32(qsizetype offset) const {
    return qFromLittleEndian<quint32>(data_.constData() + offset);
}

std::optional<CompoundFile> CompoundFile::Parse(const QByteArray& data) {
    // 512 bytes cover every header field read below.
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
    if ((shift != 9 && shift != 12) || u16(0x20) != 6) {
        return std::nullopt;
    }
    // A shift of 9 gives 512-byte sectors, and a shift of 12 gives 4096-byte sectors.
    file.sectorSize_ = 1 << shift;
    const qsizetype sectorSize = file.sectorSize_;
    const quint32 fatCount = file.Word32(0x2C);
    const quint32 directoryStart = file.Word32(0x30);
    file.miniCutoff_ = file.Word32(0x38);
    const quint32 miniFatStart = file.Word32(0x3C);
    const quint32 miniFatCount = file.Word32(0x40);
    quint32 difatSector = file.Word32(0x44);
    // Counts the sectors after the header, rounded up: with 512-byte sectors, 1536 bytes give
    // (1024 + 511) / 512 = 2.
    const quint32 sectorCount = quint32((data.size() - sectorSize + sectorSize - 1) / sectorSize);
    if (data.size() < sectorSize || fatCount > sectorCount) {
        return std::nullopt;
    }
    const auto sectorOffset = [&](quint32 sector) -> qsizetype {
        if (sector >= sectorCount) {
            return -1;
        }
        // The header takes the first sector slot, so sector 0 starts at sectorSize; a sector cut
        // off by the end of the data yields -1.
        const qsizetype offset = (qsizetype(sector) + 1) * sectorSize;
        return offset + sectorSize <= data.size() ? offset : -1;
    };

    QList<quint32> fatSectors;
    // Entries above kLastRegularSector mark unused slots and are skipped.
    for (int i = 0; i < kHeaderDifatEntries && quint32(fatSectors.size()) < fatCount; ++i) {
        const quint32 sector = file.Word32(0x4C + 4 * i);
        if (sector <= kLastRegularSector) {
            fatSectors.append(sector);
        }
    }
    QSet<quint32> seen;
    while (quint32(fatSectors.size()) < fatCount && difatSector <= kLastRegularSector) {
        const qsizetype offset = sectorOffset(difatSector);
        // seen stops a chain of extension sectors that loops back on itself.
        if (offset < 0 || seen.contains(difatSector)) {
            return std::nullopt;
        }
        seen.insert(difatSector);
        // The last word of each extension sector links to the next one, so a 512-byte sector holds
        // 127 entries.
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
        for (qsizetype i = 0; i < sectorSize / 4; ++i) {
            file.fat_.append(file.Word32(offset + 4 * i));
        }
    }

    // A size of 0 reads the chain up to its end marker.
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
        if (nameBytes >= 2 && nameBytes <= 64) {
            // nameBytes counts UTF-16 bytes including the terminator, so 12 bytes give 5
            // characters.
            node.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(e), nameBytes / 2 - 1);
        }
        node.type = quint8(e[0x42]);
        node.left = qFromLittleEndian<quint32>(e + 0x44);
        node.right = qFromLittleEndian<quint32>(e + 0x48);
        node.child = qFromLittleEndian<quint32>(e + 0x4C);
        node.start = qFromLittleEndian<quint32>(e + 0x74);
        node.size = qFromLittleEndian<quint64>(e + 0x78);
        // For major version 3, only the low 32 bits of the size count.
        if (major == 3) {
            node.size &= 0xFFFFFFFFu;
        }
        nodes.append(node);
    }
    // Entry 0 is the root, and its chain holds the small-unit area.
    const Node& root = nodes.first();

    if (miniFatCount > 0 && miniFatStart <= kLastRegularSector) {
        const auto miniFat =
            file.Chain(miniFatStart, quint64(miniFatCount) * quint64(sectorSize), false);
        if (!miniFat) {
            return std::nullopt;
        }
        for (qsizetype i = 0; i + 4 <= miniFat->size(); i += 4) {
            file.miniFat_.append(qFromLittleEndian<quint32>(miniFat->constData() + i));
        }
        // The small-unit area is the root's chain in regular sectors, so it is read only after
        // fat_ is filled; Chain with mini set reads from it later.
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
        // visited stops sibling links that loop, and the children of storages are not followed.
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
    // With size 0, the walk runs to the end-of-chain marker; otherwise it stops once enough bytes
    // are gathered.
    while (sector != kEndOfChain && (size == 0 || quint64(out.size()) < size)) {
        // steps caps the walk at the number of table entries, so a looping chain fails instead of
        // running forever.
        if (sector >= quint32(table.size()) || ++steps > table.size()) {
            return std::nullopt;
        }
        // Regular sectors begin one sector in, past the header, while 64-byte units count from 0
        // in miniStream_.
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
        // Only whole units are read, so the last one is cut back to the stream's size.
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

std::optional<QByteArray> CompoundFile::Stream(const QString& name) const {
    for (const Entry& e : streams_) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) {
            // An empty stream has no chain to follow.
            if (e.size == 0) {
                return QByteArray();
            }
            // For example, if miniCutoff_ is 4096, a 100-byte stream is read from 64-byte units of
            // the small area and a 5000-byte stream from regular sectors.
            return Chain(e.start, e.size, e.size < miniCutoff_);
        }
    }
    return std::nullopt;
}

}  // namespace platform::spreadsheet
