#include "CheckFile.h"
