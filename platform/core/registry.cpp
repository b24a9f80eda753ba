/*
 * Maps registry-style key paths onto storage through QSettings: the native registry on Windows
 * when no root folder is set, otherwise one INI file per key below a root folder. OpenKey resolves
 * the path with KeyLocation, creates the key only when allowed, rejects an unreadable file, and
 * keeps the QSettings open until CloseKey syncs and drops it. Reads and writes look a name up
 * case-insensitively through StoredName. Reads accept integer kinds or decimal text and raise
 * RegistryError naming the place from PlaceText, while each write is flushed at once so that a
 * failure shows up at that write. Root folder overrides are process-wide statics shared by every
 * instance.
 */
#include "registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <limits>

#include "errors.h"

namespace platform {

namespace {

// One static per root, shared by all instances for the whole process; an empty string means no
// override. A reference is returned so that SetRootFolder can assign through it.
QString& RootFolderSlot(Registry::Root root) {
    static QString currentUser;
    static QString localMachine;
    return root == Registry::Root::CurrentUser ? currentUser : localMachine;
}

// "\Software\Korvane\Vemta_acs" -> {"Software", "Korvane", "Vemta_acs"}
QStringList KeySegments(const QString& path) {
    // SkipEmptyParts drops leading, trailing and doubled backslashes, so "\Software\Korvane\"
    // gives {"Software", "Korvane"}.
    QStringList segments = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    return segments;
}

// Failures of the settings file itself say which file and what went wrong.
[[noreturn]] void RaiseUnreadable(const QString& location, QSettings::Status status) {
    // A FormatError gets the corrupted-content message; any other status gets the no-access
    // message.
    throw RegistryError(
        status == QSettings::FormatError
            ? QStringLiteral("Не удалось прочитать файл настроек %1: его содержимое повреждено. "
                             "Исправьте или удалите этот файл")
                  .arg(QDir::toNativeSeparators(location))
            : QStringLiteral("Не удалось прочитать файл настроек %1: нет доступа к файлу")
                  .arg(QDir::toNativeSeparators(location)));
}

[[noreturn]] void RaiseUnwritable(const QString& location) {
    throw RegistryError(
        QStringLiteral("Не удалось записать файл настроек %1: нет доступа на запись к файлу "
                       "или к его папке")
            .arg(QDir::toNativeSeparators(location)));
}

// These are the kinds that toInt converts directly; a Bool converts to 1 or 0.
bool IsIntegerVariant(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            return true;
        default:
            return false;
    }
}

}  // namespace

Registry::Registry(Root root) : root_(root) {}

Registry::~Registry() {
    CloseKey();
}

void Registry::SetRootFolder(Root root, const QString& folder) {
    RootFolderSlot(root) = folder;
}

QString Registry::RootFolder(Root root) {
    const QString& set = RootFolderSlot(root);
    if (!set.isEmpty()) {
        return set;
    }
    if (root == Root::CurrentUser) {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    }
    return QStringLiteral("/etc/xdg");
}

// Example with the root folder at /home/u/.config: "\Software\Korvane\Vemta_acs" splits into three
// segments, the leading "Software" is dropped whatever its case, and the result is
// /home/u/.config/Korvane/Vemta_acs.conf. On Windows with no override the result is
// "HKEY_CURRENT_USER\Software\Korvane\Vemta_acs".
QString Registry::KeyLocation(const QString& path) const {
    QStringList segments = KeySegments(path);
#ifdef Q_OS_WIN
    const QString hive = root_ == Root::CurrentUser ? QStringLiteral("HKEY_CURRENT_USER")
                                                    : QStringLiteral("HKEY_LOCAL_MACHINE");
    if (RootFolderSlot(root_).isEmpty()) {
        return hive + QLatin1Char('\\') + segments.join(QLatin1Char('\\'));
    }
#endif
    if (!segments.isEmpty() &&
        segments.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0) {
        segments.removeFirst();
    }
    // A bare "\Software\" leaves no segments, so the file becomes <root>/Software.conf.
    if (segments.isEmpty()) {
        segments << QStringLiteral("Software");
    }
    return QDir(RootFolder(root_))
        .filePath(segments.join(QLatin1Char('/')) + QStringLiteral(".conf"));
}

