#include "HintLabel.h"

namespace lanshi {

namespace {
const QString kHint = QStringLiteral("提示:");
} // namespace

HintLabel::HintLabel(QWidget* parent) : QLabel(kHint, parent)
{
    setObjectName(QStringLiteral("lblMsg"));
    m_timer.setObjectName(QStringLiteral("tmrAutoHideMsg"));
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &HintLabel::tmrAutoHideMsgTimer);
    m_timer.start();
}

void HintLabel::showHint(const QString& hint)
{
    setText(kHint + QLatin1Char(' ') + hint);
}

void HintLabel::tmrAutoHideMsgTimer()
{
    --m_count;
    if (m_count <= 0) {
        setText(kHint);
        m_count = kCountdown;
    }
}

} // namespace lanshi
