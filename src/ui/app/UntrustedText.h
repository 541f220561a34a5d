#pragma once
// Names that come from outside (file names, paths from the command line, a drop or the
// recent-file list) as the windows show them, and the check before such a path is opened.

#include <QString>

#include <filesystem>
#include <string>

// A document title or file name as text.
QString FromFileName(const std::string& name);
// A window title that shows "[*]" as it is instead of as the modified mark.
QString TitleText(const QString& title);
// A menu entry that shows "&" as it is instead of as the mnemonic mark.
QString MenuText(const QString& text);
// True for an existing local regular file (after following links). Anything else, a
// FIFO or a device above all, is never opened: opening one may block the window.
bool IsOpenableFile(const std::filesystem::path& path);

// A path as the windows show it, and a path typed or chosen in a window.
QString PathText(const std::filesystem::path& path);
std::filesystem::path TextPath(const QString& text);
