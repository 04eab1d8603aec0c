#pragma once

#include "gui/common/FormWindow.h"

#include <QSize>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace lanshi {

class ClickableLabel;
class HintLabel;

/// The print settings window "打印设置": the logo, the receipt title, the right and bottom
/// remarks that every printed receipt takes from the database; beside them the printer
/// calibration (offsets per printer, with the calibration page), the names of labelled copies
/// and the form of the capitals written for new receipts, kept in the settings file.
class TfrmPrintSetting final : public FormWindow {
    Q_OBJECT
public:
    explicit TfrmPrintSetting(AppContext& context, QWidget* parent = nullptr);

    /// The logo path as last loaded, chosen or saved.
    QString logoPath() const { return m_logoPath; }

public slots:
    void imgSelectLogoClick();
    void btnSaveClick();
    void cbPrinterChange();
    void btnPrintCalibrationClick();

protected:
    void FormShow() override;

private:
    void buildTemplateGroup();
    void buildPrinterGroup();
    ClickableLabel* makeLogoLabel(const QString& name, QSize size);
    /// Writes an outcome into the hint line ("提示: " and the outcome).
    void showOutcome(const QString& outcome);
    void LoadPrintSetting();
    void loadOtherSettings();
    /// Shows the picture of the file in the preview; false when it holds none (the preview
    /// keeps what it showed).
    bool showLogo(const QString& file);

    QString m_logoPath;

    QGroupBox* m_gbgrp1 = nullptr;
    ClickableLabel* m_imgLogo = nullptr;
    QLineEdit* m_edtLogo = nullptr;
    ClickableLabel* m_imgSelectLogo = nullptr;
    QLineEdit* m_edtRecepitTitle = nullptr;
    QLineEdit* m_edtRightRemark = nullptr;
    QPlainTextEdit* m_mmBottomRemark = nullptr;

    QGroupBox* m_gbPrinter = nullptr;
    QComboBox* m_cbPrinter = nullptr;
    QDoubleSpinBox* m_edtOffsetX = nullptr;
    QDoubleSpinBox* m_edtOffsetY = nullptr;
    QPushButton* m_btnPrintCalibration = nullptr;
    QLineEdit* m_edtCopyNames = nullptr;
    QComboBox* m_cbCapitalsForm = nullptr;
    QCheckBox* m_chkReprintMark = nullptr;

    HintLabel* m_lblMsg = nullptr;
    QPushButton* m_btnSave = nullptr;
};

} // namespace lanshi
