#pragma once

#include <optional>

#include <QString>
#include <QStringList>
#include <Qt>

namespace lanshi {

/// What the person starting the program asked for.
struct StartOptions {
    /// Show the login window even when direct login is on: the way back to the login for an
    /// administrator once "下次直接进入系统" was ticked.
    bool loginAlways = false;

    /// --data: the data folder to use instead of the one the program would choose; empty when not
    /// given. dataError says in Chinese what is wrong with the option (its folder missing).
    QString dataFolder;
    QString dataError;

    /// --pdf: write these stored receipts, one after the other, to a PDF and open no window.
    bool pdf = false;
    QStringList pdfReceiptNOs;
    /// --template: the template's name (its file name without ".fr3").
    QString pdfTemplate;
    /// --output: the PDF file to write.
    QString pdfOutput;
    /// --copies: the copy names, split as the print settings' are; unset: those of the settings.
    std::optional<QString> pdfCopies;
    /// What is missing from a --pdf command line, in Chinese; empty when it is complete.
    QString pdfError;

    /// --copy-book-to-server: the data folder's book file copied into the database on the server
    /// that the settings name; --copy-book-from-server <文件>: the server's book copied into a new
    /// file. No window opens.
    enum class BookCopy { None, ToServer, FromServer };
    BookCopy bookCopy = BookCopy::None;
    QString bookCopyFile;
};

/// Reads the command line (the program's name first) and the keys held at start: "--login" or
/// a held Shift key ask for the login; "--pdf <收据编号>... --template <模板名> --output <文件>"
/// asks for a PDF without any window; "--data <文件夹>" names the data folder. Other arguments are
/// left alone.
StartOptions ReadStartOptions(const QStringList& arguments, Qt::KeyboardModifiers held);

/// True when the raw command line asks for a PDF: the program then starts without a display.
bool AsksForPdf(int argc, const char* const* argv);

/// True when the raw command line asks for a book to be copied: the program then starts without
/// a display.
bool AsksForBookCopy(int argc, const char* const* argv);

/// What --help or --version asks to be printed (in Chinese), read from the raw command line
/// before anything needs a display; empty when neither is asked for.
QString InfoText(int argc, const char* const* argv);

/// The lines that tell how the PDF command is written.
QString PdfUsage();

} // namespace lanshi
