#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QString>

namespace lanshi {

/// Replaces the file's content with the bytes in one step: they go to a temporary file in the
/// same folder, which replaces the file only once it is complete. A failure leaves no partial
/// file and says why in Chinese.
Status WriteFileAtomically(const QString& file, const QByteArray& bytes);

} // namespace lanshi
