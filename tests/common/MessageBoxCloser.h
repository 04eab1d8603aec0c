#pragma once

#include <QApplication>
#include <QList>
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

} // namespace lanshi::test
