#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace platform {

// The window a box opened now belongs in front of: the modal dialog in use
// (the innermost one), else the active window, else the program's main
// window; only a window that is shown counts, and never `box` itself. Null
// while no window is shown.
QWidget* WindowInUse(const QWidget* box = nullptr);

// Keeps a box that does not wait (a top-level dialog that is not modal) in
// front of the window the user works in. The box is owned by that window, so
// that the window manager stacks it above it and a modal dialog does not
// block it; it appears without taking the keyboard from the window in use.
// It follows the window in use while it is shown: a modal dialog that opens
// takes it in front of itself, and when its window closes it goes over to
// the next one, where it can still be closed. A window that is shown but not
// yet on the screen (a main window that is being shown maximised) gets it
// once it is there, so that it does not end up behind it. Raised once its
// own window is on the screen and whenever the user clicks in its window: a
// window manager may stack a window's family in its own order then (openbox
// keeps modal dialogs above the other windows of the family). Lives as a
// child of the box.
class FrontBox : public QObject {
  public:
    explicit FrontBox(QWidget* box);

    // Shows the box in front of the window in use (or keeps it there) and
    // raises it. It stays wanted until it is hidden other than by moving.
    void Show();
    // Hides the box (also one still waiting for its window).
    void Hide();
    // Whether the box is wanted on the screen: shown, or waiting for its
    // window to get there.
    bool Wanted() const { return wanted_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Moves the box to the window in use when that has changed and, while
    // it is wanted, shows it there once that window is on the screen.
    void Place();
    void PlaceLater();
    void Watch(QWidget* owner);
    // Watches `object` instead of what `watched` held.
    template <class Object>
    void WatchInstead(QPointer<Object>& watched, Object* object);

    QWidget* box_;
    QPointer<QWidget> owner_;        // watched: when it is hidden the box moves on
    QPointer<QWindow> ownerWindow_;  // watched: the box waits for it to be exposed
    QPointer<QWindow> boxWindow_;    // watched: raised once it is exposed
    bool raiseWhenExposed_ = false;
    bool wanted_ = false;
    bool placing_ = false;  // the box is hidden for its move, not by the user
};

}  // namespace platform
