/*
 * Provides the programs' application object, which sets the window icon and shows exceptions
 * escaping event delivery instead of letting them end the program, and a loader for Qt's Russian
 * base translations. notify reports the event as unhandled (false) after showing the error.
 */
#include "application.h"

#include <QLibraryInfo>
#include <QTranslator>

#include "messages.h"
#include "program_icon.h"

namespace platform {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setWindowIcon(ProgramIcon());
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowApplicationError(e);
    } catch (...) {
        ShowApplicationError(UnknownErrorText());
    }
    return false;
}

bool LoadQtTranslations() {
    QCoreApplication* app = QCoreApplication::instance();
    const QString name = QStringLiteral("QtRussianTranslations");
    if (app == nullptr) {
        return false;
    }
    // Found by its object name, so repeated calls leave the one installed translator in place.
    if (app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly) != nullptr) {
        return true;
    }
    auto* translator = new QTranslator(app);
    translator->setObjectName(name);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_ru"), folder)) {
        qWarning(
            "Qt's Russian translations (qtbase_ru) were not found in %s: the standard "
            "dialogs stay English",
            qPrintable(folder));
        // Never installed, so it is deleted rather than left as a child of the application.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

}  // namespace platform
