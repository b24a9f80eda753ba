// Writes a demo folder for the monitors: the reference database, the metering
// database (an SQLite file in the folder or a PostgreSQL database) and, on
// request, the connection settings that point the monitors at both.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>

#include "common/core/connection_settings.h"
#include "db/schema.h"
#include "demo_data.h"
#include "interval/core/u_config.h"
#include "platform/core/compname.h"
#include "platform/core/credentials.h"
#include "platform/core/errors.h"
#include "platform/core/registry.h"
#include "platform/core/sessions.h"
#include "platform/core/wall_clock.h"

namespace {

// Parses the command line into Arguments, then Run creates the folder, a fresh SQLite metering
// file unless a connect string was given, and a fresh reference file. It fills both through one
// logged-on metering session and one open reference connection, found by the two connection names
// below. Metering is filled first because FillReference builds its indicators over the feeders
// FillMetering wrote for the same options. Only with --config are the settings, the interval type
// and the password written. Errors thrown as std::exception reach main, which prints them and
// returns 1.
const QString kMeteringConnection = QStringLiteral("demo_metering");
const QString kReferenceConnection = QStringLiteral("demo_reference");

struct Arguments {
    QString dir;
    // Run turns an empty value into a new sqlite: file in the demo folder.
    QString metering;  // connect string; empty for DIR/metering.db
    QString user;
    QString password;
    QString configDir;
    // Zero or less means no bench indicator; FillDatabases adds one only for a positive count.
    int benchFeeders = 0;
    demo::DemoOptions options;
};

QTextStream& Out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& Err() {
    static QTextStream stream(stderr);
    return stream;
}

// The text must be exactly 16 characters, a date in the first ten and the time in the last five;
// the character at index 10 is skipped by mid(11) and not checked.
QDateTime ParseNow(const QString& text) {
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm"));
    if (text.size() != 16 || !date.isValid() || !time.isValid()) {
        throw platform::Error(
            QStringLiteral("--now wants \"yyyy-MM-dd HH:mm\", not \"%1\"").arg(text));
    }
    return platform::WallClock(date, time);
}

struct OptionText {
    const char* name;
    const char* valueName;
    const char* description;
};

// Options registers every entry with a value name, so each of these takes a value and only --help
// is a flag.
constexpr OptionText kOptions[] = {
    {"dir", "DIR", "Demo folder."},
    {"metering", "CONNECT_STRING",
     "Metering database, postgresql://HOST:PORT/DB (default: DIR/metering.db)."},
    {"user", "U", "Metering user."},
    {"password", "P", "Metering password (kept in the credential store only)."},
    {"config", "XDG_CONFIG_DIR", "XDG config folder that gets the connection settings."},
    {"now", "yyyy-MM-dd HH:mm", "Moment the data end (default: the clock)."},
    {"days", "N", "Days of data (default 45)."},
    {"feeders", "N", "Feeder count (default 36)."},
    {"seed", "N", "Random seed."},
    {"comp-name", "NAME", "Computer whose indicators are shown (default: this one)."},
    {"bench-feeders", "N", "Also a large indicator over N more feeders (complete days only)."},
};

// Values of the command line, by option name.
class Options {
  public:
    explicit Options(const QCoreApplication& app) {
        parser_.setApplicationDescription(
            QStringLiteral("Writes demo databases and connection settings for the monitors."));
        parser_.addHelpOption();
        for (const OptionText& o : kOptions) {
            parser_.addOption(QCommandLineOption(QString::fromLatin1(o.name),
                                                 QString::fromUtf8(o.description),
                                                 QString::fromLatin1(o.valueName)));
        }
        // process() handles --help and unknown or malformed options itself, ending the program
        // before any database is touched.
        parser_.process(app);
    }

    bool IsSet(const char* name) const { return parser_.isSet(QString::fromLatin1(name)); }
    QString Text(const char* name) const { return parser_.value(QString::fromLatin1(name)); }

    // Returns byDefault when the option is absent and throws when it is present but not an
    // integer, e.g. "--days 4x"; ranges are left to the demo functions, which throw for unusable
    // options.
    int Number(const char* name, int byDefault) const {
        if (!IsSet(name)) {
            return byDefault;
        }
        bool ok = false;
        const int value = Text(name).toInt(&ok);
        if (!ok) {
            throw platform::Error(QStringLiteral("--%1 wants a number").arg(QLatin1String(name)));
        }
        return value;
    }

