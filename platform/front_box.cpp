#include "front_box.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

bool CanOwnBox(const QWidget* window, const QWidget* box) {
    if (window == nullptr || window == box || !window->isVisible()) {
        return false;
    }
    const Qt::WindowType type = window->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

// Whether the window system shows `window` now: a window being shown is
// there only once it is exposed.
bool OnScreen(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle == nullptr || handle->isExposed();
}

}  // namespace

QWidget* WindowInUse(const QWidget* box) {
    if (QWidget* modal = QApplication::activeModalWidget(); CanOwnBox(modal, box)) {
        return modal;
    }
    if (QWidget* active = QApplication::activeWindow(); CanOwnBox(active, box)) {
        return active;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->inherits("QMainWindow") && CanOwnBox(window, box)) {
            return window;
        }
    }
    return nullptr;
}

FrontBox::FrontBox(QWidget* box) : QObject(box), box_(box) {
    box_->setAttribute(Qt::WA_ShowWithoutActivating);
    box_->installEventFilter(this);
}

void FrontBox::Show() {
    wanted_ = true;
    Place();
    if (box_->isVisible()) {
        box_->raise();
    }
}

void FrontBox::Hide() {
    wanted_ = false;
    box_->hide();
}

void FrontBox::Place() {
    QWidget* owner = WindowInUse(box_);
    if (owner != box_->parentWidget()) {
        // A window of its own again: moving hides it.
        placing_ = true;
        box_->setParent(owner, box_->windowFlags());
        placing_ = false;
    }
    Watch(owner);
    if (wanted_ && !box_->isVisible() && (owner == nullptr || OnScreen(owner))) {
        box_->show();
        // The window manager may stack its window's family anew meanwhile.
        raiseWhenExposed_ = true;
        WatchInstead(boxWindow_, box_->windowHandle());
    }
}

void FrontBox::PlaceLater() {
    QMetaObject::invokeMethod(
        this, [this] { Place(); }, Qt::QueuedConnection);
}

void FrontBox::Watch(QWidget* owner) {
    WatchInstead(owner_, owner);
    WatchInstead(ownerWindow_, owner != nullptr ? owner->windowHandle() : nullptr);
}

template <class Object>
void FrontBox::WatchInstead(QPointer<Object>& watched, Object* object) {
    if (watched == object) {
        return;
    }
    if (watched) {
        watched->removeEventFilter(this);
    }
    watched = object;
    if (watched) {
        watched->installEventFilter(this);
    }
}

bool FrontBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == boxWindow_) {
        if (event->type() == QEvent::Expose && raiseWhenExposed_ && boxWindow_->isExposed()) {
            raiseWhenExposed_ = false;
            box_->raise();
        }
    } else if (watched == box_) {
        if (event->type() == QEvent::Hide && !placing_ && !event->spontaneous()) {
            wanted_ = false;  // closed, or hidden for good
        } else if (event->type() == QEvent::WindowBlocked && wanted_) {
            PlaceLater();  // a modal dialog opened: in front of it
        }
    } else if (watched == owner_ && event->type() == QEvent::Hide && !event->spontaneous()) {
        // Its window closes: over to the next one before this one goes (a
        // box that waited is destroyed right after, with its children).
        Place();
    } else if (watched == ownerWindow_) {
        if (event->type() == QEvent::Expose && wanted_ && !box_->isVisible() &&
            ownerWindow_->isExposed()) {
            PlaceLater();  // its window is on the screen now
        } else if (event->type() == QEvent::MouseButtonPress && box_->isVisible()) {
            // A window manager that raises a window clicked in may put the
            // box's family in its own order (modal dialogs above the rest):
            // the box goes back in front.
            box_->raise();
        }
    }
    return false;
}

}  // namespace platform
