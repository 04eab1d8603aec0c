#pragma once

#include <QMetaObject>
#include <QObject>

#include <utility>

namespace lanshi {

/// Runs f once the event being handled has returned to the event loop. A modal box opened from
/// inside a key or mouse handler of a grid or editor runs a nested event loop in which the editor
/// can be deleted under its own feet; handlers that may show a box go through here.
template <typename F> void RunAfterEvent(QObject* context, F&& f)
{
    QMetaObject::invokeMethod(context, std::forward<F>(f), Qt::QueuedConnection);
}

} // namespace lanshi
