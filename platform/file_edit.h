#pragma once

#include <QWidget>

class QDialog;
class QFileDialog;
class QLineEdit;
class QToolButton;

namespace platform {

// Closes the completion lists of `dialog`'s fields whenever the dialog
// finishes. A file dialog that Enter closes while the list of its file-name
// field is open leaves the list open otherwise: the list closes only when the
// field loses the keyboard focus, which the window system hands to the window
// below later. Left open, the list stays painted over that window and takes
// its next click. (A dialog deleted after one use takes its lists with it.)
void CloseCompletionListsOnFinish(QDialog* dialog);

// A path field with a browse button beside it ("...", takes no focus).
class PathEdit : public QWidget {
    Q_OBJECT
  public:
    QString text() const;
    void setText(const QString& text);
    QLineEdit* Edit() const { return edit_; }
    QToolButton* BrowseButton() const { return browse_; }

  protected:
    explicit PathEdit(QWidget* parent);
    // Runs when the button is clicked.
    virtual void Browse() = 0;
    // Shows `dialog` within the screen: the path chosen, empty when none.
    static QString Chosen(QFileDialog& dialog);

  private:
    QLineEdit* edit_;
    QToolButton* browse_;
};

// A file-name field whose browse button opens a file dialog with the given
// filter, starting at the folder of the current text.
class FileNameEdit : public PathEdit {
    Q_OBJECT
  public:
    explicit FileNameEdit(QWidget* parent = nullptr);

    void SetFilter(const QString& filter) { filter_ = filter; }
    const QString& Filter() const { return filter_; }

  protected:
    void Browse() override;

  private:
    QString filter_;
};

// A folder field whose browse button opens a folder dialog starting at the
// current text.
class DirectoryEdit : public PathEdit {
    Q_OBJECT
  public:
    explicit DirectoryEdit(QWidget* parent = nullptr);

  protected:
    void Browse() override;
};

}  // namespace platform
