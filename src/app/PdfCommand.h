#pragma once

namespace lanshi {

struct StartOptions;
class AppPaths;

/// Writes the stored receipts of a --pdf command line to their PDF file, without any window.
/// Says what went wrong on the error output, in Chinese. Gives the program's exit code: 0 when
/// the file was written, 1 when it could not be, 2 when the command line is incomplete.
int RunPdfCommand(const StartOptions& options, const AppPaths& paths);

} // namespace lanshi
