#include "core/stats/SaleTotals.h"

#include <algorithm>
#include <numeric>

namespace lanshi {

QByteArray FoldNoCase(QByteArrayView utf8)
{
    QByteArray folded(utf8.data(), utf8.size());
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
    }
    return folded;
}

int SaleTotals::spellingOf(QByteArrayView text)
{
    // Looked up without a copy: a pass meets the same few thousand names a million times.
    const QByteArray key = QByteArray::fromRawData(text.data(), text.size());
    if (const auto found = m_spellingIds.constFind(key); found != m_spellingIds.cend())
        return found.value();
    const QByteArray folded = FoldNoCase(text);
    auto foldedAt = m_foldedIds.constFind(folded);
    if (foldedAt == m_foldedIds.cend()) {
        foldedAt = m_foldedIds.insert(folded, int(m_folded.size()));
        m_folded.push_back(folded);
    }
    const int id = int(m_spellings.size());
    m_spellings.push_back({QString::fromUtf8(text), foldedAt.value()});
    m_spellingIds.insert(QByteArray(text.data(), text.size()), id);
    return id;
}

void SaleTotals::add(QByteArrayView product, QByteArrayView unit, double price, double num, double subTotal,
                     SaleLineOrder order)
{
    const int productSpelling = spellingOf(product);
    const int unitSpelling = spellingOf(unit);
    // -0 and 0 are one price, as SQLite compares them.
    const GroupKey key{m_spellings[size_t(productSpelling)].folded, m_spellings[size_t(unitSpelling)].folded,
                       price == 0 ? 0.0 : price};
    auto at = m_groupIds.constFind(key);
    if (at == m_groupIds.cend()) {
        at = m_groupIds.insert(key, int(m_groups.size()));
        m_groups.push_back({key.product, key.unit, key.price, 0, 0, productSpelling, unitSpelling, order});
    }
    Group& group = m_groups[size_t(at.value())];
    group.numCents += MoneyCents(num);
    group.subTotalCents += MoneyCents(subTotal);
    if (order < group.first) {
        group.first = order;
        group.shownProduct = productSpelling;
        group.shownUnit = unitSpelling;
    }
}

void SaleTotals::fill(StatTable& table) const
{
    // The folded texts are ranked once, so that sorting the groups compares numbers only. Bytes
    // compare as NOCASE compares them once folded: unsigned, a shorter text before its longer ones.
    std::vector<int> byText(m_folded.size());
    std::iota(byText.begin(), byText.end(), 0);
    std::sort(byText.begin(), byText.end(), [this](int a, int b) { return m_folded[size_t(a)] < m_folded[size_t(b)]; });
    std::vector<int> rank(m_folded.size());
    for (size_t i = 0; i < byText.size(); ++i)
        rank[size_t(byText[i])] = int(i);

    std::vector<int> order(m_groups.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const Group& x = m_groups[size_t(a)];
        const Group& y = m_groups[size_t(b)];
        const int px = rank[size_t(x.product)];
        const int py = rank[size_t(y.product)];
        if (px != py)
            return px < py;
        const int ux = rank[size_t(x.unit)];
        const int uy = rank[size_t(y.unit)];
        if (ux != uy)
            return ux < uy;
        return x.price < y.price;
    });

    table.reserve(size_t(table.rowCount()) + m_groups.size());
    for (const int index : order) {
        const Group& group = m_groups[size_t(index)];
        StatValue* cells = table.newRow();
        cells[0].text = m_spellings[size_t(group.shownProduct)].text;
        cells[1].text = m_spellings[size_t(group.shownUnit)].text;
        cells[2].number = double(group.numCents) / 100.0;
        cells[3].number = double(MoneyCents(group.price));
        cells[4].number = double(group.subTotalCents);
    }
}

} // namespace lanshi
