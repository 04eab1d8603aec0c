/*
 * Builds the print settings window, loads it each time it is shown and saves it on request.
 * FormShow runs LoadPrintSetting, which fills the logo, title and remarks from the database row,
 * then loadOtherSettings, which fills the printer list, its offsets, the copy names, the capitals
 * form and the reprint mark from the settings file. btnSaveClick checks the logo and the copy
 * names before anything is written. It then stores the database row and after it the settings-file
 * values, stopping at the first failure. m_logoPath is shared by loading, choosing and saving, and
 * the calibration page reads the same settings file as the save.
 */
#include "gui/receipts/TfrmPrintSetting.h"

#include "gui/common/AppContext.h"
#include "gui/common/AppIcons.h"
#include "gui/common/ClickableLabel.h"
#include "gui/common/FileChooser.h"
#include "gui/common/FormControls.h"
#include "gui/common/HintLabel.h"

#include "core/data/Settings.h"
#include "core/money/Money.h"
#include "core/printing/CalibrationPage.h"
#include "core/printing/ReceiptPrinting.h"
#include "core/report/TemplateFiles.h"
#include "gui/report/ReportPrinter.h"
#include <QTimer>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace lanshi {

namespace {

// Appended to the outcome messages of a save; kSaved also begins the offset warning.
const QString kSaved = QStringLiteral("保存成功！");
const QString kNotSaved = QStringLiteral("保存失败！");

// Offsets run from -50 to 50 mm in half-millimetre steps with one decimal. The spin box clamps
// values outside that range, so an offset of 60 read from the settings file shows as 50 and would
// be saved back as 50.
QDoubleSpinBox* offsetBox(const char* name, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(-50.0, 50.0);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    box->setMinimumWidth(110);
    return box;
}

} // namespace

// Both groups are built before the column layout, which adds m_gbgrp1 and m_gbPrinter. The outer
// stretch keeps the column at its own width on the left. Signals are connected only once every
// widget exists.
TfrmPrintSetting::TfrmPrintSetting(AppContext& context, QWidget* parent)
    : FormWindow(context, QStringLiteral("打印设置"), parent)
{
    setObjectName(QStringLiteral("frmPrintSetting"));
    buildTemplateGroup();
    buildPrinterGroup();

    m_lblMsg = new HintLabel(this);
    m_btnSave = new QPushButton(AppIcon(AppIconId::PrintSetting), QStringLiteral("保存"), this);
    m_btnSave->setObjectName(QStringLiteral("btnSave"));
    m_btnSave->setDefault(true);
    m_btnSave->setMinimumWidth(100);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_lblMsg, 1);
    bottom->addWidget(m_btnSave);

    auto* column = new QVBoxLayout;
    column->addWidget(m_gbgrp1);
    column->addWidget(m_gbPrinter);
    column->addLayout(bottom);
    column->addStretch(1);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->addLayout(column, 0);
    outer->addStretch(1);
    m_gbgrp1->setMinimumWidth(620);

    // A click on the preview and a click on the small folder icon open the same chooser.
    connect(m_imgLogo, &ClickableLabel::clicked, this, &TfrmPrintSetting::imgSelectLogoClick);
    connect(m_imgSelectLogo, &ClickableLabel::clicked, this, &TfrmPrintSetting::imgSelectLogoClick);
    connect(m_btnSave, &QPushButton::clicked, this, &TfrmPrintSetting::btnSaveClick);
    // An editable box also emits currentTextChanged while a name is typed, so the offset boxes
    // follow every keystroke.
    connect(m_cbPrinter, &QComboBox::currentTextChanged, this, &TfrmPrintSetting::cbPrinterChange);
    connect(m_btnPrintCalibration, &QPushButton::clicked, this, &TfrmPrintSetting::btnPrintCalibrationClick);
}

// Parents the label to m_gbgrp1, so it may only be called after buildTemplateGroup has created
// that group.
ClickableLabel* TfrmPrintSetting::makeLogoLabel(const QString& name, QSize size)
{
    auto* logo = new ClickableLabel(m_gbgrp1);
    logo->setObjectName(name);
    logo->setFixedSize(size);
    logo->setCursor(Qt::PointingHandCursor);
    logo->setToolTip(QStringLiteral("选择图片"));
    return logo;
}

