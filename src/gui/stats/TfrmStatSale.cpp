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
    auto* box = new QVBoxLayout(resultBox());
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(resultStack());
}

StatQuery TfrmStatSale::statQuery(const StatConditions& conditions)
{
    return [conditions](const Database& db) { return SaleStatistics(db, conditions); };
}

} // namespace lanshi
