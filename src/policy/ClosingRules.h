// When the program ends: at once, once the run is over, or after the user is asked.
#pragma once

struct TClosingRules {
    bool quitWhenOver = false;  // the program ends as soon as the run is over
    bool askingToQuit = false;
    bool ended = false;
};