// The grid rows are: 0 preview, 1 file and folder icon, 2 title, 3 right remark, 4 bottom remark.
// Column 1 takes the spare width.
void TfrmPrintSetting::buildTemplateGroup()
{
    m_gbgrp1 = new QGroupBox(QStringLiteral("模板设置"), this);
    m_gbgrp1->setObjectName(QStringLiteral("gbgrp1"));
    auto* grid = new QGridLayout(m_gbgrp1);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);

    m_imgLogo = makeLogoLabel(QStringLiteral("imgLogo"), QSize(190, 50));
    // The picture is stretched to the fixed 190x50 label whatever its own size.
    m_imgLogo->setScaledContents(true);
    m_imgLogo->setFrameShape(QFrame::StyledPanel);
    AddLabelledField(grid, 0, QStringLiteral("lbl6"), QStringLiteral("Logo预览\n150x40px:"), m_imgLogo, 2,
                     Qt::AlignLeft);

    m_edtLogo = MakeLineEdit(QStringLiteral("edtLogo"), m_gbgrp1);
    m_imgSelectLogo = makeLogoLabel(QStringLiteral("imgSelectLogo"), QSize(24, 24));
    m_imgSelectLogo->setPixmap(AppIcon(AppIconId::BackupFolder).pixmap(24, 24));
    AddLabelledField(grid, 1, QStringLiteral("lbl5"), QStringLiteral("Logo文件:"), m_edtLogo);
    grid->addWidget(m_imgSelectLogo, 1, 2);

    m_edtRecepitTitle =
        MakeLineEdit(QStringLiteral("edtRecepitTitle"), m_gbgrp1, QStringLiteral("澜 石 软 件"));
    AddLabelledField(grid, 2, QStringLiteral("lbl1"), QStringLiteral("收据标题:"), m_edtRecepitTitle, 2);
    m_edtRightRemark = MakeLineEdit(QStringLiteral("edtRightRemark"), m_gbgrp1,
                                    QStringLiteral("①存根(白)  ②客户(红)  ③财务(黄)"));
    AddLabelledField(grid, 3, QStringLiteral("lbl2"), QStringLiteral("右侧备注:"), m_edtRightRemark, 2);

    // Without wrapping, each visual line is a stored line; btnSaveClick turns the newlines into
    // \r\n.
    m_mmBottomRemark = new QPlainTextEdit(m_gbgrp1);
    m_mmBottomRemark->setObjectName(QStringLiteral("mmBottomRemark"));
    m_mmBottomRemark->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_mmBottomRemark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_mmBottomRemark->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // This default text stays when LoadPrintSetting cannot read the database row.
    m_mmBottomRemark->setPlainText(QStringLiteral("澜石软件(lanshi-receipt.example)欢迎您再次光临！ \n"
                                                  "(下方备注可通过按钮[打印收据]->[打印设置]窗口进行设置)"));
    m_mmBottomRemark->setMinimumHeight(90);
    auto* bottomLabels = new QVBoxLayout;
    bottomLabels->addWidget(MakeLabel(QStringLiteral("lbl3"), QStringLiteral("下方备注:"), m_gbgrp1), 0,
                            Qt::AlignRight);
    auto* hint =
        MakeLabel(QStringLiteral("lbl4"), QStringLiteral("[如地址、电话等显示于收据最下方]"), m_gbgrp1);
    hint->setWordWrap(true);
    hint->setMaximumWidth(130);
    bottomLabels->addWidget(hint, 0, Qt::AlignRight);
    bottomLabels->addStretch(1);
    grid->addLayout(bottomLabels, 4, 0);
    grid->addWidget(m_mmBottomRemark, 4, 1, 1, 2);
    grid->setColumnStretch(1, 1);
}

