// The run's figures as the third status panel shows them: bytes read, speed, time left, and the
// summary once the run is over.
#pragma once

#include <string>

#include "Run.h"

// Bytes in decimal units, as disks and speeds are quoted: "980 B", "4.0 GB", "620 MB".
std::string ByteText(double bytes);
// "8.9 秒", "2 分 5 秒", "1 小时 3 分".
std::string DurationText(double seconds);
// During a run: short for the narrow panel, or in full for its tooltip.
std::string RunningFigures(const TRunProgress& progress, bool full);
// Once the run is over: how much, how long, how fast.
std::string SummaryFigures(const TRunProgress& progress);
