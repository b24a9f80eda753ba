#pragma once

#include <QUrl>
#include <functional>

namespace platform {

// Hands a document, a program or an address to the desktop, which opens it
// with the application the user has chosen for it (QDesktopServices). False
// when no application took it. Tests replace the opener, so that they never
// start a desktop application.
bool OpenWithDesktop(const QUrl& url);

using DesktopOpener = std::function<bool(const QUrl& url)>;
// An empty opener puts the desktop's back.
void SetDesktopOpener(DesktopOpener opener);

}  // namespace platform
