#pragma once

#include "FormShowOnce.h"

#include <QWidget>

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

protected:
    virtual void FormShow() {}
    void showEvent(QShowEvent* event) override;

    AppContext& m_context;

private:
    FormShowOnce m_formShow;
};

} // namespace lanshi
