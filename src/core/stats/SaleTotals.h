#pragma once

#include "core/stats/StatTable.h"
#include "core/text/BytesMap.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <utility>
#include <vector>

namespace lanshi {

/// Where a line stands in the order the totals take their shown spelling from: first the place
/// of its receipt, then its own ID. Smaller comes first.
using SaleLineOrder = std::pair<qint64, qint64>;

/// The sums of the sales statistics, built in one pass over the lines: one group per product,
/// unit and price, product and unit compared as the store's NOCASE columns compare them (ASCII
/// letters in either case, every other byte as it is), the price as a number. Quantities and
/// amounts are summed in whole cents. A group shows the product and unit as its earliest line
/// spells them.
class SaleTotals final {
public:
    /// Counts one line; the texts are UTF-8 and need to live only during the call.
    void add(QByteArrayView product, QByteArrayView unit, double price, double num, double subTotal,
             SaleLineOrder order);

    /// Appends one row per group to a table of the sales statistics' columns, in the order of
    /// product, unit (both letter case ignored) and price.
    void fill(StatTable& table) const;

    qsizetype groupCount() const { return qsizetype(m_groups.size()); }

private:
    /// A text as it was met, and the group of its spellings.
    struct Spelling {
        QString text;
        int folded; ///< index into m_folded
    };
    struct Group {
        int product; ///< folded product, index into m_folded
        int unit;    ///< folded unit
        double price;
        qint64 numCents = 0;
        qint64 subTotalCents = 0;
        int shownProduct; ///< spelling, index into m_spellings
        int shownUnit;
        SaleLineOrder first;
    };
    /// The group of a product, unit and price (folded texts), or -1 when there is none yet.
    int findGroup(int product, int unit, double price, size_t hash) const;
    void addSlot(int group, size_t hash);
    static size_t hashOf(int product, int unit, double price);

    int spellingOf(QByteArrayView text);

    BytesMap<int> m_spellingIds;
    std::vector<Spelling> m_spellings;
    BytesMap<int> m_foldedIds;
    std::vector<QByteArray> m_folded;
    std::vector<Group> m_groups;
    /// The groups by their hash, open addressing: the hash's upper half beside the group's index
    /// + 1 (0 for a free slot), so that passing over other groups' slots never reads them. A
    /// million groups (every line at a price of its own) stay one flat array, not a million nodes.
    std::vector<quint64> m_slots;
};

/// The text as SQLite's NOCASE collation sees it: ASCII capitals made small, every other byte kept.
QByteArray FoldNoCase(QByteArrayView utf8);

} // namespace lanshi
