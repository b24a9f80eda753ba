/*
 * Turns the faults gathered in a round of work into lines for the user and into a key for
 * comparing rounds. FaultLines groups window names by fault kind in the order the kinds first
 * appear and writes one sentence per kind. It then adds a heading and the distinct database
 * messages. FaultIdentity reduces the faults to sorted, unique kind-and-window strings, so two
 * rounds compare equal whatever the message texts or the order of the faults.
 */
#include "round_faults.h"

#include <algorithm>

namespace monitor {

namespace {

using platform::DbFault;

QString Reason(DbFault kind) {
    // DbFault::Other and any value outside the named cases fall through to the general text below.
    switch (kind) {
        case DbFault::Busy:
            return QStringLiteral("база данных занята: данные заблокированы другой программой");
        case DbFault::NoAnswer:
            return QStringLiteral("сервер базы данных не ответил вовремя");
        case DbFault::NoConnection:
            return QStringLiteral("нет связи с базой данных");
        case DbFault::FileMissing:
            return QStringLiteral("файла базы данных нет на месте");
        case DbFault::Other:
            break;
    }
    return QStringLiteral("база данных сообщила об ошибке");
}

QString Quoted(const QString& name) {
    return QStringLiteral("«") + name + QStringLiteral("»");
}

// "Окно «А» не обновлено: ..." or "Окна «А», «Б» не обновлены: ...".
QString WindowsLine(const QStringList& windows, DbFault kind) {
    QStringList quoted;
    for (const QString& window : windows) {
        quoted << Quoted(window);
    }
    // One window takes the singular sentence with its single quoted name. More than one take the
    // plural with the names joined by commas.
    const QString subject = windows.size() == 1
                                ? QStringLiteral("Окно %1 не обновлено").arg(quoted.first())
                                : QStringLiteral("Окна %1 не обновлены").arg(quoted.join(", "));
    return subject + QStringLiteral(": ") + Reason(kind) + QLatin1Char('.');
}

}  // namespace

QStringList FaultLines(const std::vector<WindowFault>& faults) {
    // Distinct kinds, in the order they are first met, found by linear search. For example,
    // Busy(A), NoAnswer(B), Busy(C) give a Busy line for «А», «C» and then a NoAnswer line for
    // «B».
    std::vector<DbFault> kinds;
    for (const WindowFault& fault : faults) {
        if (std::find(kinds.begin(), kinds.end(), fault.kind) == kinds.end()) {
            kinds.push_back(fault.kind);
        }
    }
    QStringList lines;
    for (DbFault kind : kinds) {
        QStringList windows;
        for (const WindowFault& fault : faults) {
            // A window that met the same kind twice is named once in that line.
            if (fault.kind == kind && !windows.contains(fault.window)) {
                windows << fault.window;
            }
        }
        lines << WindowsLine(windows, kind);
    }
    QStringList details;
    for (const WindowFault& fault : faults) {
        // Messages are trimmed, so texts that differ only in surrounding whitespace count as one.
        // Blank messages are left out.
        const QString text = fault.details.trimmed();
        if (!text.isEmpty() && !details.contains(text)) {
            details << text;
        }
    }
    if (!details.isEmpty()) {
        // The heading is singular or plural by the number of distinct messages.
        lines << (details.size() == 1 ? QStringLiteral("Сообщение базы данных:")
                                      : QStringLiteral("Сообщения базы данных:"));
        lines << details;
    }
    return lines;
}

QStringList FaultIdentity(const std::vector<WindowFault>& faults) {
    QStringList identity;
    for (const WindowFault& fault : faults) {
        // The kind is written as its integer value, joined to the window name. Sorting makes the
        // result independent of the order of the faults, and removeDuplicates then drops repeats.
        identity << QString::number(static_cast<int>(fault.kind)) + QLatin1Char('|') + fault.window;
    }
    identity.sort();
    identity.removeDuplicates();
    return identity;
}

}  // namespace monitor
