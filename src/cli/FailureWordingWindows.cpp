// md5sum's words for a Windows error.
#include <windows.h>

#include "FailureWording.h"
#include "FileAccess.h"

std::string EnglishReason(std::uint32_t error) {
    // The Windows errors a read can meet, in the words md5sum uses for their POSIX kin (the
    // C library here words some of them differently).
    struct TCode {
        unsigned long code;
        const char* text;
    };
    static const TCode Codes[] = {
        {ERROR_FILE_NOT_FOUND, "No such file or directory"},
        {ERROR_PATH_NOT_FOUND, "No such file or directory"},
        {ERROR_ACCESS_DENIED, "Permission denied"},
        {ERROR_SHARING_VIOLATION, "Device or resource busy"},
        {ERROR_LOCK_VIOLATION, "Device or resource busy"},
        {ERROR_FILENAME_EXCED_RANGE, "File name too long"},
        {ERROR_NOT_ENOUGH_MEMORY, "Cannot allocate memory"},
        {ERROR_CRC, "Input/output error"},
        {ERROR_READ_FAULT, "Input/output error"},
        {ERROR_GEN_FAILURE, "Input/output error"},
    };
    for (const TCode& code : Codes) {
        if (code.code == error) return code.text;
    }
    return SystemErrorText(error);
}
