#pragma once

#include <QDialog>
#include <QPointer>
#include <QStyle>

class QAbstractButton;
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

// Gives a grid column `width` pixels, or more where its title or the text of
// one of its cells needs more, so that neither is ever cut.
void SetColumnWidthForContents(QTableView* grid, int column, int width);

// The size `grid` needs to show every column whole and `rows` rows of its
// default row height whole: its frame and headers, and room for a vertical
// scroll bar, which a grid of more rows than it shows has.
QSize GridSizeFor(const QTableView* grid, int rows);

// Keeps `window` within the available area of its screen (the screen of its
// parent's window when it has one), room left for a window manager's frame;
// call it before each showing of a hidden window. A window whose contents fit
// there stays as it is, only a size it was given beyond the area is cut to
// it. Where its contents need more room than the area has, they move into a
// scroll area that fills the window (once, with their margins), and the
// window takes the size it would have had as far as the area allows.
void KeepWithinScreen(QWidget* window);

// The scroll area that holds `window`'s contents (see KeepWithinScreen and
// ModalForm::ScrollingBody); null while they are laid out in the window
// itself.
QScrollArea* ContentsScrollArea(const QWidget* window);

// Base of the dialogs: shown modally, with flat buttons that take no focus,
// kept within the screen (KeepWithinScreen). Enter does not end it; Escape
// runs the Cancel button set by CancelOnEscape, and nothing without one.
// Without a close box the dialog is left only through its buttons, and the
// window has no other buttons and no window menu either; with one, closing it
// gives the Cancel result without running the Cancel button's handler.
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

    // The scroll area that holds the dialog's controls: always for a dialog
    // made with ScrollingBody, else once they did not fit the screen; null
    // otherwise.
    QScrollArea* BodyScrollArea() const { return ContentsScrollArea(this); }

    void setVisible(bool visible) override;

  protected:
    // Lays the dialog's controls out by `contents` in a body that scrolls,
    // `minimum` its least size. The dialog is made at `design`, or larger
    // where what the controls ask for (the size hint of `contents`) is more,
    // but it never grows beyond the available area of its screen: where the
    // body does not fit there, it scrolls inside the dialog.
    void ScrollingBody(QLayout* contents, const QSize& minimum, const QSize& design);

    // A shown dialog whose controls came to ask for more room (a grid filled
    // with longer texts) grows by `more` around its centre, as far as the
    // available area of its screen allows, and stays within it; what still
    // does not fit scrolls where it is.
    void GrowWithinScreen(const QSize& more);

    // Escape clicks `cancel` (the dialog's "Отмена"), running its handler,
    // while it is enabled.
    void CancelOnEscape(QAbstractButton* cancel);

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    bool closeBox_;
    QPointer<QAbstractButton> cancelOnEscape_;
};

}  // namespace platform
