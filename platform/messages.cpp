#include "messages.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/core/errors.h"

namespace platform {

namespace {

MessageHook& Hook() {
    static MessageHook hook;
    return hook;
}

// Texts of the programs use "\r" as the line break of a message.
QString DisplayText(const QString& text) {
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QString ApplicationTitle() {
    const QString title = QApplication::applicationDisplayName();
    return title.isEmpty() ? QApplication::applicationName() : title;
}

bool Show(MessageKind kind, const QString& caption, const QString& text) {
    if (Hook()) {
        return Hook()(kind, caption, text);
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    QMessageBox box;
    box.setWindowTitle(caption);
    box.setText(DisplayText(text));
    switch (kind) {
        case MessageKind::Information:
            box.setIcon(QMessageBox::NoIcon);
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MessageKind::Error:
            box.setIcon(QMessageBox::Critical);
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MessageKind::Question:
            box.setIcon(QMessageBox::Question);
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
            break;
    }
    return box.exec() == QMessageBox::Yes;
}

}  // namespace

void SetMessageHook(MessageHook hook) {
    Hook() = std::move(hook);
}

void ShowMessage(const QString& text) {
    Show(MessageKind::Information, ApplicationTitle(), text);
}

bool AskYesNo(const QString& text) {
    return Show(MessageKind::Question, QStringLiteral("Внимание!!!"), text);
}

void ShowApplicationError(const QString& text) {
    Show(MessageKind::Error, ApplicationTitle(), text);
}

void ShowApplicationError(const std::exception& e) {
    ShowApplicationError(ErrorText(e));
}

}  // namespace platform
