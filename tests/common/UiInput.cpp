/*
 * Sends synthetic keyboard and mouse input through QTest. The target widget is looked up anew for
 * every event, so a focus change in mid-typing is followed. Events are processed after each
 * action, so the widgets react before the test checks them.
 */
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
    // Scrolling first keeps visualRect inside the viewport, where the click lands.
    view->scrollTo(index);
    return view->visualRect(index).center();
}

} // namespace

void TypeText(const QString& text, QWidget* fallback)
{
    // One event per character as the keyboard (or input method) gives it: a character beyond the
    // 16-bit range comes whole, as its surrogate pair.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A lone surrogate, or one not followed by its partner, is sent by itself.
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const QString typed = pair ? text.mid(i, 2) : QString(c);
        const char32_t code = pair ? QChar::surrogateToUcs4(c, text.at(i + 1)) : c.unicode();
        // For ASCII characters, Qt key codes equal the upper-case character, for example 'a' gives
        // Qt::Key_A (0x41). Beyond ASCII the key is the code point itself.
        const Qt::Key key = code < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key(code);
        QTest::sendKeyEvent(QTest::Press, target(fallback), key, typed, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, target(fallback), key, typed, Qt::NoModifier);
        // Skips the low surrogate, which has already been sent with its pair.
        if (pair)
            ++i;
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
    // The single click first makes the cell current, as a real mouse's first press does.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
}

} // namespace lanshi::test
