#pragma once

#include <QObject>

#include "messages.h"

namespace platform {

// Connects a signal to an event handler method that runs through RunHandler,
// so that an error ends the handler in the application's error box.
template <class Sender, class Signal, class Receiver>
QMetaObject::Connection ConnectHandler(Sender* sender, Signal signal, Receiver* receiver,
                                       void (Receiver::*handler)()) {
    return QObject::connect(sender, signal, receiver, [receiver, handler] {
        RunHandler([receiver, handler] { (receiver->*handler)(); });
    });
}

}  // namespace platform
