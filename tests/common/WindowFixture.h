#pragma once

#include "RecordingSink.h"
#include "TestFolder.h"

#include "core/auth/Session.h"
#include "core/data/Database.h"
#include "gui/common/AppContext.h"
#include "gui/common/FormId.h"
#include "gui/common/FormWindow.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

namespace lanshi::test {

/// What a window test starts from: a fresh program folder (or a copy of a prepared database) with
/// its database open, every message recorded, and a context with the session the test chooses.
/// open() makes a window by its row of the window table, as the navigation does, shows it at a
/// size and activates it; find() looks a control up by its object name and ends the test run
/// loudly when there is none, so a renamed control never passes as "not found".
class WindowFixture final {
public:
    /// databaseToCopy: a Data.db to start from instead of a new one (accounts are slow to hash,
    /// so a test case may prepare them once).
    explicit WindowFixture(Session session = {}, const QString& databaseToCopy = {});
    ~WindowFixture();
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    /// False when the folder or the database could not be made; QVERIFY it first.
    bool isValid() const { return m_valid; }

    TestFolder& folder() { return *m_folder; }
    Database& db() { return *m_db; }
    AppContext& context() { return *m_context; }
    RecordingSink& sink() { return *m_sink; }

    /// The window of this id, made by the window table, shown at size and active.
    FormWindow* open(FormId id, QSize size = QSize(1100, 650));
    template <typename T> T* open(FormId id, QSize size = QSize(1100, 650))
    {
        return qobject_cast<T*>(open(id, size));
    }
    /// The window made by open(); nullptr before.
    FormWindow* window() const { return m_window.get(); }
    /// Closes the window (its destructor runs), for a test that opens it again.
    void close() { m_window.reset(); }

    /// The control of the open window with this object name.
    template <typename T> T* find(const QString& name) const
    {
        T* w = m_window ? m_window->findChild<T*>(name) : nullptr;
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    /// A left click on the push button with this object name.
    void click(const QString& buttonName) const;

private:
    std::unique_ptr<RecordingSink> m_sink;
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<FormWindow> m_window;
    bool m_valid = false;
};

} // namespace lanshi::test
