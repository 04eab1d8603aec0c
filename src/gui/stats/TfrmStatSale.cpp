/*
 * Builds the sales statistics window. It puts the shared grid/chart stack straight into the result
 * box and supplies a query that captures the conditions by value for the worker.
 */
#include "gui/stats/TfrmStatSale.h"

#include "gui/common/AppContext.h"
#include "core/stats/StatQueries.h"

#include <QGroupBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace lanshi {

TfrmStatSale::TfrmStatSale(AppContext& context, QWidget* parent)
    : StatWindow(context, QStringLiteral("销量统计"), QStringLiteral("sg1"), EmptySaleStatistics(), parent)
{
    resultLayout()->addWidget(resultStack(), 1);
}

StatQuery TfrmStatSale::statQuery(const StatConditions& conditions)
{
    return [conditions](const Database& db) { return SaleStatistics(db, conditions); };
}

} // namespace lanshi
