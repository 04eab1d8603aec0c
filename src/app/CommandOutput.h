#pragma once

#include <QString>

namespace lanshi {

class MessageSink;

/// One message of a command run without a window, on the error output, its line breaks as the
/// terminal writes them.
void PrintCommandError(const QString& text);

/// While it lives, the data layer's messages go to the error output: a command has no window to
/// show them in, and nobody to confirm anything.
class CommandMessages final {
public:
    CommandMessages();
    ~CommandMessages();
    CommandMessages(const CommandMessages&) = delete;
    CommandMessages& operator=(const CommandMessages&) = delete;

private:
    MessageSink* m_previous;
    MessageSink* m_sink;
};

} // namespace lanshi
