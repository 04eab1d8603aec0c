#pragma once

#include "gui/stats/StatWindow.h"

namespace lanshi {

/// "销量统计": the lines of the receipts that satisfy the conditions, one row per product, unit
/// and price with the quantity sold and the amount, as the grid "sg1" or as a chart.
class TfrmStatSale final : public StatWindow {
    Q_OBJECT
public:
    explicit TfrmStatSale(AppContext& context, QWidget* parent = nullptr);

protected:
    StatQuery statQuery(const StatConditions& conditions) override;
};

} // namespace lanshi
