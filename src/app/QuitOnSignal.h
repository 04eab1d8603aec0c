#pragma once

#include <QObject>

class QSocketNotifier;

namespace lanshi {

/// Ends the program the ordinary way — windows closed, the message loop left, the work done at
/// the end of a run (the automatic backup) — when the system asks it to stop: SIGTERM at shutdown
/// or logout, SIGHUP when its terminal goes, SIGINT from Ctrl+C. Unix only; elsewhere it does
/// nothing. One per program.
class QuitOnSignal final : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject* parent = nullptr);
    ~QuitOnSignal() override;

signals:
    void quitRequested();

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace lanshi
