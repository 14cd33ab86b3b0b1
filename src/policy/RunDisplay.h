// How the window shows a run: the result rows beside the files, the figures and the bars, and the
// verdict counts once it is over.
#pragma once

#include <cstddef>

struct TRunDisplay {
    // The result list's rows: the results in list order, and after a stopped run also a row for
    // each file it did not come to, so that the lists stay side by side.
    std::size_t resultRows = 0;
    double figuresShownAt = -1;    // the run's clock when its figures were last written
    bool sizesKnown = false;       // the overall bar counts bytes, not files
    bool showingVerdicts = false;  // the third panel counts the verdicts
};
