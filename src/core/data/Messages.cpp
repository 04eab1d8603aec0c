/*
 * Routes every message box of the data layer through one installed MessageSink, or to the Qt
 * warning log when none is installed. Each Show function picks a kind and a Chinese caption and
 * hands them to the sink through send. Only ShowConfirm passes the sink's answer on, and with no
 * sink a confirmation reads as No.
 */
#include "core/data/Messages.h"

#include <QDebug>

namespace lanshi {

namespace {
// This pointer is read at each message, so a sink set later is used from the next message on.
MessageSink* g_sink = nullptr;

bool send(MessageSink::Kind kind, const QString& caption, const QString& text)
{
    if (g_sink)
        return g_sink->show(kind, caption, text);
    qWarning().noquote() << caption << ":" << text;
    return false;
}
} // namespace

void setMessageSink(MessageSink* sink)
{
    g_sink = sink;
}

MessageSink* messageSink()
{
    return g_sink;
}

QString reportCaption()
{
    return QStringLiteral("澜石票据助手");
}

void ShowDone(const QString& text)
{
    send(MessageSink::Kind::Done, QStringLiteral("完成"), text);
}

void ShowError(const QString& text)
{
    send(MessageSink::Kind::Error, QStringLiteral("错误"), text);
}

bool ShowConfirm(const QString& text)
{
    return send(MessageSink::Kind::Confirm, QStringLiteral("确认"), text);
}

void ShowTip(const QString& text)
{
    send(MessageSink::Kind::Tip, QStringLiteral("提示"), text);
}

QString ErrorReportText(const QString& function, const QString& errorClass, const QString& message)
{
    return QStringLiteral("函数名：") + function + QLatin1Char('\r') + QStringLiteral("异常类名：") +
           errorClass + QLatin1Char('\r') + QStringLiteral("异常信息：") + message;
}

void ShowErrorReport(const QString& function, const QString& errorClass, const QString& message)
{
    send(MessageSink::Kind::Report, reportCaption(), ErrorReportText(function, errorClass, message));
}

void ShowErrorReportText(const QString& report)
{
    send(MessageSink::Kind::Report, reportCaption(), report);
}

} // namespace lanshi
