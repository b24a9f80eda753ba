#pragma once

#include <QString>
#include <memory>

class QSettings;

namespace platform {

// Registry access with the semantics the programs rely on: keys are opened
// per operation, Booleans are DWORDs 1/0 (any non-zero reads true), a missing
// text reads empty, a value of the wrong kind raises RegistryError, whose text
// names the value, where it is stored, what it holds and what to do. Value
// names are not case-sensitive ("DimAVG" and "DimAvg" are one value), and a
// value keeps the letter case it was first written with.
//
// On Windows the keys are the real registry (HKCU/HKLM\Software\...). Elsewhere
// each key is an INI file below a root folder: the XDG config folder for the
// current user, /etc/xdg for the local machine; key "\Software\Korvane\Vemta_acs"
// becomes <root>/Korvane/Vemta_acs.conf, "\Software\Korvane\" <root>/Korvane.conf.
class Registry {
  public:
    enum class Root { CurrentUser, LocalMachine };

    explicit Registry(Root root = Root::CurrentUser);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Opens `path` (e.g. "\Software\Korvane\vemta_Kvadrol"). Without `canCreate`
    // a key that does not exist yet is not opened and the result is false.
    bool OpenKey(const QString& path, bool canCreate);
    void CloseKey();
    bool KeyOpen() const { return settings_ != nullptr; }

    bool ValueExists(const QString& name) const;
    bool DeleteValue(const QString& name);
    QStringList ValueNames() const;

    bool ReadBool(const QString& name) const;
    int ReadInteger(const QString& name) const;
    QString ReadString(const QString& name) const;

    void WriteBool(const QString& name, bool value);
    void WriteInteger(const QString& name, int value);
    void WriteString(const QString& name, const QString& value);

    // Folder that stands for a root on systems without a registry. Tests and
    // the demo point the current-user root at a folder of their own.
    static void SetRootFolder(Root root, const QString& folder);
    static QString RootFolder(Root root);

  private:
    QString KeyLocation(const QString& path) const;
    // Whether the open key is the real registry (Windows) rather than a file.
    bool InNativeRegistry() const;
    // Where the open key's values are, for a message: "в файле настроек
    // /home/u/.config/Korvane/vemta_Kvadrol.conf".
    QString PlaceText() const;
    int ReadIntegerAs(const QString& name, const QString& expected) const;
    // `expected` says what the value should hold: "целое число от … до …".
    [[noreturn]] void RaiseInvalidType(const QString& name, const QString& expected) const;
    [[noreturn]] static void RaiseKeyNotOpen(const QString& name);
    // Value names are not case-sensitive: the name under which `name` is
    // stored, or `name` itself for a new value.
    QString StoredName(const QString& name) const;
    void Flush();  // throws RegistryError naming the file

    Root root_;
    std::unique_ptr<QSettings> settings_;
};

}  // namespace platform