  private:
    QCommandLineParser parser_;
};

Arguments ParseArguments(const QCoreApplication& app) {
    const Options options(app);
    if (!options.IsSet("dir")) {
        throw platform::Error(QStringLiteral("--dir is required (see --help)"));
    }
    Arguments a;
    a.dir = QDir(options.Text("dir")).absolutePath();
    a.metering = options.Text("metering");
    a.user = options.Text("user");
    a.password = options.Text("password");
    a.configDir = options.Text("config");
    a.benchFeeders = options.Number("bench-feeders", 0);
    demo::DemoOptions& o = a.options;
    o.now = options.IsSet("now") ? ParseNow(options.Text("now")) : platform::WallClockNow();
    o.days = options.Number("days", o.days);
    o.feederCount = options.Number("feeders", o.feederCount);
    // The seed goes through int, so a negative --seed wraps to a large unsigned value; the default
    // 1 round-trips unchanged.
    o.seed = static_cast<unsigned>(options.Number("seed", static_cast<int>(o.seed)));
    // ComputerName may be empty; Run then warns and the indicators get an empty computer name.
    o.compName = options.IsSet("comp-name") ? options.Text("comp-name") : platform::ComputerName();
    return a;
}

void RemoveOldFile(const QString& path) {
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        throw platform::Error(QStringLiteral("Cannot delete %1").arg(path));
    }
}

// A new empty SQLite file (SQLite takes an empty file as an empty database).
QString NewSqliteFile(const QString& path) {
    // Removing the old file first keeps tables of an earlier run out of the new database; the
    // returned sqlite: string is what the metering session takes as LogonDatabase.
    RemoveOldFile(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw platform::Error(QStringLiteral("Cannot create %1: %2").arg(path, file.errorString()));
    }
    return QStringLiteral("sqlite:") + path;
}

struct Written {
    demo::RowCounts metering;
    demo::RowCounts reference;
    int benchIndicator = 0;
};

// The bench indicator covers the complete days of the demo range.
int AddBenchIndicator(const Arguments& a) {
    demo::BenchIndicatorOptions bench;
    bench.feederCount = a.benchFeeders;
    bench.lastDay = a.options.now.date().addDays(-1);
    // The day of now is not complete, so the range ends the day before and spans days - 1 days:
    // with days 45 it is the 44 days from now - 44 to now - 1; with days 1 or 2, max(1, ...) keeps
    // one day, lastDay itself.
    bench.firstDay = bench.lastDay.addDays(1 - std::max(1, a.options.days - 1));
    bench.compName = a.options.compName;
    bench.seed = a.options.seed;
    return demo::AddBenchIndicator(kReferenceConnection, kMeteringConnection, bench);
}

Written FillDatabases(const Arguments& a, const QString& connectString,
                      const QString& referencePath) {
    // Both the session and the reference connection live until this function returns, so the bench
    // indicator, which uses both connection names, still finds them open.
    platform::MeteringSession session(kMeteringConnection);
    session.LogonDatabase = connectString;
    session.LogonUsername = a.user;
    session.LogonPassword = a.password;
    session.LogOn();
    Written written;
    written.metering = demo::FillMetering(kMeteringConnection, a.options);
    // The reference file is deleted and recreated from the schema before it is opened, so it never
    // carries rows from a previous run.
    RemoveOldFile(referencePath);
    schema::CreateReferenceFile(referencePath);
    platform::ReferenceConnection reference(kReferenceConnection);
    reference.DatabasePath = referencePath;
    reference.Open();
    written.reference = demo::FillReference(kReferenceConnection, a.options);
    if (a.benchFeeders > 0) {
        written.benchIndicator = AddBenchIndicator(a);
    }
    return written;
}

