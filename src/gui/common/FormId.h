#pragma once

namespace lanshi {

/// The windows the navigation opens; each has one window variable in the main window.
enum class FormId {
    Print,        ///< frmPrint
    PrintSetting, ///< frmPrintSetting
    Template,     ///< frmTemplate
    ReceiptNO,    ///< frmReceiptNO
    Product,      ///< frmProduct
    ProductUnit,  ///< frmProductUnit
    PayUnit,      ///< frmPayUnit
    PayType,      ///< frmPayType
    Accountant,   ///< frmAccountant
    Payee,        ///< frmPayee
    Remark,       ///< frmRemark
    User,         ///< frmUser
    StatReceipt,  ///< frmStatReceipt
    StatSale,     ///< frmStatSale
    OperationLog, ///< frmOperationLog
    NumberCheck,  ///< frmNumberCheck
};

inline constexpr int kFormCount = int(FormId::NumberCheck) + 1;

} // namespace lanshi