// Any key already open is closed and synced first, so one instance holds at most one key.
bool Registry::OpenKey(const QString& path, bool canCreate) {
    CloseKey();
    const QString location = KeyLocation(path);
#ifdef Q_OS_WIN
    if (RootFolderSlot(root_).isEmpty()) {
        if (!canCreate) {
            // The last segment is looked up among the parent key's child groups, ignoring case, so
            // a key is never created just to test whether it exists. For example, the parent
            // "...\Korvane" is searched for "Vemta_acs".
            const int cut = location.lastIndexOf(QLatin1Char('\\'));
            QSettings parent(location.left(cut), QSettings::NativeFormat);
            if (!parent.childGroups().contains(location.mid(cut + 1), Qt::CaseInsensitive)) {
                return false;
            }
        }
        settings_ = std::make_unique<QSettings>(location, QSettings::NativeFormat);
        return true;
    }
#endif
    if (!QFileInfo::exists(location)) {
        if (!canCreate) {
            return false;
        }
        // An opened key exists, also before its first value is written.
        QDir().mkpath(QFileInfo(location).absolutePath());
        QFile file(location);
        // Creating the empty file is what makes the key exist. If the file cannot be created, an
        // exception is raised instead of returning false.
        if (!file.open(QIODevice::WriteOnly)) {
            RaiseUnwritable(location);
        }
    }
    auto settings = std::make_unique<QSettings>(location, QSettings::IniFormat);
    // A file that cannot be read is reported as such, before anything is
    // written over it.
    if (settings->status() != QSettings::NoError) {
        RaiseUnreadable(location, settings->status());
    }
    settings_ = std::move(settings);
    return true;
}

// The sync comes before the reset so that pending values reach storage; the destructor relies on
// this.
void Registry::CloseKey() {
    if (settings_) {
        settings_->sync();
        settings_.reset();
    }
}

// An exact match is tried first, then the first child key equal to the name ignoring case, so
// "DimAvg" finds a stored "DimAVG". Otherwise the name is returned unchanged, and a new value
// keeps the caller's letter case.
QString Registry::StoredName(const QString& name) const {
    if (!settings_ || settings_->contains(name)) {
        return name;
    }
    for (const QString& key : settings_->childKeys()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return key;
        }
    }
    return name;
}

bool Registry::ValueExists(const QString& name) const {
    return settings_ && settings_->contains(StoredName(name));
}

// Returns false for a missing value; otherwise true only if the sync after removal reports no
// error.
bool Registry::DeleteValue(const QString& name) {
    if (!ValueExists(name)) {
        return false;
    }
    settings_->remove(StoredName(name));
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

QStringList Registry::ValueNames() const {
    return settings_ ? settings_->childKeys() : QStringList();
}

// Requires an open key, since settings_ is dereferenced on Windows.
bool Registry::InNativeRegistry() const {
#ifdef Q_OS_WIN
    return settings_->format() == QSettings::NativeFormat;
#else
    return false;
#endif
}

QString Registry::PlaceText() const {
    if (InNativeRegistry()) {
        QString key = settings_->fileName();
        while (key.startsWith(QLatin1Char('\\'))) {
            key.remove(0, 1);
        }
        return QStringLiteral("в разделе реестра %1").arg(key);
    }
    return QStringLiteral("в файле настроек %1")
        .arg(QDir::toNativeSeparators(settings_->fileName()));
}

// The message uses the stored letter case of the name. An empty text is called empty, while a
// value with no text form leaves out the "записано" part.
void Registry::RaiseInvalidType(const QString& name, const QString& expected) const {
    const QString stored = StoredName(name);
    const QVariant v = settings_->value(stored);
    QString found;
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty()) {
        found = QStringLiteral("записано пустое значение, а ");
    } else if (!v.toString().isEmpty()) {
        found = QStringLiteral("записано «%1», а ").arg(v.toString());
    }
    throw RegistryError(
        QStringLiteral("Значение «%1» %2 имеет неверный тип: %3ожидается %4. Исправьте это "
                       "значение или удалите %5: при следующем запуске программа запишет "
                       "вместо него значение по умолчанию.")
            .arg(stored, PlaceText(), found, expected,
                 InNativeRegistry() ? QStringLiteral("его")
                                    : QStringLiteral("его строку из файла")));
}

