#pragma once

#include "gui/common/FormWindow.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lanshi {

class HintLabel;

/// "设置收据编号": the three parts of the receipt numbers (custom prefix, date prefix, begin
/// number) with a preview of the number they make. Saving stores them and puts the next number
/// into the entry window. Shown in its tab, or from the entry window as a small window of its own.
class TfrmReceiptNO final : public FormWindow {
    Q_OBJECT
public:
    explicit TfrmReceiptNO(AppContext& context, QWidget* parent = nullptr);

    QString hint() const;

public slots:
    /// One handler for both check boxes and the three edits: the preview follows them.
    void chkNOPreCustomClick();
    void btnSaveClick();
    void tmrAutoHideMsgTimer();

protected:
    void FormShow() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LoadNumberSettings();
    void UpdateNumberPreview();
    /// True when the key, typing text, may reach the begin number box: digits, backspace and the
    /// Ctrl shortcuts; keys that type no character are no concern of the filter.
    bool edtBeginNumKeyPress(const QKeyEvent* event, const QString& text) const;

    QGroupBox* m_gb1 = nullptr;
    QLabel* m_lbl1 = nullptr;
    QCheckBox* m_chkNOPreCustom = nullptr;
    QLineEdit* m_edtNOPreCustom = nullptr;
    QCheckBox* m_chkNOPreDate = nullptr;
    QLineEdit* m_edtNOPreDate = nullptr;
    QLabel* m_lbl2 = nullptr;
    QLineEdit* m_edtBeginNum = nullptr;
    QLabel* m_lbl3 = nullptr;
    QLabel* m_lblPreview = nullptr;
    HintLabel* m_lblMsg = nullptr;
    QPushButton* m_btnSave = nullptr;
};

} // namespace lanshi
