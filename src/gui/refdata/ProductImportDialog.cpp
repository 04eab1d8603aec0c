/*
 * Shows a ProductImportPlan as a preview table and lets the administrator choose how rows whose
 * name is already in the catalogue are treated. The dialog owns the plan; ImportPreviewModel keeps
 * only a reference to it, and a QSortFilterProxyModel in front of the model hides accepted rows
 * when "只显示有问题的行" is ticked. The skip/update radio buttons reach the model through
 * choiceChanged(). That call makes the model redraw its price and action text, and it enables "导入"
 * only when accepting would store something.
 */
#include "gui/refdata/ProductImportDialog.h"

#include "gui/common/ListView.h"
#include "core/money/Money.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace lanshi {

/// The rows of the plan: 行号, 助记码, 产品名称, 单位, 单价, 备注, 处理.
class ImportPreviewModel final : public QAbstractTableModel {
public:
    // ColumnCount is also the number of columns; the header array in headerData must follow this
    // order.
    enum Column : int { ColLine = 0, ColCode, ColName, ColUnit, ColPrice, ColRemark, ColAction, ColumnCount };
    /// True for rows that are not imported (for the "problems only" filter).
    static constexpr int RefusedRole = Qt::UserRole + 1;

    // Keeps a reference, not a copy: the plan must outlive the model, which holds because the
    // dialog passes its own m_plan and parents the model to itself.
    ImportPreviewModel(const ProductImportPlan& plan, QObject* parent)
        : QAbstractTableModel(parent), m_plan(plan)
    {
    }

    void setExisting(ExistingProducts existing)
    {
        m_existing = existing;
        // Only 单价 and 处理 depend on the choice; the range ColPrice..ColAction covers them. With
        // zero rows, index(-1, …) would be invalid, hence the guard.
        if (rowCount() > 0)
            emit dataChanged(index(0, ColPrice), index(rowCount() - 1, ColAction));
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_plan.rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : ColumnCount;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char16_t* headers[] = {u"行号", u"助记码", u"产品名称", u"单位",
                                            u"单价", u"备注",   u"处理"};
        // A section outside 0..6 or any other role falls back to the base class.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
            return QString::fromUtf16(headers[section]);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const ProductImportRow& row = m_plan.rows[size_t(index.row())];
        const bool refused = row.action == ImportAction::Refused;
        switch (role) {
        case Qt::DisplayRole:
            return text(row, index.column());
        case Qt::ToolTipRole:
            // A long 处理 text (a problem, a rounded price) reads whole on hovering.
            if (index.column() == ColAction)
                return text(row, index.column());
            return {};
        case Qt::TextAlignmentRole:
            // Name, remark and action are free text and read left-aligned; the short fields and
            // numbers are centred.
            return int(index.column() == ColName || index.column() == ColRemark || index.column() == ColAction
                           ? Qt::AlignLeft | Qt::AlignVCenter
                           : Qt::AlignCenter);
        case Qt::ForegroundRole:
            // Checked before the general colours, so a new or updated row whose price was rounded
            // shows amber instead of green.
            if (index.column() == ColAction && !refused && !row.priceNotice.isEmpty())
                return QBrush(QColor(0x9A, 0x60, 0x00));
            // Red for refused, green for new, amber for an existing name.
            if (index.column() == ColAction)
                return QBrush(refused                           ? QColor(0xC0, 0x1C, 0x1C)
                              : row.action == ImportAction::Add ? QColor(0x1E, 0x7B, 0x34)
                                                                : QColor(0x9A, 0x60, 0x00));
            return {};
        case RefusedRole:
            // A bool, which the proxy compares as the string "true" when the problems-only filter
            // is on.
            return refused;
        default:
            return {};
        }
    }

private:
    QString text(const ProductImportRow& row, int column) const
    {
        switch (Column(column)) {
        case ColLine:
            return QString::number(row.line);
        case ColCode:
            return row.fields.code;
        case ColName:
            return row.fields.name;
        case ColUnit:
            return row.fields.unit;
        case ColPrice:
            // An update shows what the stored price becomes.
            if (row.action == ImportAction::Existing && m_existing == ExistingProducts::Update && row.storedPrice)
                return QStringLiteral("%1 → %2").arg(MoneyText(*row.storedPrice), MoneyText(row.fields.price));
            return row.priceText;
        case ColRemark:
            return row.fields.remark;
        case ColAction:
            switch (row.action) {
            case ImportAction::Add:
                return QStringLiteral("新增") + notice(row);
            case ImportAction::Existing:
                // A skipped row stores nothing, so its price notice is left out.
                return m_existing == ExistingProducts::Skip ? QStringLiteral("跳过（已有同名产品）")
                                                            : QStringLiteral("更新已有产品") + notice(row);
            case ImportAction::Refused:
                return QStringLiteral("不导入：") + row.problem;
            }
            break;
        case ColumnCount:
            break;
        }
        return {};
    }

