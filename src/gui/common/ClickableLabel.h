#pragma once

#include <QLabel>
#include <QPixmap>

namespace lanshi {

/// A label or picture that acts as a button: a left click on it emits clicked().
/// With a hover picture set, the picture changes while the mouse is over it.
class ClickableLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget* parent = nullptr);

    void setPictures(const QPixmap& normal, const QPixmap& hover);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap m_normal;
    QPixmap m_hover;
    bool m_pressed = false;
};

} // namespace lanshi
