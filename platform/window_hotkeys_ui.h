#pragma once
// Keys that belong to one window as a whole: while that window is the active window, a
// registered key pressed in any of its controls goes to the window's handler instead of the
// control. This stands in for system-wide hotkeys, which a desktop may not offer and which
// would take the keys from every other program; no key is caught while another window or a
// dialog is active.
#include <QObject>

#include <functional>
#include <vector>

class QWidget;

namespace lanxi {

class WindowHotkeys : public QObject {
    Q_OBJECT
public:
    // `handler` receives the id of the key pressed. The owner does not own this object.
    WindowHotkeys(QWidget* owner, std::function<void(int id)> handler);
    ~WindowHotkeys() override;

    // The id of the new registration, or 0 when the same key and modifiers are registered
    // already; a key with id 0 does nothing. Only Ctrl counts as a modifier here.
    int registerKey(int qtKey, bool ctrl);
    // Unknown ids (0 included) are ignored.
    void unregisterKey(int id);
    void unregisterAll();
    bool isRegistered(int id) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Registration {
        int id;
        int key;
        bool ctrl;
    };
    int idOfPress(QObject* receiver, QEvent* event) const;

    QWidget* owner_;
    std::function<void(int)> handler_;
    std::vector<Registration> registrations_;
    int lastId_ = 0;
};

} // namespace lanxi
