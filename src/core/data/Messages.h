#pragma once

#include <QString>

namespace lanshi {

/// Where the program's message boxes go. The program installs one that shows real boxes;
/// tests install one that records every message and answers questions as told.
class MessageSink {
public:
    enum class Kind { Done, Error, Confirm, Tip, Report };

    virtual ~MessageSink() = default;
    /// Shows a message of the given kind; for Confirm the answer is the result (true = Yes).
    virtual bool show(Kind kind, const QString& caption, const QString& text) = 0;
};

/// Installs the sink used from now on (nullptr: messages go to the log). Not owned.
void setMessageSink(MessageSink* sink);
MessageSink* messageSink();

/// Title used as the caption of error reports.
QString reportCaption();

void ShowDone(const QString& text);
void ShowError(const QString& text);
bool ShowConfirm(const QString& text);
void ShowTip(const QString& text);

/// The three-line error report of the data layer: function, error class and message,
/// separated by a single CR.
QString ErrorReportText(const QString& function, const QString& errorClass, const QString& message);
void ShowErrorReport(const QString& function, const QString& errorClass, const QString& message);
/// Shows an error report made earlier (ErrorReportText) where no box could open.
void ShowErrorReportText(const QString& report);

} // namespace lanshi
