#pragma once

#include <QComboBox>

namespace lanshi {

/// A combo box that says when its list is about to drop down, so that the list can be
/// filled anew just before the user sees it.
class DropDownComboBox final : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;

signals:
    void aboutToDropDown();
};

} // namespace lanshi
