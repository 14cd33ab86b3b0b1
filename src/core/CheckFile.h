// Check files: lists of expected digests, read to check files against them and written so that
// md5sum -c (and this program) can check them later. The grammar of one line is in CheckLine.h,
// the reading in CheckFileReader.h, the writing in CheckFileWriter.h; this header brings in all
// three.
#pragma once

#include "CheckFileReader.h"
#include "CheckFileWriter.h"
#include "CheckLine.h"
