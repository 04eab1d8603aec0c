#pragma once

#include <QLabel>
#include <QTimer>

namespace lanshi {

/// The "提示:" line of a window with its countdown: the timer "tmrAutoHideMsg" ticks every second
/// from the label's creation and counts down from 5; at 0 the label says "提示:" again and the
/// count starts over at 5. Showing a hint does not restart the count, so a hint stays up to five
/// seconds; restartCountdown() gives it the full five.
class HintLabel final : public QLabel {
    Q_OBJECT
public:
    static constexpr int kCountdown = 5;

    explicit HintLabel(QWidget* parent = nullptr);

    /// Shows "提示: " + hint.
    void showHint(const QString& hint);
    void restartCountdown() { m_count = kCountdown; }
    int countdown() const { return m_count; }
    QTimer* timer() { return &m_timer; }

public slots:
    void tmrAutoHideMsgTimer();

private:
    QTimer m_timer;
    int m_count = kCountdown;
};

} // namespace lanshi
