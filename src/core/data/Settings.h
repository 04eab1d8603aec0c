#pragma once

#include "core/Result.h"

#include <QString>
#include <QStringList>

namespace lanshi {

/// A whole-number value of the settings file: where it is kept and what it is when missing.
struct IntSetting {
    const char* section;
    const char* key;
    int defaultValue;
};

/// A text value of the settings file.
struct TextSetting {
    const char* section;
    const char* key;
    const char* defaultValue;
};

/// A truth value of the settings file (stored as "1" or "0").
struct BoolSetting {
    const char* section;
    const char* key;
    bool defaultValue;
};

/// Every value the program keeps in its settings file, in one place.
namespace Settings {
/// Position of the receipt list's filter in its box (0 to 3).
inline constexpr IntSetting ReceiptListFilter{"Main", "ReceiptListFilter", 0};
/// Position of the chosen receipt template in its box.
inline constexpr IntSetting ReceiptTemplateIndex{"Main", "ReceiptTemplateIndex", 0};
/// Receipt numbers: custom prefix, date prefix on/off ("-1"/"0"), begin number.
inline constexpr TextSetting ReceiptNOPreCustom{"Main", "ReceiptNOPreCustom", ""};
inline constexpr TextSetting ReceiptNOPreDate{"Main", "ReceiptNOPreDate", ""};
inline constexpr TextSetting ReceiptNOBeginNum{"Main", "ReceiptNOBeginNum", ""};
/// Statistics, shared by the receipt and the sales statistics: the show style (0 "数值显示" …
/// 5 "点型图表") and which of the six conditions are switched on.
inline constexpr IntSetting StatShowStyle{"Main", "StatShowStyle", 0};
inline constexpr BoolSetting StatReceiptDate{"Main", "StatReceiptDate", true};
inline constexpr BoolSetting StatReceiptNO{"Main", "StatReceiptNO", true};
inline constexpr BoolSetting StatPayUnit{"Main", "StatPayUnit", true};
inline constexpr BoolSetting StatPayType{"Main", "StatPayType", true};
inline constexpr BoolSetting StatAccount{"Main", "StatAccount", true};
inline constexpr BoolSetting StatPayee{"Main", "StatPayee", true};
/// How the receipt statistics sums up: 0 per receipt, 1 per day, 2 per month, 3 per paying unit.
inline constexpr IntSetting StatReceiptGrouping{"Main", "StatReceiptGrouping", 0};
/// Labelled copies: the names of the copies one print gives, separated by commas
/// ("存根,客户,财务"); empty: the copies the template asks for, all alike.
inline constexpr TextSetting PrintCopyNames{"Print", "CopyNames", ""};
/// The form of the capitals written for stored totals: 0 every place ("捌拾零元零角零分"),
/// 1 the banking form ("捌拾元整"). See CapitalsForm.
inline constexpr IntSetting PrintCapitalsForm{"Print", "CapitalsForm", 0};
/// Whether a stored receipt printed again carries the mark "补打" (off: reprints look like the
/// first print; the operation log tells them apart either way).
inline constexpr BoolSetting PrintReprintMark{"Print", "ReprintMark", false};
/// The folders files were last exported to, proposed for the next export while they exist:
/// the preview's PDF, the statistics tables and the product lists (exported or imported).
inline constexpr TextSetting PdfExportFolder{"Main", "PdfExportFolder", ""};
inline constexpr TextSetting StatExportFolder{"Main", "StatExportFolder", ""};
/// The folder the operation log and the number check were last exported to.
inline constexpr TextSetting AuditExportFolder{"Main", "AuditExportFolder", ""};
inline constexpr TextSetting ProductFileFolder{"Main", "ProductFileFolder", ""};
/// The folder that backups are written to; empty means the program's default backup folder.
inline constexpr TextSetting BackupFolder{"Main", "BackupFolder", ""};
/// How many automatic backups (made when the program ends) are kept; older ones are deleted.
inline constexpr IntSetting BackupKeep{"Main", "BackupKeep", 30};
/// The database holds changes that no backup took yet ("1"); the next end of a run backs up.
inline constexpr BoolSetting BackupPending{"Main", "BackupPending", false};
} // namespace Settings

/// How far a printer puts its print from where it belongs, in millimetres: what is added to every
/// position printed on it (right and down are positive).
struct PrinterOffset {
    double x = 0;
    double y = 0;
    bool operator==(const PrinterOffset&) const = default;
};

/// The calibration stored for a printer (section "PrinterCalibration", the printer's name as the
/// key); zero when none is stored or the value does not read as two numbers.
PrinterOffset ReadPrinterOffset(const QString& iniFile, const QString& printerName);
/// Stores a printer's calibration, each offset to a tenth of a millimetre.
Status WritePrinterOffset(const QString& iniFile, const QString& printerName, PrinterOffset offset);

/// The printer last printed on with a template (section "LastPrinter", the template's name as
/// the key); empty when none is stored.
QString ReadLastPrinter(const QString& iniFile, const QString& templateName);
/// Stores the printer a template was just printed on.
Status WriteLastPrinter(const QString& iniFile, const QString& templateName, const QString& printerName);

/// The copy names of a stored list: split at commas (either width), blanks trimmed, empty
/// names left out.
QStringList SplitCopyNames(const QString& text);

/// Why the text cannot be kept as a settings value ("不能包含换行", "不能超过2047个字"), or an
/// empty text when it can.
QString SettingTextProblem(const QString& value);

/// The stored value, or the setting's default when the file or the key is missing or the value
/// is no whole number; -1 when the file cannot be read.
int ReadSetting(const QString& iniFile, const IntSetting& setting);
/// The stored text, or the default when missing; empty when the file cannot be read.
QString ReadSetting(const QString& iniFile, const TextSetting& setting);

/// The stored truth value (a whole number, not 0 is true), or the default when missing; false when
/// the file cannot be read.
bool ReadSetting(const QString& iniFile, const BoolSetting& setting);

/// Stores the value, leaving every other line of the file as it was. A file that cannot be
/// written is a file failure "设置无法保存到文件：<file>".
Status WriteSetting(const QString& iniFile, const IntSetting& setting, int value);
Status WriteSetting(const QString& iniFile, const TextSetting& setting, const QString& value);
Status WriteSetting(const QString& iniFile, const BoolSetting& setting, bool value);

} // namespace lanshi
