// Windows whole-or-nothing save; see ResultsFile.h.
