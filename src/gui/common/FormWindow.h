#pragma once

#include "gui/common/FormShowOnce.h"

#include <QWidget>

class QAbstractButton;
class QKeyEvent;

namespace lanshi {

struct AppContext;

/// A working window of the program, shown inside a tab page of the main window.
/// Its FormShow logic runs once: the first time the window becomes visible in its page.
class FormWindow : public QWidget {
    Q_OBJECT
public:
    FormWindow(AppContext& context, const QString& caption, QWidget* parent = nullptr);

    /// True once FormShow has run.
    bool formShown() const { return m_formShow.done(); }
    /// Asked before the program ends or another user logs in: true when nothing typed would be
    /// lost, or the user agreed to lose it; false keeps everything as it is.
    virtual bool confirmLeave() { return true; }

protected:
    virtual void FormShow() {}
    void showEvent(QShowEvent* event) override;
    /// Enter and the keypad's Enter press the window's default button when it is enabled, after
    /// the key event has returned (its action may show a box). True when the key was taken.
    bool pressOnEnter(QKeyEvent* event, QAbstractButton* button);

    AppContext& m_context;

private:
    FormShowOnce m_formShow;
};

} // namespace lanshi
