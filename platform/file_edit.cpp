#include "file_edit.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace platform {

FileNameEdit::FileNameEdit(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), browse_(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(edit_, 1);
    layout->addWidget(browse_);
    browse_->setText(QStringLiteral("..."));
    browse_->setFocusPolicy(Qt::NoFocus);
    connect(browse_, &QToolButton::clicked, this, [this] { Browse(); });
}

QString FileNameEdit::text() const {
    return edit_->text();
}

void FileNameEdit::setText(const QString& text) {
    edit_->setText(text);
}

void FileNameEdit::Browse() {
    const QFileInfo current(edit_->text());
    const QString start = edit_->text().isEmpty() ? QDir::homePath() : current.absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), start, filter_);
    if (!chosen.isEmpty()) {
        edit_->setText(QDir::toNativeSeparators(chosen));
    }
}

}  // namespace platform
