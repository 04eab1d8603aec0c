#include "UiInput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>

namespace lanshi::test {

namespace {

QWidget* target(QWidget* fallback)
{
    QWidget* focused = QApplication::focusWidget();
    return focused ? focused : fallback;
}

QPoint cellCentre(QAbstractItemView* view, int row, int column)
{
    const QModelIndex index = view->model()->index(row, column);
    view->scrollTo(index);
    return view->visualRect(index).center();
}

} // namespace

void TypeText(const QString& text, QWidget* fallback)
{
    for (const QChar c : text) {
        const Qt::Key key = c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key(c.unicode());
        QTest::sendKeyEvent(QTest::Press, target(fallback), key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, target(fallback), key, QString(c), Qt::NoModifier);
    }
    QCoreApplication::processEvents();
}

void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers, QWidget* fallback)
{
    QTest::keyPress(target(fallback), key, modifiers);
    QTest::keyRelease(target(fallback), key, modifiers);
    QCoreApplication::processEvents();
}

void ClickCell(QAbstractItemView* view, int row, int column)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(view, row, column));
    QCoreApplication::processEvents();
}

void DoubleClickCell(QAbstractItemView* view, int row, int column)
{
    const QPoint at = cellCentre(view, row, column);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
}

} // namespace lanshi::test
