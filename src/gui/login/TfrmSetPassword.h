#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lanshi {

struct AppContext;

/// Offered after an administrator logged in with an empty password: a new password for the own
/// account, typed twice. "以后再说" closes it; the next such login offers it again.
class TfrmSetPassword final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetPassword(AppContext& context, QWidget* parent = nullptr);

public slots:
    void btnOKClick();

private:
    void showHint(const QString& text);

    AppContext& m_context;
    QLineEdit* m_edtPWD = nullptr;
    QLineEdit* m_edtConfPWD = nullptr;
    QLabel* m_lblMsg = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnLater = nullptr;
};

} // namespace lanshi
