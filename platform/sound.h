#pragma once

#include <QString>
#include <functional>

namespace platform {

// Plays a sound file asynchronously; a sound of this call still playing
// stops first. A missing or unplayable file, or a machine without an audio
// device, plays nothing and reports nothing.
void PlaySoundFile(const QString& path) noexcept;

// A hook set by a test receives every file to be played instead of the
// audio device.
using SoundHook = std::function<void(const QString& path)>;
void SetSoundHook(SoundHook hook);

}  // namespace platform
