/*
 * Sends a windowless command's messages to the error output. PrintCommandError writes each message
 * as UTF-8 with a final newline. CommandMessages puts an ErrorOutputSink in place for its lifetime
 * and puts the previous sink back when it is destroyed.
 */
#include "app/CommandOutput.h"

#include "core/data/Messages.h"

#include <cstdio>

namespace lanshi {

namespace {

class ErrorOutputSink final : public MessageSink {
public:
    bool show(Kind, const QString&, const QString& text) override
    {
        PrintCommandError(text);
        return false; // nothing is confirmed without a person to ask
    }
};

} // namespace

void PrintCommandError(const QString& text)
{
    QString shown = text;
    // "\r\n" is replaced first so that it becomes one break, not two. For example, "a\r\nb\rc"
    // becomes "a\nb\nc".
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::fputs(shown.toUtf8().constData(), stderr);
    std::fputs("\n", stderr);
}

CommandMessages::CommandMessages() : m_previous(messageSink()), m_sink(new ErrorOutputSink)
{
    setMessageSink(m_sink);
}

CommandMessages::~CommandMessages()
{
    // The previous sink is restored before this one is deleted, so the global sink never points to
    // a freed object.
    setMessageSink(m_previous);
    delete m_sink;
}

} // namespace lanshi