// Any non-zero value reads true, so the text "2" is true as well.
bool Registry::ReadBool(const QString& name) const {
    return ReadIntegerAs(name, QStringLiteral("1 (да) или 0 (нет)")) != 0;
}

int Registry::ReadInteger(const QString& name) const {
    return ReadIntegerAs(name, QStringLiteral("целое число от %1 до %2")
                                   .arg(std::numeric_limits<int>::min())
                                   .arg(std::numeric_limits<int>::max()));
}

// The checks run in order: no open key, then a missing value, each raising its own error. Integer
// kinds are converted directly, and text is parsed as base 10: "42" gives 42, but "0x2A", "4.5" or
// "3000000000" (out of int range) fail and raise the invalid-type error.
int Registry::ReadIntegerAs(const QString& name, const QString& expected) const {
    if (!settings_) {
        throw RegistryError(
            QStringLiteral("Не удалось прочитать значение «%1»: раздел настроек не открыт")
                .arg(name));
    }
    if (!ValueExists(name)) {
        throw RegistryError(QStringLiteral("Значение «%1» не найдено %2").arg(name, PlaceText()));
    }
    const QVariant v = settings_->value(StoredName(name));
    if (IsIntegerVariant(v)) {
        return v.toInt();
    }
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const int result = v.toString().toInt(&ok, 10);
        if (ok) {
            return result;
        }
    }
    RaiseInvalidType(name, expected);
}

QString Registry::ReadString(const QString& name) const {
    // A missing value, or no open key at all, reads as an empty string rather than throwing.
    if (!ValueExists(name)) {
        return QString();
    }
    const QVariant v = settings_->value(StoredName(name));
    if (v.typeId() == QMetaType::QString) {
        return v.toString();
    }
    if (v.typeId() == QMetaType::QStringList) {
        // An unquoted text with commas in a hand-edited file.
        return v.toStringList().join(QLatin1Char(','));
    }
#ifndef Q_OS_WIN
    // INI files do not keep the kind of a value: a number is text as well.
    if (IsIntegerVariant(v)) {
        return v.toString();
    }
#endif
    RaiseInvalidType(name, QStringLiteral("текст"));
}

// A FormatError is reported as an unreadable file and an AccessError as an unwritable one.
void Registry::Flush() {
    settings_->sync();
    switch (settings_->status()) {
        case QSettings::NoError:
            return;
        case QSettings::FormatError:
            RaiseUnreadable(settings_->fileName(), QSettings::FormatError);
        case QSettings::AccessError:
            RaiseUnwritable(settings_->fileName());
    }
}

void Registry::WriteBool(const QString& name, bool value) {
    // Stored as the integer 1 or 0, which both ReadBool and ReadInteger accept.
    WriteInteger(name, value ? 1 : 0);
}

void Registry::RaiseKeyNotOpen(const QString& name) {
    throw RegistryError(
        QStringLiteral("Не удалось записать значение «%1»: раздел настроек не открыт").arg(name));
}

void Registry::WriteInteger(const QString& name, int value) {
    if (!settings_) {
        RaiseKeyNotOpen(name);
    }
    // Because of StoredName, writing "DimAvg" replaces an existing "DimAVG" instead of adding a
    // second entry.
    settings_->setValue(StoredName(name), value);
    Flush();
}

void Registry::WriteString(const QString& name, const QString& value) {
    if (!settings_) {
        RaiseKeyNotOpen(name);
    }
    settings_->setValue(StoredName(name), value);
    Flush();
}

}  // namespace platform
