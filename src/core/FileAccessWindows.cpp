// Windows file access; see FileAccess.h.
