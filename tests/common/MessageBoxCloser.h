#pragma once

#include "gui/common/MessageBoxSink.h"

#include <QApplication>
#include <QList>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>

namespace lanshi::test {

/// Answers the real message boxes that the code under test opens while it runs: a timer on the
/// event loop finds each box once it is shown, notes its title, text and default button, and
/// closes it as a clerk would: with a key (Enter by default) sent to the box's focused button,
/// or with a click on the button of the given text.
class MessageBoxCloser final : public QObject {
public:
    struct Box {
        QString title;
        QString text;
        QString defaultButton;
    };

    explicit MessageBoxCloser(Qt::Key key = Qt::Key_Return) : m_key(key)
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &MessageBoxCloser::closeShownBox);
        m_timer.start();
    }

    /// Closes the boxes with a click on the button of this text instead of a key.
    void clickButton(const QString& text) { m_button = text; }

    QList<Box> boxes;

private:
    void closeShownBox()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        boxes.append({box->windowTitle(), box->text(),
                      box->defaultButton() ? box->defaultButton()->text() : QString()});
        if (!m_button.isEmpty()) {
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == m_button) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            }
        }
        QWidget* focused = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(focused, m_key);
    }

    Qt::Key m_key;
    QString m_button;
    QTimer m_timer;
};

/// The program's own message boxes, instead of the recording sink, for the length of a test.
struct RealBoxes {
    RealBoxes() : previous(messageSink()) { setMessageSink(&sink); }
    ~RealBoxes() { setMessageSink(previous); }
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;
    MessageBoxSink sink;
    MessageSink* previous;
};

/// Answers the popup menus that the code under test opens: notes every entry ("(off)" after a
/// disabled one), then takes the first entry by keys (↓, Enter) and closes what is left with Esc.
class PopupMenuChooser final : public QObject {
public:
    PopupMenuChooser()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            for (const QAction* action : menu->actions())
                offered << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
            if (menu->isVisible())
                QTest::keyClick(menu, Qt::Key_Escape);
        });
        m_timer.start();
    }

    QStringList offered;

private:
    QTimer m_timer;
};

} // namespace lanshi::test
