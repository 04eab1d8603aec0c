/*
 * A modal editor for a memo's text, with a tree of insertable fields beside it: each data source
 * from ReceiptDataSources with its columns, and a fixed group of system variables. Each inserting
 * item stores its text under ExpressionRole; a double click or 插入 puts that text at the cursor,
 * and rows without it are ignored. The text is shown with LF line breaks only, and text() puts
 * back the line break style the incoming text was found to use.
 */
#include "gui/designer/TextEditDialog.h"

#include "core/printing/ReceiptPrinting.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lanshi {

namespace {

// The role under which a leaf row keeps the text it inserts; top-level rows never get it.
constexpr int ExpressionRole = Qt::UserRole + 1;

} // namespace

QString TextEditDialog::FieldExpression(const QString& dataSet, const QString& column)
{
    // Builds the bracketed reference with the column name in double quotes: dataSet A and column B
    // give [A."B"].
    return QStringLiteral("[%1.\"%2\"]").arg(dataSet, column);
}

TextEditDialog::TextEditDialog(const QString& objectName, const QString& text, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTextEdit"));
    setWindowTitle(QStringLiteral("编辑文本 - ") + objectName);
    resize(820, 480);

    m_edtText = new QPlainTextEdit(this);
    m_edtText->setObjectName(QStringLiteral("edtText"));
    // template files keep CR LF between lines (a few only LF); the editor shows line breaks
    m_lineBreak = text.contains(QLatin1Char('\n')) && !text.contains(QLatin1String("\r\n")) ? QStringLiteral("\n")
                                                                                        : QStringLiteral("\r\n");
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_edtText->setPlainText(shown);

    m_twFields = new QTreeWidget(this);
    m_twFields->setObjectName(QStringLiteral("twFields"));
    m_twFields->setColumnCount(2);
    m_twFields->setHeaderLabels({QStringLiteral("数据列"), QStringLiteral("说明")});
    m_twFields->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    for (const ReceiptDataSource& source : ReceiptDataSources()) {
        auto* top = new QTreeWidgetItem(m_twFields, {source.name, source.caption});
        for (qsizetype i = 0; i < source.columns.size(); ++i) {
            // value(i) gives an empty caption when a source has fewer captions than columns.
            auto* item = new QTreeWidgetItem(top, {source.columns[i], source.columnCaptions.value(i)});
            item->setData(0, ExpressionRole, FieldExpression(source.name, source.columns[i]));
        }
    }
    auto* system = new QTreeWidgetItem(m_twFields, {QStringLiteral("系统变量"), QStringLiteral("页码、日期等")});
    const QList<std::pair<QString, QString>> variables{
        {QStringLiteral("[Page#]"), QStringLiteral("页码")},
        {QStringLiteral("[TotalPages#]"), QStringLiteral("总页数")},
        {QStringLiteral("[Line#]"), QStringLiteral("明细行号")},
        {QStringLiteral("[Date]"), QStringLiteral("今天")},
        {QStringLiteral("[Time]"), QStringLiteral("现在时间")},
        {QStringLiteral("[CopyName]"), QStringLiteral("分联名称")}};
    for (const auto& [expression, caption] : variables) {
        auto* item = new QTreeWidgetItem(system, {expression, caption});
        // A system variable inserts exactly the text shown in its row.
        item->setData(0, ExpressionRole, expression);
    }
    // Depth 0 expands only the top-level rows, showing every source's columns and the variables.
    m_twFields->expandToDepth(0);

    auto* btnInsert = new QPushButton(QStringLiteral("插入"), this);
    btnInsert->setObjectName(QStringLiteral("btnInsert"));
    // Not auto-default, so focusing it does not make it the button that Enter presses in place of
    // 确定.
    btnInsert->setAutoDefault(false);
    auto* hint = new QLabel(QStringLiteral("双击数据列或按“插入”，把它放到光标处。"), this);
    hint->setWordWrap(true);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_twFields, 1);
    rightLayout->addWidget(hint);
    rightLayout->addWidget(btnInsert, 0, Qt::AlignRight);

    auto* split = new QSplitter(this);
    split->addWidget(m_edtText);
    split->addWidget(right);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("bbButtons"));
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnCancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnInsert, &QPushButton::clicked, this, &TextEditDialog::btnInsertClick);
    connect(m_twFields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { insertItem(item); });
    m_edtText->setFocus();
}

QString TextEditDialog::text() const
{
    QString text = m_edtText->toPlainText();
    // Every line break in the editor becomes the style found in the constructor, so a lone LF that
    // stayed in mixed input also becomes CR LF.
    text.replace(QLatin1Char('\n'), m_lineBreak);
    return text;
}

void TextEditDialog::btnInsertClick()
{
    insertItem(m_twFields->currentItem());
}

void TextEditDialog::insertItem(QTreeWidgetItem* item)
{
    // A null item is possible when 插入 is pressed with no current row.
    if (!item)
        return;
    const QString expression = item->data(0, ExpressionRole).toString();
    // An empty expression marks a source's or the system group's own row, which inserts nothing.
    if (expression.isEmpty())
        return;
    m_edtText->insertPlainText(expression);
    // The focus goes back to the text so typing goes on after the inserted field.
    m_edtText->setFocus();
}

} // namespace lanshi
