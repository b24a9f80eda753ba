#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace platform {

// A file-name field with a browse button that opens a file dialog with the
// given filter, starting at the folder of the current text.
class FileNameEdit : public QWidget {
    Q_OBJECT
  public:
    explicit FileNameEdit(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void SetFilter(const QString& filter) { filter_ = filter; }
    const QString& Filter() const { return filter_; }
    QLineEdit* Edit() const { return edit_; }
    QToolButton* BrowseButton() const { return browse_; }

  private:
    void Browse();

    QLineEdit* edit_;
    QToolButton* browse_;
    QString filter_;
};

}  // namespace platform
