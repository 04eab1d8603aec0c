#pragma once

#include "core/data/Messages.h"

#include <QList>
#include <QString>

namespace lanshi::test {

/// Keeps every message instead of showing it; confirmations get the answer the test sets.
/// Installs itself for its lifetime.
class RecordingSink final : public MessageSink {
public:
    struct Message {
        Kind kind;
        QString caption;
        QString text;
    };

    RecordingSink() : m_previous(messageSink()) { setMessageSink(this); }
    ~RecordingSink() override { setMessageSink(m_previous); }

    bool show(Kind kind, const QString& caption, const QString& text) override
    {
        messages.append({kind, caption, text});
        return confirmAnswer;
    }

    int count(Kind kind) const
    {
        int n = 0;
        for (const Message& m : messages)
            n += m.kind == kind ? 1 : 0;
        return n;
    }
    void clear() { messages.clear(); }

    QList<Message> messages;
    bool confirmAnswer = true;

private:
    MessageSink* m_previous;
};

} // namespace lanshi::test
