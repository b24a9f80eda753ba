#include "sound.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace platform {

namespace {

SoundHook& Hook() {
    static SoundHook hook;
    return hook;
}

// One player for the program's lifetime, owned by the application object.
QSoundEffect* Player() {
    static QPointer<QSoundEffect> player;
    if (player.isNull() && QCoreApplication::instance() != nullptr) {
        player = new QSoundEffect(QCoreApplication::instance());
    }
    return player.data();
}

}  // namespace

void SetSoundHook(SoundHook hook) {
    Hook() = std::move(hook);
}

void PlaySoundFile(const QString& path) noexcept {
    try {
        if (Hook()) {
            Hook()(path);
            return;
        }
        QSoundEffect* player = Player();
        if (player == nullptr) {
            return;
        }
        const QUrl source = QUrl::fromLocalFile(path);
        player->stop();
        if (player->source() != source) {
            player->setSource(source);
        }
        player->play();
    } catch (...) {
        // A sound that cannot be played is not worth an error.
    }
}

}  // namespace platform