    static QString notice(const ProductImportRow& row)
    {
        // Joined with a full-width semicolon so it reads on after "新增" or "更新已有产品".
        return row.priceNotice.isEmpty() ? QString() : QStringLiteral("；") + row.priceNotice;
    }

    const ProductImportPlan& m_plan;
    // Starts as Skip, matching the radio button that is checked by default.
    ExistingProducts m_existing = ExistingProducts::Skip;
};

ProductImportDialog::ProductImportDialog(ProductImportPlan plan, QWidget* parent)
    : QDialog(parent), m_plan(std::move(plan))
{
    setObjectName(QStringLiteral("dlgProductImport"));
    setWindowTitle(QStringLiteral("导入产品"));
    // Blocks only the window it belongs to, not the whole application.
    setWindowModality(Qt::WindowModal);
    resize(1000, 560);
    auto* layout = new QVBoxLayout(this);

    m_lblFile = new QLabel(this);
    m_lblFile->setObjectName(QStringLiteral("lblImportFile"));
    m_lblFile->setTextFormat(Qt::PlainText);
    m_lblFile->setWordWrap(true);
    m_lblFile->setText(
        QStringLiteral("文件：%1（%2）").arg(QDir::toNativeSeparators(m_plan.file), m_plan.formatName));
    layout->addWidget(m_lblFile);

    const int added = m_plan.count(ImportAction::Add);
    const int existing = m_plan.count(ImportAction::Existing);
    // These counts feed the summary, the enabling of the choice group and the enabling of the
    // filter box.
    const int refused = m_plan.count(ImportAction::Refused);
    m_lblSummary = new QLabel(this);
    m_lblSummary->setObjectName(QStringLiteral("lblImportSummary"));
    m_lblSummary->setText(
        QStringLiteral("共 %1 行产品：新产品 %2 个，已有同名产品 %3 个，有问题不导入 %4 行。")
            .arg(m_plan.rows.size())
            .arg(added)
            .arg(existing)
            .arg(refused));
    // Example: two prices with three decimals add a second line naming 2 rows.
    if (const int rounded = m_plan.roundedPrices(); rounded > 0) {
        // Prices are kept with two decimals: the administrator decides with the rounding in view.
        m_lblSummary->setText(m_lblSummary->text() +
                              QStringLiteral("\n注意：%1 行单价超过两位小数，将四舍五入到分保存（见“处理”列）。")
                                  .arg(rounded));
    }
    // Built before the checkbox so the checkbox, added later, lands right of the summary.
    auto* summaryRow = new QHBoxLayout;
    summaryRow->addWidget(m_lblSummary, 1);
    layout->addLayout(summaryRow);

    // Must run before the connect below, because it creates m_rbSkip and m_rbUpdate.
    layout->addWidget(buildExistingChoice(existing > 0));

    m_chkProblemsOnly = new QCheckBox(QStringLiteral("只显示有问题的行"), this);
    m_chkProblemsOnly->setObjectName(QStringLiteral("chkProblemsOnly"));
    // With no refused rows the filter would show an empty table, so it stays disabled.
    m_chkProblemsOnly->setEnabled(refused > 0);
    summaryRow->addWidget(m_chkProblemsOnly);

    m_model = new ImportPreviewModel(m_plan, this);
    m_filter = new QSortFilterProxyModel(this);
    m_filter->setSourceModel(m_model);
    // With an empty filter string every row passes; see the checkbox connection.
    m_filter->setFilterRole(ImportPreviewModel::RefusedRole);
    // Not sortable, so rows keep the order of the file and 行号 stays ascending.
    m_tvPreview = MakeListView(QStringLiteral("tvImportPreview"), m_filter, {.sortable = false, .stretchLast = true}, this);
    // Six widths for the first six columns; 处理, the last, stretches.
    const int widths[] = {50, 90, 180, 60, 130, 100};
    for (int c = 0; c < int(std::size(widths)); ++c)
        m_tvPreview->setColumnWidth(c, widths[c]);
    layout->addWidget(m_tvPreview, 1);

    m_btnImport = new QPushButton(QStringLiteral("导入"), this);
    m_btnImport->setObjectName(QStringLiteral("btnImportOk"));
    m_btnCancel = new QPushButton(QStringLiteral("取消"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnImportCancel"));
    // Enter therefore presses "导入", the default button, and not "取消".
    m_btnCancel->setAutoDefault(false);
    m_btnImport->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnImport);
    buttons->addWidget(m_btnCancel);
    layout->addLayout(buttons);

    // Exclusive radio buttons: choosing "update" unchecks "skip", so skip's toggled signal alone
    // covers both directions.
    connect(m_rbSkip, &QRadioButton::toggled, this, &ProductImportDialog::choiceChanged);
    connect(m_chkProblemsOnly, &QCheckBox::toggled, this,
            [this](bool only) { m_filter->setFilterFixedString(only ? QStringLiteral("true") : QString()); });
    connect(m_btnImport, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Brings the model and "导入" in line with the default choice; it needs m_model and m_btnImport,
    // so it stays after both exist.
    choiceChanged();
}

QGroupBox* ProductImportDialog::buildExistingChoice(bool enabled)
{
    auto* choice = new QGroupBox(QStringLiteral("已有同名产品时"), this);
    choice->setObjectName(QStringLiteral("grpExisting"));
    auto* choiceLayout = new QHBoxLayout(choice);
    m_rbSkip = new QRadioButton(QStringLiteral("跳过，保留原有产品"), choice);
    m_rbSkip->setObjectName(QStringLiteral("rbSkipExisting"));
    m_rbSkip->setChecked(true);
    m_rbUpdate = new QRadioButton(QStringLiteral("用文件中的内容更新"), choice);
    m_rbUpdate->setObjectName(QStringLiteral("rbUpdateExisting"));
    choiceLayout->addWidget(m_rbSkip);
    choiceLayout->addWidget(m_rbUpdate);
    choiceLayout->addStretch(1);
    // When disabled, "skip" stays checked, so existing() reports Skip.
    choice->setEnabled(enabled);
    return choice;

}

ProductImportDialog::~ProductImportDialog() = default;

ExistingProducts ProductImportDialog::existing() const
{
    // Only the update button is checked; anything else, including the disabled group, means Skip.
    return m_rbUpdate->isChecked() ? ExistingProducts::Update : ExistingProducts::Skip;
}

void ProductImportDialog::choiceChanged()
{
    // Redraws the price and action columns before the button is re-judged.
    m_model->setExisting(existing());
    // Nothing to store: only refused rows, or only existing names that are skipped.
    const bool anything = m_plan.count(ImportAction::Add) > 0 || (existing() == ExistingProducts::Update &&
                                                                  m_plan.count(ImportAction::Existing) > 0);
    // Example: 0 new and 3 existing rows enable "导入" only while "update" is chosen.
    m_btnImport->setEnabled(anything);
}

} // namespace lanshi
