#include "file_edit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "modal_form.h"

namespace platform {

// When the dialog finishes, hides any visible completion list of its completers; inline completers
// are skipped because they have no list. When no popup is active, nothing is done.
void CloseCompletionListsOnFinish(QDialog* dialog) {
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
        if (QApplication::activePopupWidget() == nullptr) {
            return;  // no list is open
        }
        for (QCompleter* completer : dialog->findChildren<QCompleter*>()) {
            if (completer->completionMode() == QCompleter::InlineCompletion) {
                continue;  // no list
            }
            if (QAbstractItemView* list = completer->popup(); list->isVisible()) {
                list->hide();
            }
        }
    });
}

// A line edit with a "..." button that opens a file dialog; each subclass decides in Browse what
// the dialog chooses.
PathEdit::PathEdit(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), browse_(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(edit_, 1);
    layout->addWidget(browse_);
    browse_->setText(QStringLiteral("..."));
    // The button takes no focus, so keyboard focus stays in the line edit.
    browse_->setFocusPolicy(Qt::NoFocus);
    connect(browse_, &QToolButton::clicked, this, [this] { Browse(); });
}

QString PathEdit::text() const {
    return edit_->text();
}

void PathEdit::setText(const QString& text) {
    edit_->setText(text);
}

// Returns an empty string when the dialog is cancelled or nothing was selected, and callers then
// leave the text as it is.
QString PathEdit::Chosen(QFileDialog& dialog) {
    KeepWithinScreen(&dialog);
    if (dialog.exec() != QDialog::Accepted) {
        return QString();
    }
    return dialog.selectedFiles().value(0);
}

FileNameEdit::FileNameEdit(QWidget* parent) : PathEdit(parent) {}

void FileNameEdit::Browse() {
    const QFileInfo current(text());
    // The dialog opens in the folder of the current file, or in the home folder when the field is
    // empty; only an existing file can be chosen.
    const QString start = text().isEmpty() ? QDir::homePath() : current.absolutePath();
    QFileDialog dialog(this, QString(), start, filter_);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QString chosen = Chosen(dialog);
    if (!chosen.isEmpty()) {
        // The chosen path is shown with the platform's native separators.
        setText(QDir::toNativeSeparators(chosen));
    }
}

DirectoryEdit::DirectoryEdit(QWidget* parent) : PathEdit(parent) {}

void DirectoryEdit::Browse() {
    // Here the text itself is the starting folder, since it names a directory.
    const QString start = text().isEmpty() ? QDir::homePath() : text();
    QFileDialog dialog(this, QString(), start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    const QString chosen = Chosen(dialog);
    if (!chosen.isEmpty()) {
        setText(QDir::toNativeSeparators(chosen));
    }
}

}  // namespace platform
