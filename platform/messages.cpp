#include "messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "platform/core/errors.h"
#include "platform/core/timer.h"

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

bool HasWidgets() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

void SetUp(QMessageBox& box, MessageKind kind, const QString& caption, const QString& text) {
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
}

void AddNotice(const QString& text);

// A box that waits until the user closes it; inside a timer's handler,
// where nothing may wait for the user, a message goes to the error box.
bool Show(MessageKind kind, const QString& caption, const QString& text) {
    if (kind != MessageKind::Question && InTimerHandler()) {
        AddNotice(text);
        return false;
    }
    if (Hook()) {
        return Hook()(kind, caption, text);
    }
    if (!HasWidgets()) {
        return false;
    }
    QMessageBox box;
    SetUp(box, kind, caption, text);
    return box.exec() == QMessageBox::Yes;
}

// The one error box and what it shows (see ReportErrors).
class ErrorBox {
  public:
    static ErrorBox& Instance() {
        static ErrorBox instance;
        return instance;
    }

    void Report(const QStringList& faults, const QStringList& notices, bool byUser,
                const QStringList& identity) {
        QStringList current = faults;
        current.removeDuplicates();
        QStringList key = identity.isEmpty() ? current : identity;
        key.sort();
        key.removeDuplicates();
        if (current.isEmpty() || key != acknowledged_ || byUser) {
            acknowledged_.clear();
            faults_ = current;
            faultsKey_ = key;
        } else {
            faults_.clear();  // the user has seen them; they stay the same
        }
        AddNotices(notices);
    }

    void AddNotices(const QStringList& notices) {
        for (const QString& notice : notices) {
            if (!notices_.contains(notice)) {
                notices_ << notice;
            }
        }
        Update();
    }

    QMessageBox* Open() const { return box_ && box_->isVisible() ? box_.data() : nullptr; }

    // Nothing shown, nothing seen.
    void Reset() {
        faults_.clear();
        faultsKey_.clear();
        notices_.clear();
        acknowledged_.clear();
        shown_.clear();
        if (box_) {
            box_->hide();
        }
    }

  private:
    QString Text() const {
        QStringList lines = faults_;
        for (const QString& notice : notices_) {
            if (!lines.contains(notice)) {
                lines << notice;
            }
        }
        return lines.join(QLatin1Char('\n'));
    }

    void Update() {
        const QString text = Text();
        if (text.isEmpty()) {
            if (box_) {
                box_->hide();
            }
            shown_.clear();
            return;
        }
        if (text == shown_ && (Hook() || Open() != nullptr)) {
            return;  // nothing new
        }
        shown_ = text;
        if (Hook()) {
            Hook()(MessageKind::Error, ApplicationTitle(), text);
            Closed();
            return;
        }
        if (!HasWidgets()) {
            return;
        }
        if (!box_) {
            box_ = new QMessageBox(MainWindow());
            box_->setWindowModality(Qt::NonModal);
            box_->setAttribute(Qt::WA_DeleteOnClose, false);
            QObject::connect(box_, &QMessageBox::finished, box_, [this] { Closed(); });
        }
        SetUp(*box_, MessageKind::Error, ApplicationTitle(), text);
        if (!box_->isVisible()) {
            box_->show();
            box_->raise();
        }
    }

    // The user closed the box: the faults it showed count as seen.
    void Closed() {
        if (!faults_.isEmpty()) {
            acknowledged_ = faultsKey_;
        }
        faults_.clear();
        notices_.clear();
        shown_.clear();
    }

    // The box stands over the program's main window, where there is one.
    static QWidget* MainWindow() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("QMainWindow") && widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    }

    QStringList faults_;
    QStringList notices_;
    QStringList faultsKey_;     // what makes the faults shown the same ones
    QStringList acknowledged_;  // that of the faults the user closed the box on
    QString shown_;
    QPointer<QMessageBox> box_;
};

void AddNotice(const QString& text) {
    ErrorBox::Instance().AddNotices({text});
}

}  // namespace

void SetMessageHook(MessageHook hook) {
    Hook() = std::move(hook);
    // Whoever watches the boxes from now on sees the error box afresh.
    ErrorBox::Instance().Reset();
}

void ShowMessage(const QString& text) {
    Show(MessageKind::Information, ApplicationTitle(), text);
}

bool AskYesNo(const QString& text) {
    return Show(MessageKind::Question, QStringLiteral("Внимание!!!"), text);
}

void ReportErrors(const QStringList& faults, const QStringList& notices, bool byUser,
                  const QStringList& identity) {
    ErrorBox::Instance().Report(faults, notices, byUser, identity);
}

void ShowApplicationError(const QString& text) {
    AddNotice(text);
}

void ShowApplicationError(const std::exception& e) {
    ShowApplicationError(ErrorText(e));
}

void ShowApplicationErrorAndWait(const QString& text) {
    Show(MessageKind::Error, ApplicationTitle(), text);
}

void ShowApplicationErrorAndWait(const std::exception& e) {
    ShowApplicationErrorAndWait(ErrorText(e));
}

QMessageBox* OpenErrorBox() {
    return ErrorBox::Instance().Open();
}

}  // namespace platform
