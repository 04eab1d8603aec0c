#include "HintLabel.h"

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

void HintLabel::showHint(const QString& hint)
{
    setText(hint);
}

void HintLabel::tmrAutoHideMsgTimer()
{
    if (--m_countdown > 0)
        return;
    setText(restText());
    m_countdown = kCountdownStart;
}

} // namespace lanshi