// What the settings file keeps: calibration per printer, labelled copies, the capitals' form.
void TfrmPrintSetting::buildPrinterGroup()
{
    m_gbPrinter = new QGroupBox(QStringLiteral("打印机校准与份数"), this);
    m_gbPrinter->setObjectName(QStringLiteral("gbPrinter"));
    auto* grid = new QGridLayout(m_gbPrinter);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    m_cbPrinter = new QComboBox(m_gbPrinter);
    m_cbPrinter->setObjectName(QStringLiteral("cbPrinter"));
    // Editable so that a printer which is not installed can still be named; offsets are kept under
    // the trimmed name.
    m_cbPrinter->setEditable(true);
    m_cbPrinter->setMinimumWidth(220);
    AddLabelledField(grid, 0, QStringLiteral("lblPrinter"), QStringLiteral("打印机:"), m_cbPrinter, 3);

    m_edtOffsetX = offsetBox("edtOffsetX", m_gbPrinter);
    m_edtOffsetY = offsetBox("edtOffsetY", m_gbPrinter);
    m_btnPrintCalibration = new QPushButton(QStringLiteral("打印校准页"), m_gbPrinter);
    m_btnPrintCalibration->setObjectName(QStringLiteral("btnPrintCalibration"));
    m_btnPrintCalibration->setAutoDefault(false);
    AddLabelledField(grid, 1, QStringLiteral("lblOffsetX"), QStringLiteral("水平偏移:"), m_edtOffsetX);
    grid->addWidget(MakeLabel(QStringLiteral("lblOffsetY"), QStringLiteral("垂直偏移:"), m_gbPrinter), 1, 2,
                    Qt::AlignRight);
    grid->addWidget(m_edtOffsetY, 1, 3);
    grid->addWidget(m_btnPrintCalibration, 1, 4);
    auto* offsetHint = MakeLabel(
        QStringLiteral("lblOffsetHint"),
        QStringLiteral("[向右、向下为正，单位毫米；只用于这台打印机，预览和PDF不受影响]"), m_gbPrinter);
    offsetHint->setWordWrap(true);
    grid->addWidget(offsetHint, 2, 1, 1, 4);

    m_edtCopyNames = MakeLineEdit(QStringLiteral("edtCopyNames"), m_gbPrinter);
    m_edtCopyNames->setPlaceholderText(QStringLiteral("如: 存根,客户,财务（留空则按模板的份数打印）"));
    AddLabelledField(grid, 3, QStringLiteral("lblCopyNames"), QStringLiteral("分联名称:"), m_edtCopyNames, 4);

    m_cbCapitalsForm = new QComboBox(m_gbPrinter);
    m_cbCapitalsForm->setObjectName(QStringLiteral("cbCapitalsForm"));
    // The item order matters: index 1 is the standard form, and both loadOtherSettings and
    // btnSaveClick map through this index.
    m_cbCapitalsForm->addItems(
        {QStringLiteral("逐位书写（捌拾零元零角零分）"), QStringLiteral("标准写法（捌拾元整）")});
    AddLabelledField(grid, 4, QStringLiteral("lblCapitalsForm"), QStringLiteral("大写金额:"),
                     m_cbCapitalsForm, 3);

    m_chkReprintMark =
        new QCheckBox(QStringLiteral("再次打印同一张收据时，在收据右上角标注“补打”"), m_gbPrinter);
    m_chkReprintMark->setObjectName(QStringLiteral("chkReprintMark"));
    grid->addWidget(m_chkReprintMark, 5, 1, 1, 4);
    grid->setColumnStretch(5, 1);
}

// Runs on every show, so edits left unsaved in an earlier visit are replaced by the stored values.
void TfrmPrintSetting::FormShow()
{
    LoadPrintSetting();
    loadOtherSettings();
}

// Empty, whitespace-only or non-file paths are refused before any read. Reading by content lets a
// PNG saved with a .jpg name still load. On failure the preview keeps its old picture.
bool TfrmPrintSetting::showLogo(const QString& file)
{
    if (file.trimmed().isEmpty() || !QFileInfo(file).isFile())
        return false;
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        return false;
    m_imgLogo->setPixmap(QPixmap::fromImage(picture));
    return true;
}

void TfrmPrintSetting::LoadPrintSetting()
{
    const Result<PrintSettings> settings = LoadPrintSettings(*m_context.db);
    if (!settings) {
        // Without the row the form's texts stay; a database failure has been reported already.
        return;
    }
    // m_logoPath takes the stored path even when showLogo cannot display it.
    m_logoPath = settings->logo;
    showLogo(m_logoPath);
    m_edtLogo->setText(settings->logo);
    m_edtRecepitTitle->setText(settings->receiptTitle);
    m_edtRightRemark->setText(settings->rightRemark);
    QString bottom = settings->bottomRemark;
    // The database keeps \r\n line ends; the editor wants \n. btnSaveClick reverses this, so
    // "a\r\nb" shows as two lines and is stored back as "a\r\nb".
    bottom.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_mmBottomRemark->setPlainText(bottom);
}

