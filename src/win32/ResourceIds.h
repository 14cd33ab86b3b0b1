// Resource numbers shared by CheckMD5.rc and the code that loads them; plain defines, since the
// resource compiler reads this file too.
#pragma once

#define IDI_CHECKMD5 101
#define IDR_BACKGROUND 201
#define IDR_LOGO 202
