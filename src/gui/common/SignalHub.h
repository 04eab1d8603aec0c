#pragma once

#include <QObject>
#include <QString>

namespace lanshi {

/// What one window tells the others. A window never includes another window's header: the one
/// that changed something emits here, and whoever shows that thing listens. One hub per run,
/// held by the AppContext every window is handed.
class SignalHub final : public QObject {
    Q_OBJECT
signals:
    /// A template was added, copied, renamed, deleted or saved: template boxes read the folder again.
    void templatesChanged();
    /// The receipt numbering settings were saved; nextReceiptNO is the number they give now.
    void numberingChanged(const QString& nextReceiptNO);
    /// A name list (by its table name) gained, lost or renamed a name.
    void nameListChanged(const QString& table);
    /// Receipts were stored, changed or deleted.
    void receiptsChanged();
    /// Somebody else is logged in now (or nobody): rights follow the new session.
    void userChanged();
    /// An account was added, changed (its password included) or deleted.
    void accountsChanged();
};

} // namespace lanshi