void TfrmPrintSetting::loadOtherSettings()
{
    const QString ini = m_context.paths.configFile();
    // Blocks the signals while the list is rebuilt, so cbPrinterChange is not run for each clear,
    // add and select. It is called once by hand below, and the blocker ends with the function.
    const QSignalBlocker block(m_cbPrinter);
    m_cbPrinter->clear();
    m_cbPrinter->addItems(QPrinterInfo::availablePrinterNames());
    const QString defaultPrinter = QPrinterInfo::defaultPrinterName();
    // Without a system default, the box keeps the first listed printer; with no printers its text
    // is empty.
    if (!defaultPrinter.isEmpty())
        m_cbPrinter->setCurrentText(defaultPrinter);
    cbPrinterChange();
    // Shows the names as SplitCopyNames splits them, joined by commas, the same form the save
    // writes.
    m_edtCopyNames->setText(
        SplitCopyNames(ReadSetting(ini, Settings::PrintCopyNames)).join(QLatin1Char(',')));
    const int form = ReadSetting(ini, Settings::PrintCapitalsForm);
    // Any stored value other than Standard, including an unreadable one, selects index 0, the
    // digit-by-digit form.
    m_cbCapitalsForm->setCurrentIndex(form == int(CapitalsForm::Standard) ? 1 : 0);
    m_chkReprintMark->setChecked(ReadSetting(ini, Settings::PrintReprintMark));
}

// The name is trimmed, so "P1 " and "P1" read the same offsets.
void TfrmPrintSetting::cbPrinterChange()
{
    const PrinterOffset offset =
        ReadPrinterOffset(m_context.paths.configFile(), m_cbPrinter->currentText().trimmed());
    m_edtOffsetX->setValue(offset.x);
    m_edtOffsetY->setValue(offset.y);
}

void TfrmPrintSetting::imgSelectLogoClick()
{
    const QString chosen = fileChooser().openFileName(
        this, QStringLiteral("选择 Logo 图片"), QFileInfo(m_logoPath).absolutePath(),
        QStringLiteral("图片 (*.jpg *.jpeg *.png *.bmp);;jpg (*.jpg *.jpeg);;"
                       "png (*.png);;bmp (*.bmp)"),
        QString());
    // A cancelled chooser returns an empty name and leaves m_logoPath as it was.
    if (!chosen.isEmpty()) {
        // A file that holds no picture is not taken: the logo stays as it was.
        if (!IsPictureFile(chosen)) {
            showOutcome(QStringLiteral("所选文件不是图片，请选择 JPG、PNG 或 BMP 图片。"));
            return;
        }
        m_logoPath = QFileInfo(chosen).absoluteFilePath();
    }
    // Runs after a cancel too. A non-empty m_logoPath is written back into the field, replacing
    // any path typed there since the last load, choice or save.
    if (!m_logoPath.trimmed().isEmpty()) {
        m_edtLogo->setText(m_logoPath);
        showLogo(m_logoPath);
    }
}

