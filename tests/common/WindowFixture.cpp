/*
 * Builds the test environment in member order: sink, folder, database, then context. The fixture
 * is valid only when all of them succeed. open() makes windows from the window table, and find()
 * and click() act on the window made last.
 */
#include "WindowFixture.h"

#include "gui/shell/FormTable.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

namespace lanshi::test {

WindowFixture::WindowFixture(Session session, const QString& databaseToCopy)
    : m_sink(std::make_unique<RecordingSink>()),
      m_folder(std::make_unique<TestFolder>(databaseToCopy.isEmpty()))
{
    if (!m_folder->isValid())
        return;
    // The folder was made without a database in this case, so the copy's target does not exist
    // yet. QFile::copy does not overwrite an existing file.
    if (!databaseToCopy.isEmpty() && !QFile::copy(databaseToCopy, m_folder->paths().databaseFile()))
        return;
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    if (!m_db->open())
        return;
    m_context = std::make_unique<AppContext>(AppContext{m_folder->paths(), m_db.get(), std::move(session)});
    m_valid = true;
}

WindowFixture::~WindowFixture()
{
    // The window first: it may still use the context, the database and the folder.
    m_window.reset();
}

FormWindow* WindowFixture::open(FormId id, QSize size)
{
    const NavEntry& entry = FormEntryOf(id);
    if (!entry.create)
        qFatal("no window class for %s", qPrintable(entry.caption));
    m_window.reset(entry.create(*m_context, nullptr));
    m_window->resize(size);
    m_window->show();
    // An unexposed window ends the whole run instead of letting the later input go nowhere.
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qFatal("the window %s was not shown", qPrintable(entry.caption));
    m_window->activateWindow();
    return m_window.get();
}

void WindowFixture::click(const QString& buttonName) const
{
    // find() ends the run when no button has this name, so a missing button never becomes a silent
    // no-op.
    QTest::mouseClick(find<QPushButton>(buttonName), Qt::LeftButton);
}

} // namespace lanshi::test
