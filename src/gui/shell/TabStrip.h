#pragma once

#include <QTabBar>

namespace lanshi {

/// The tab strip over the page area: closable, movable tabs 180 to 200 pixels wide, scroll
/// buttons when they do not fit, and a menu to close tabs.
class TabStrip final : public QTabBar {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;
    static constexpr int kMinTabWidth = 180;
    static constexpr int kMaxTabWidth = 200;

    explicit TabStrip(QWidget* parent = nullptr);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    /// Asks to close every tab but keep (-1: all), from the last to the first.
    void requestCloseAllBut(int keep);
};

} // namespace lanshi