// The connect string is stored as the alias and the returned root is printed by Run.
QString WriteConnectionSettings(const Arguments& a, const QString& alias,
                                const QString& referencePath) {
    const QString root = QDir(a.configDir).absolutePath();
    if (!QDir().mkpath(root)) {
        throw platform::Error(QStringLiteral("Cannot create %1").arg(root));
    }
    // This sets the registry root for the process, and WriteIntervalType is called afterwards so
    // that its Registry opens below the same folder.
    platform::Registry::SetRootFolder(platform::Registry::Root::CurrentUser, root);
    platform::Registry reg;
    reg.OpenKey(conn::kKey, true);
    reg.WriteBool(conn::kAutoConnectVemta, true);
    reg.WriteString(conn::kUsernameVemta, a.user);
    reg.WriteString(conn::kAliasVemta, alias);
    reg.WriteString(conn::kDbPathKorvane, referencePath);
    // A password left in the key by an old version would win over the store.
    if (reg.ValueExists(conn::kPasswordVemta)) {
        reg.DeleteValue(conn::kPasswordVemta);
    }
    return root;
}

// The interval edition would ask for its interval type at the first start:
// the demo stores three-minute intervals unless a type was chosen before.
void WriteIntervalType() {
    platform::Registry reg;
    reg.OpenKey(interval::kSettingsKey, true);
    const QString name = QStringLiteral("TypeInterval");
    // A valid earlier choice is kept; a missing or invalid value is replaced by 3.
    if (!reg.ValueExists(name) || !interval::IsIntervalType(reg.ReadInteger(name))) {
        reg.WriteInteger(name, 3);
    }
}

void StorePassword(const QString& password) {
    // Bounds the wait on the credential store to 5000 ms.
    platform::CredentialStore::SetTimeoutMs(5000);
    QString error;
    // A failure is only a warning: the databases and settings are already written, only automatic
    // logon is lost.
    if (!conn::WriteMeteringPassword(password, &error)) {
        Err() << "Warning: the metering password could not be stored in the credential store ("
              << error << "); the monitor will not log on by itself." << Qt::endl;
    }
}

// Prints the name-count pairs on one line in QMap order, sorted by table name.
void PrintCounts(const QString& title, const QString& where, const demo::RowCounts& counts) {
    Out() << "  " << title << ": " << where << "\n   ";
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        Out() << " " << it.key() << " " << it.value();
    }
    Out() << "\n";
}

void Run(const Arguments& a) {
    QElapsedTimer timer;
    timer.start();
    // mkpath also succeeds when the folder already exists, so rerunning into the same folder works
    // and replaces both database files.
    if (!QDir().mkpath(a.dir)) {
        throw platform::Error(QStringLiteral("Cannot create %1").arg(a.dir));
    }
    if (a.options.compName.isEmpty()) {
        Err() << "Warning: the computer name is unknown; the indicators get an empty one."
              << Qt::endl;
    }
    // With a connect string the existing database is used; FillMetering drops and recreates its
    // tables there.
    const QString connectString =
        a.metering.isEmpty() ? NewSqliteFile(QDir(a.dir).filePath(QStringLiteral("metering.db")))
                             : a.metering;
    const QString referencePath = QDir(a.dir).filePath(QStringLiteral("reference.db"));
    const Written written = FillDatabases(a, connectString, referencePath);
    QString settings;
    // Without --config nothing outside the demo folder and the metering database is written.
    if (!a.configDir.isEmpty()) {
        settings = WriteConnectionSettings(a, connectString, referencePath);
        WriteIntervalType();
        if (!a.password.isEmpty()) {
            StorePassword(a.password);
        }
    }
    // The elapsed time covers folder creation through settings, not the printing.
    Out() << "Demo data up to " << platform::DbDateTimeText(a.options.now) << ", " << a.options.days
          << " days, computer \"" << a.options.compName << "\", written in " << timer.elapsed()
          << " ms\n";
    PrintCounts(QStringLiteral("metering"), connectString, written.metering);
    PrintCounts(QStringLiteral("reference"), referencePath, written.reference);
    if (written.benchIndicator > 0) {
        Out() << "  bench indicator " << written.benchIndicator << " over " << a.benchFeeders
              << " feeders\n";
    }
    if (!settings.isEmpty()) {
        Out() << "  settings below " << settings << "\n";
    }
    Out().flush();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("make_demo_data"));
    try {
        Run(ParseArguments(app));
        return 0;
    } catch (const std::exception& e) {
        // ErrorText gives the message of the caught exception, so argument, file and database
        // errors all end here with exit code 1.
        Err() << "make_demo_data: " << platform::ErrorText(e) << Qt::endl;
        return 1;
    }
}
