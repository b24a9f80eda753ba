/*
 * Routes desktop opening through a replaceable opener kept in a function-local static; while it is
 * empty, QDesktopServices::openUrl is used.
 */
#include "desktop.h"

#include <QDesktopServices>

namespace platform {

namespace {

DesktopOpener& Opener() {
    static DesktopOpener opener;
    return opener;
}

}  // namespace

bool OpenWithDesktop(const QUrl& url) {
    if (Opener()) {
        return Opener()(url);
    }
    return QDesktopServices::openUrl(url);
}

void SetDesktopOpener(DesktopOpener opener) {
    Opener() = std::move(opener);
}

}  // namespace platform
