/*
 * Shows action outcomes in a label that a once-a-second timer, started here and never stopped,
 * resets to the rest text each time the countdown reaches zero.
 */
#include "gui/common/HintLabel.h"

#include "gui/common/AfterEvent.h"
#include "core/data/Messages.h"

#include <QTimer>

namespace lanshi {

HintLabel::HintLabel(QWidget* parent) : QLabel(restText(), parent)
{
    setObjectName(QStringLiteral("lblMsg"));
    setTextFormat(Qt::PlainText);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmrAutoHideMsg"));
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &HintLabel::tmrAutoHideMsgTimer);
    m_timer->start();
}

QString HintLabel::restText()
{
    return QStringLiteral("提示:");
}

void HintLabel::showFailure(const Failure& failure, const QString& fallback)
{
    // A message starting with the rest text is already a hint and is shown as it is; any other
    // message shows the fallback instead.
    const bool isHint = failure.message.startsWith(HintLabel::restText());
    showHint(isHint ? failure.message : fallback);
    if (!isHint && !failure.reported() && failure.kind != Failure::Kind::Refused &&
        !failure.message.isEmpty()) {
        const QString message = failure.message;
        RunAfterEvent(this, [message] { ShowError(message); });
    }
}

void HintLabel::showHint(const QString& hint)
{
    setText(hint);
}

void HintLabel::tmrAutoHideMsgTimer()
{
    // Example: from 5 the ticks leave 4, 3, 2 and 1, and the fifth tick resets both the text and
    // the count.
    if (--m_countdown > 0)
        return;
    setText(restText());
    m_countdown = kCountdownStart;
}

} // namespace lanshi
