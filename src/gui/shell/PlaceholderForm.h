#pragma once

#include "gui/common/FormWindow.h"

namespace lanshi {

/// Stands in, with its caption and an empty page, for a window that is not built yet.
class PlaceholderForm final : public FormWindow {
    Q_OBJECT
public:
    PlaceholderForm(AppContext& context, const QString& caption, QWidget* parent = nullptr);
};

} // namespace lanshi
