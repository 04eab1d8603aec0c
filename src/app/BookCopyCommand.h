#pragma once

namespace lanshi {

struct StartOptions;
class AppPaths;

/// Copies the data folder's book file into the book on the server the settings name, or the
/// server's book into a new file (--copy-book-to-server, --copy-book-from-server <文件>), without
/// any window; what it copied and how long it took on the output, what went wrong on the error
/// output, in Chinese. Gives the program's exit code: 0 when the copy is made and compared, 1 when
/// it is not, 2 when the command line is incomplete.
int RunBookCopyCommand(const StartOptions& options, const AppPaths& paths);

} // namespace lanshi
