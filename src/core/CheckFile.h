// Check files: lists of expected digests (md5sum's and BSD's forms, our own results files).
#pragma once
