/*
 * Adds up sale lines into groups, one per product, unit and price, where product and unit are
 * matched with ASCII letters folded to lower case, then writes one table row per group in sorted
 * order. Each exact spelling gets an id that points to the id of its folded text. Groups sit in a
 * vector and are found through an open-addressing table of 64-bit slots. Quantities and subtotals
 * are summed as whole cents. A group shows the spelling of its line with the lowest order. fill()
 * ranks the folded texts once, so sorting compares integers only.
 */
#include "core/stats/SaleTotals.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

namespace lanshi {

QByteArray FoldNoCase(QByteArrayView utf8)
{
    // Only ASCII A to Z is lowered; other bytes, including multibyte UTF-8, pass unchanged, so
    // "Ab汉" becomes "ab汉".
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
    if (const auto found = m_spellingIds.find(BytesOf(text)); found != m_spellingIds.end())
        return found->second;
    // A new spelling such as "APPLE" gets its own spelling id, but it shares the folded id of
    // "Apple".
    const QByteArray folded = FoldNoCase(text);
    auto foldedAt = m_foldedIds.find(BytesOf(folded));
    if (foldedAt == m_foldedIds.end()) {
        foldedAt = m_foldedIds.emplace(std::string(BytesOf(folded)), int(m_folded.size())).first;
        m_folded.push_back(folded);
    }
    const int id = int(m_spellings.size());
    m_spellings.push_back({QString::fromUtf8(text), foldedAt->second});
    m_spellingIds.emplace(std::string(BytesOf(text)), id);
    return id;
}

size_t SaleTotals::hashOf(int product, int unit, double price)
{
    quint64 bits = 0;
    std::memcpy(&bits, &price, sizeof bits);
    // Mixes the price's bit pattern with both ids, then shifts and multiplies to spread the bits.
    // A price of -0 never reaches here, since add() makes it 0.
    quint64 h = bits ^ (quint64(quint32(product)) * 0x9E3779B97F4A7C15ULL) ^
                (quint64(quint32(unit)) * 0xC2B2AE3D27D4EB4FULL);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 29;
    return size_t(h);
}

int SaleTotals::findGroup(int product, int unit, double price, size_t hash) const
{
    if (m_slots.empty())
        return -1;
    // The slot count is a power of two, so the mask wraps the probe around the table.
    const size_t mask = m_slots.size() - 1;
    // A slot holds the hash's upper 32 bits above the group index plus one, so 0 always means
    // empty. Group 5 is stored as tag | 6.
    const quint64 tag = quint64(hash) >> 32 << 32;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const quint64 slot = m_slots[i];
        if (slot == 0)
            return -1;
        // Comparing the tag first skips most other keys without reading their group.
        if ((slot >> 32 << 32) != tag)
            continue;
        const auto index = size_t(quint32(slot)) - 1;
        const Group& group = m_groups[index];
        if (group.product == product && group.unit == unit && group.price == price)
            return int(index);
    }
}

void SaleTotals::addSlot(int group, size_t hash)
{
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i] != 0)
        i = (i + 1) & mask;
    m_slots[i] = (quint64(hash) >> 32 << 32) | quint64(quint32(group + 1));
}

void SaleTotals::add(QByteArrayView product, QByteArrayView unit, double price, double num, double subTotal,
                     SaleLineOrder order)
{
    const int productSpelling = spellingOf(product);
    const int unitSpelling = spellingOf(unit);
    const int productKey = m_spellings[size_t(productSpelling)].folded;
    const int unitKey = m_spellings[size_t(unitSpelling)].folded;
    // -0 and 0 are one price, as SQLite compares them.
    const double priceKey = price == 0 ? 0.0 : price;
    const size_t hash = hashOf(productKey, unitKey, priceKey);
    int at = findGroup(productKey, unitKey, priceKey, hash);
    if (at < 0) {
        // At most half full, so that a search ends soon at a free slot.
        if ((m_groups.size() + 1) * 2 > m_slots.size()) {
            m_slots.assign(std::max<size_t>(1024, std::bit_ceil((m_groups.size() + 1) * 4)), 0);
            for (size_t g = 0; g < m_groups.size(); ++g) {
                const Group& group = m_groups[g];
                addSlot(int(g), hashOf(group.product, group.unit, group.price));
            }
        }
        at = int(m_groups.size());
        // The group starts with this line's order, so the comparison below only changes the
        // spellings for a later line with an earlier order; on a tie the first spelling seen
        // stays.
        m_groups.push_back({productKey, unitKey, priceKey, 0, 0, productSpelling, unitSpelling, order});
        addSlot(at, hash);
    }
    Group& group = m_groups[size_t(at)];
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
    // QByteArray's operator< compares the bytes unsigned, a prefix before its longer texts.
    std::sort(byText.begin(), byText.end(),
              [this](int a, int b) { return m_folded[size_t(a)] < m_folded[size_t(b)]; });
    std::vector<int> rank(m_folded.size());
    for (size_t i = 0; i < byText.size(); ++i)
        rank[size_t(byText[i])] = int(i);

    // Sorted as one flat array of keys: a million groups sort without reaching into the groups.
    struct SortKey {
        int product;
        int unit;
        double price;
        int group;
    };
    std::vector<SortKey> order;
    order.reserve(m_groups.size());
    for (size_t g = 0; g < m_groups.size(); ++g) {
        const Group& group = m_groups[g];
        order.push_back({rank[size_t(group.product)], rank[size_t(group.unit)], group.price, int(g)});
    }
    // No two groups share all three keys, so the unstable sort still gives one fixed order.
    std::sort(order.begin(), order.end(), [](const SortKey& x, const SortKey& y) {
        if (x.product != y.product)
            return x.product < y.product;
        if (x.unit != y.unit)
            return x.unit < y.unit;
        return x.price < y.price;
    });

    // Reserves room for rows already in the table plus one row per group.
    table.reserve(size_t(table.rowCount()) + m_groups.size());
    for (const SortKey& key : order) {
        const Group& group = m_groups[size_t(key.group)];
        StatValue* cells = table.newRow();
        cells[0].text = m_spellings[size_t(group.shownProduct)].text;
        cells[1].text = m_spellings[size_t(group.shownUnit)].text;
        cells[2].number = double(group.numCents) / 100.0;
        cells[3].number = double(MoneyCents(group.price));
        cells[4].number = double(group.subTotalCents);
    }
}

} // namespace lanshi
