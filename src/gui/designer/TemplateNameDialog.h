#pragma once

#include "core/Result.h"

#include <QDialog>
#include <QSizeF>

#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lanshi {

/// The small box "dlgTemplateName" in which the clerk names a template: a new one (then also its
/// paper, one of TemplatePapers or a width × height in mm), a copy or a new name. "确定" hands the
/// name to the action; when the action refuses, its reason shows in red in the box, which stays
/// open for another try. The box is opened with open(): it never blocks the window behind it.
class TemplateNameDialog final : public QDialog {
    Q_OBJECT
public:
    /// What "确定" does with the name (blanks at its ends removed) and the paper (mm; empty
    /// without the paper fields).
    using Action = std::function<Status(const QString& name, const QSizeF& paperMm)>;

    TemplateNameDialog(const QString& title, const QString& name, bool withPaper, Action action,
                       QWidget* parent);

    QString name() const;
    /// The paper chosen or typed; empty without the paper fields.
    QSizeF paperMm() const;

public slots:
    void accept() override;

private:
    void cbPaperChange(int index);
    void edtSizeChange();

    Action m_action;
    QLineEdit* m_edtName = nullptr;
    QComboBox* m_cbPaper = nullptr;
    QDoubleSpinBox* m_edtWidth = nullptr;
    QDoubleSpinBox* m_edtHeight = nullptr;
    QLabel* m_lblMsg = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
};

} // namespace lanshi
