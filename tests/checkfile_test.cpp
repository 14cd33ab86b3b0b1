#include <gtest/gtest.h>

#include "CheckFile.h"
