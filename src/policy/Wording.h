// The window's words for what the core reports in codes: results, failures, check-file problems,
// pasted text. One place, so that both faces say the same; the words themselves are the
// catalogue's, in the language the window speaks.
#pragma once

#include <cstdint>
#include <string>

#include "Catalogue.h"
#include "CheckFile.h"
#include "Entries.h"
#include "Verdict.h"

// The reason for a system error code (errno, or GetLastError on Windows): in the window's words
// for the common causes, in the system's own words otherwise.
std::string ReasonText(std::uint32_t error);
// The catalogue's text for the error code, or TTextId::None where it has none. One file per
// platform (WordingPosix.cpp, WordingWindows.cpp), since the codes are the system's.
TTextId ReasonIdOf(std::uint32_t error);

// What the results file holds for a result: the digest text, of whatever algorithm, or a line
// that cannot be mistaken for one ("文件不存在", "无法打开：拒绝访问").
std::string ResultLine(const TFileResult& result);
// What the result list shows for a result: ResultLine, with the algorithm's tag before a digest
// that is not MD5's ("SHA256 9f86d0…"), so that nobody takes it for an MD5.
std::string ResultRowText(const TFileResult& result);
// A digest as the rows and tooltips show it: an MD5 bare, the others after their tag.
std::string DigestRowText(const TAnyDigest& digest);

// One line of the error box for a file that failed: Cannot open file "path". reason (the form
// this program has always used for a file it cannot open), or a read that failed.
std::string FailureMessage(const TEntry& entry);

// Why a line of a check file names no file ("无法识别的行").
std::string CheckProblemText(const TCheckProblem& problem);

// Why a check file gave nothing to check, for the error box.
std::string CheckFileErrorText(const std::string& path, const TCheckFile& checkFile);

// What the clipboard holds instead of a digest.
std::string PasteProblemText(const TPastedDigest& pasted);

// A save that failed, and why.
std::string SaveErrorText(const std::string& target, std::uint32_t error);
