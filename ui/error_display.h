#pragma once

#include <QObject>
#include <exception>
#include <string_view>
#include <utility>

// The application title: the task list's name and the caption of the error display.
inline constexpr const char* kApplicationTitle = "Velmora ZELT Parser";

// The default error display: one application-modal box with the message and the full-stop rule.
void ShowDefaultError(std::string_view message);
void ShowDefaultError(const std::exception& error);

// Runs one handler; an error that escapes it is shown and the event loop goes on.
template <typename Handler>
void Guarded(Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        ShowDefaultError(error);
    }
}

// Connects a signal to a handler that runs through the guard.
template <typename Sender, typename Signal, typename Receiver, typename Handler>
QMetaObject::Connection ConnectGuarded(Sender* sender, Signal signal, Receiver* receiver,
                                       Handler handler) {
    return QObject::connect(sender, signal, receiver,
                            [receiver, handler] { Guarded([&] { (receiver->*handler)(); }); });
}
