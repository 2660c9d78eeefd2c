#pragma once
#include "reader/reader_ui.h"

#include <filesystem>
#include <string>

namespace lanxi {

// The page shown for an image chapter: temporary folder + "caiji.temp".
std::filesystem::path CapturePath();

// Reads and shows one chapter with the rules of the current site. `address` receives the
// completed absolute address when it was relative.
void ReadChapter(ReaderContext& reader, std::string& address);

// The commands that start a read.
void ReadAddressBox(ReaderContext& reader);      // 读取
void ReadNextChapter(ReaderContext& reader);     // 下一章 (or the next local page)
void ReadPreviousChapter(ReaderContext& reader); // 上一章 (or the previous local page)
void OpenNetworkAddress(ReaderContext& reader);  // menu 打开网络地址
// 读取 clicked: the address in the box as the user typed or left it, read with the rules of
// the site it names (a relative one with the site being read).
void ReadTypedAddress(ReaderContext& reader);
void OpenDirectoryChapter(ReaderContext& reader); // tree double click, menu 打开

} // namespace lanxi
