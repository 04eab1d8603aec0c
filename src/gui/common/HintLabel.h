#pragma once

#include "core/Result.h"

#include <QLabel>

class QTimer;

namespace lanshi {

/// The hint label "lblMsg" of a window with its countdown timer "tmrAutoHideMsg": it shows the
/// outcome of the last action ("提示: 增加成功！") and puts "提示:" back when the countdown, ticking
/// once a second from the label's creation, runs from 5 down to 0. The timer never stops; an
/// action that restarts the count keeps its hint up between four and five seconds, one that does
/// not keeps it up to five.
class HintLabel final : public QLabel {
    Q_OBJECT
public:
    static constexpr int kCountdownStart = 5;
    static constexpr int kTickMs = 1000;

    explicit HintLabel(QWidget* parent = nullptr);

    /// The text at rest.
    static QString restText();

    /// Writes an outcome; the count goes on where it was.
    void showHint(const QString& hint);
    /// The outcome of a failed action: its message when that is a hint ("提示: …"), the fallback
    /// hint otherwise. A failure of another kind that nobody has shown yet (not a quiet refusal,
    /// not a database report already shown) also gets its box, once the event has returned.
    void showFailure(const Failure& failure, const QString& fallback);
    /// Sets the count back to 5 (the reference-data windows do this at each action).
    void restartCountdown() { m_countdown = kCountdownStart; }
    int countdown() const { return m_countdown; }
    QTimer* timer() const { return m_timer; }

public slots:
    /// One tick of the countdown: at 0 the hint goes back to "提示:" and the count to 5.
    void tmrAutoHideMsgTimer();

private:
    QTimer* m_timer = nullptr;
    int m_countdown = kCountdownStart;
};

} // namespace lanshi
