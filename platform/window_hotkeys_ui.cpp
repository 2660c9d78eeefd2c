#include "platform/window_hotkeys_ui.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace lanxi {

WindowHotkeys::WindowHotkeys(QWidget* owner, std::function<void(int id)> handler)
    : owner_(owner), handler_(std::move(handler)) {
    // The application sees every key before the control with the focus does.
    qApp->installEventFilter(this);
}

WindowHotkeys::~WindowHotkeys() {
    qApp->removeEventFilter(this);
}

int WindowHotkeys::registerKey(int qtKey, bool ctrl) {
    const bool taken =
        std::any_of(registrations_.begin(), registrations_.end(),
                    [&](const Registration& r) { return r.key == qtKey && r.ctrl == ctrl; });
    if (taken) {
        return 0;
    }
    registrations_.push_back({++lastId_, qtKey, ctrl});
    return lastId_;
}

void WindowHotkeys::unregisterKey(int id) {
    std::erase_if(registrations_, [id](const Registration& r) { return r.id == id; });
}

void WindowHotkeys::unregisterAll() {
    registrations_.clear();
}

bool WindowHotkeys::isRegistered(int id) const {
    return id != 0 && std::any_of(registrations_.begin(), registrations_.end(),
                                  [id](const Registration& r) { return r.id == id; });
}

// The id of a registered key pressed in the owner while it is the active window, else 0.
int WindowHotkeys::idOfPress(QObject* receiver, QEvent* event) const {
    if (registrations_.empty() || !receiver->isWidgetType() ||
        QApplication::activeWindow() != owner_) {
        return 0;
    }
    auto* widget = static_cast<QWidget*>(receiver);
    if (widget->window() != owner_) {
        return 0;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Arrow keys of the number pad carry the keypad flag; they are the same keys here.
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier |
                                                           Qt::AltModifier | Qt::MetaModifier);
    for (const Registration& r : registrations_) {
        const Qt::KeyboardModifiers wanted = r.ctrl ? Qt::ControlModifier : Qt::NoModifier;
        if (key->key() == r.key && mods == wanted) {
            return r.id;
        }
    }
    return 0;
}

bool WindowHotkeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride &&
        type != QEvent::KeyRelease) {
        return false;
    }
    const int id = idOfPress(watched, event);
    if (id == 0) {
        return false;
    }
    if (type == QEvent::ShortcutOverride) {
        event->accept(); // no shortcut of the window takes the key first
        return true;
    }
    if (type == QEvent::KeyPress) {
        handler_(id);
    }
    return true;
}

} // namespace lanxi
