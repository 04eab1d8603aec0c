#pragma once

#include "core/data/Messages.h"

class QWidget;

namespace lanshi {

/// Shows the program's messages as modal message boxes with Chinese buttons.
class MessageBoxSink final : public MessageSink {
public:
    explicit MessageBoxSink(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }
    bool show(Kind kind, const QString& caption, const QString& text) override;

private:
    QWidget* m_parent;
};

} // namespace lanshi
