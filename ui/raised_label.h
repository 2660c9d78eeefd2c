#pragma once
#include <QLabel>

namespace lanxi {

// A see-through label whose caption can stand out from a busy background: raised, it is
// drawn once in white one pixel right and down, then in its own colour in place.
class RaisedLabel : public QLabel {
    Q_OBJECT
public:
    explicit RaisedLabel(QWidget* parent = nullptr);

    bool raised() const { return raised_; }
    void setRaised(bool raised);
    QColor textColour() const;
    void setTextColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool raised_ = false;
};

} // namespace lanxi
