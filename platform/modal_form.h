#pragma once

#include <QDialog>
#include <QStyle>

class QGroupBox;
class QHBoxLayout;
class QScrollArea;
class QTableView;
class QToolButton;

namespace platform {

// The application's font, not bold: group boxes have bold captions and their
// contents must not inherit that.
QFont RegularFont();

// A group box with a bold caption, the frame of a dialog's part.
QGroupBox* BoldGroupBox(const QString& title, QWidget* parent);

// Gives a grid column `width` pixels, or more when its title needs more at
// the grid's font, so that the title is never cut.
void SetColumnWidthForTitle(QTableView* grid, int column, int width);

// Base of the dialogs: shown modally, with flat buttons that take no focus;
// Enter and Escape do not end it. Without a close box the dialog is left only
// through its buttons, and the window has no other buttons and no window
// menu either; with one, closing it gives the Cancel result without running
// the Cancel button's handler.
class ModalForm : public QDialog {
    Q_OBJECT
  public:
    explicit ModalForm(QWidget* parent = nullptr, bool closeBox = true);

    bool HasCloseBox() const { return closeBox_; }

    // Runs each time the dialog is shown (errors go to the error box).
    virtual void FormShow() {}

    // The row of the dialog's own buttons at the bottom right.
    static QHBoxLayout* ButtonRow(QToolButton* ok, QToolButton* cancel);

    // A flat button that takes no focus.
    static QToolButton* FlatButton(QWidget* parent, const QString& name, const QString& text,
                                   QStyle::StandardPixmap icon = QStyle::SP_CustomBase);

    // The scroll area of a dialog made with ScrollingBody; null otherwise.
    QScrollArea* BodyScrollArea() const { return scrollArea_; }

    void setVisible(bool visible) override;

  protected:
    // The body that holds the dialog's controls (set the dialog's layout on
    // it), `minimum` its least size and `design` the dialog's size as
    // designed. The dialog never grows beyond the available area of its
    // screen: where the body does not fit there, it scrolls inside the
    // dialog.
    QWidget* ScrollingBody(const QSize& minimum, const QSize& design);

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // Sizes a dialog with a scrolling body to its design within the screen.
    void FitToScreen();

    bool closeBox_;
    QScrollArea* scrollArea_ = nullptr;
    QWidget* body_ = nullptr;
    QSize bodyMinimum_;
    QSize design_;
};

}  // namespace platform
