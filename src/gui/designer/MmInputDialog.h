#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QDoubleSpinBox;

namespace lanshi {

/// A small box that asks for a few lengths in millimetres (整体移动's dx and dy, the true
/// distance of two calibration marks): one spin box per row, 确定 and 取消.
class MmInputDialog final : public QDialog {
    Q_OBJECT
public:
    struct Row {
        QString objectName;
        QString label;
        double value = 0;
        double minimum = -1000;
        double maximum = 1000;
    };
    MmInputDialog(const QString& title, const QString& note, const QList<Row>& rows, QWidget* parent = nullptr);
    /// The values typed, in the rows' order.
    QList<double> values() const;

private:
    QList<QDoubleSpinBox*> m_boxes;
};

} // namespace lanshi
