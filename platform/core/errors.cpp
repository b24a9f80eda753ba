/*
 * Gives error-box text: an Error's own QString, otherwise what() read as UTF-8.
 */
#include "errors.h"

namespace platform {

QString ErrorText(const std::exception& e) {
    if (auto* own = dynamic_cast<const Error*>(&e)) {
        return own->text();
    }
    return QString::fromUtf8(e.what());
}

QString UnknownErrorText() {
    return QStringLiteral("Неизвестная ошибка");
}

}  // namespace platform