void TfrmPrintSetting::btnSaveClick()
{
    // Restarts the hint line's timer before any outcome is shown.
    m_lblMsg->timer()->start();
    const QString logo = m_edtLogo->text().trimmed();
    // Only an existing file that holds no picture is refused. A path to a missing file passes and
    // is stored as typed.
    if (!logo.isEmpty() && QFileInfo(logo).isFile() && !IsPictureFile(logo)) {
        showOutcome(QStringLiteral("Logo文件不是图片，请选择 JPG、PNG 或 BMP 图片。") + kNotSaved);
        return;
    }
    // Checked before anything is stored: the settings file keeps the names on one line.
    const QString copyNames = SplitCopyNames(m_edtCopyNames->text()).join(QLatin1Char(','));
    if (const QString problem = SettingTextProblem(copyNames); !problem.isEmpty()) {
        showOutcome(QStringLiteral("分联名称") + problem + QStringLiteral("。") + kNotSaved);
        m_edtCopyNames->setFocus();
        return;
    }
    PrintSettings settings;
    settings.logo = logo;
    settings.receiptTitle = m_edtRecepitTitle->text();
    settings.rightRemark = m_edtRightRemark->text();
    // Converts the editor's \n back to the \r\n that LoadPrintSetting expects: "a\nb" becomes
    // "a\r\nb".
    settings.bottomRemark =
        m_mmBottomRemark->toPlainText().split(QLatin1Char('\n')).join(QStringLiteral("\r\n"));
    const Status stored = SavePrintSettings(*m_context.db, settings);
    // Taken even when storing fails, so the next chooser opens in this file's folder.
    m_logoPath = logo;
    // A database failure ends the save before the settings-file writes, so the printer values keep
    // their old contents.
    if (!stored) {
        showOutcome(kNotSaved);
        return;
    }
    showLogo(m_logoPath);

    const QString ini = m_context.paths.configFile();
    // Each write runs only when the one before it succeeded, so the first error is the one shown;
    // writes that already succeeded stay in the file.
    Status written = WriteSetting(ini, Settings::PrintCopyNames, copyNames);
    if (written)
        written = WriteSetting(ini, Settings::PrintCapitalsForm, m_cbCapitalsForm->currentIndex());
    if (written)
        written = WriteSetting(ini, Settings::PrintReprintMark, m_chkReprintMark->isChecked());
    const QString printer = m_cbPrinter->currentText().trimmed();
    const PrinterOffset offset{m_edtOffsetX->value(), m_edtOffsetY->value()};
    // With an empty printer name no offset is written, since offsets are kept per printer.
    if (written && !printer.isEmpty())
        written = WritePrinterOffset(ini, printer, offset);
    if (!written) {
        showOutcome(kNotSaved + QLatin1Char(' ') + written.error());
        return;
    }
    // Offsets belong to a printer: without its name they cannot be kept, and the clerk is told.
    if (printer.isEmpty() && offset != PrinterOffset{})
        showOutcome(kSaved + QStringLiteral("未填写打印机，偏移没有保存。"));
    else
        showOutcome(kSaved);
}

// Takes the template at the stored index among ListTemplateNames; an index out of range gives an
// empty name. The page is built with the form's printer and unsaved offsets, so the print dialog
// starts with what the clerk sees.
void TfrmPrintSetting::btnPrintCalibrationClick()
{
    const QString ini = m_context.paths.configFile();
    const QStringList templates = ListTemplateNames(m_context.paths.templateDir());
    const int chosen = ReadSetting(ini, Settings::ReceiptTemplateIndex);
    const QString templateName = chosen >= 0 && chosen < templates.size() ? templates.at(chosen) : QString();
    const QSizeF pageMm = TemplatePageSize(m_context.paths, templateName);

    const QString printerName = m_cbPrinter->currentText().trimmed();
    const PrinterOffset shown{m_edtOffsetX->value(), m_edtOffsetY->value()};
    const report::ReportDocument page = CalibrationDocument(pageMm, printerName, shown);
    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    PreparePrinter(printer, page, QStringLiteral("打印校准页"));
    if (!fileChooser().choosePrinter(printer, this))
        return;
    // The offsets on the page are the ones it is printed with.
    PrinterOffset offset{};
    report::ReportDocument printed = page;
    // Only for a real printer is the page rebuilt after the dialog. With the same printer, the
    // unsaved offsets in the boxes are used; with another, its stored offsets. For example, boxes
    // at 1.5/-2 for P1 and P2 chosen with stored 0.5/0 give a page labelled P2 and printed at
    // 0.5/0.
    if (printer.outputFileName().isEmpty()) {
        offset = printer.printerName() == printerName ? shown : ReadPrinterOffset(ini, printer.printerName());
        printed = CalibrationDocument(pageMm, printer.printerName(), offset);
    }
    const Status done = PrintDocument(printer, printed, offset);
    showOutcome(done ? QStringLiteral("校准页已送往打印机。") : done.error());
}

// Every outcome is prefixed with HintLabel::restText() and a space.
void TfrmPrintSetting::showOutcome(const QString& outcome)
{
    m_lblMsg->showHint(HintLabel::restText() + QLatin1Char(' ') + outcome);
}

} // namespace lanshi
