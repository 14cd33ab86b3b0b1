/*
 * Sorts a Windows system error code into the text id of the reason shown for it, folding related
 * codes into one id and giving TTextId::None for the rest. It defines the same function as the
 * POSIX version, so a program can link only one of the two.
 */
#include "Wording.h"

#include <winerror.h>

TTextId ReasonIdOf(std::uint32_t error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND: return TTextId::ReasonNotFound;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_DIRECTORY: return TTextId::ReasonPathNotFound;
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME: return TTextId::ReasonNetworkPathNotFound;
        case ERROR_NETNAME_DELETED:
        case ERROR_UNEXP_NET_ERR: return TTextId::ReasonNetworkGone;
        case ERROR_ACCESS_DENIED: return TTextId::ReasonAccessDenied;
        case ERROR_SHARING_VIOLATION: return TTextId::ReasonInUse;
        // A lock violation concerns a locked range within a file, a sharing violation the way
        // another handle has the whole file open, so the two have separate words.
        case ERROR_LOCK_VIOLATION: return TTextId::ReasonLocked;
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_SECTOR_NOT_FOUND:
        case ERROR_IO_DEVICE:
        case ERROR_GEN_FAILURE: return TTextId::ReasonIo;
        case ERROR_NOT_READY:
        case ERROR_DEVICE_NOT_CONNECTED: return TTextId::ReasonNotReady;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return TTextId::ReasonDiskFull;
        case ERROR_FILE_TOO_LARGE: return TTextId::ReasonTooLarge;
        case ERROR_FILENAME_EXCED_RANGE:
        // Despite its name, ERROR_BUFFER_OVERFLOW is the system's code for a file name that is too
        // long.
        case ERROR_BUFFER_OVERFLOW: return TTextId::ReasonNameTooLong;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_NO_UNICODE_TRANSLATION: return TTextId::ReasonBadName;
        case ERROR_WRITE_PROTECT: return TTextId::ReasonWriteProtected;
        case ERROR_TOO_MANY_OPEN_FILES: return TTextId::ReasonTooManyOpenFiles;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
        case ERROR_NO_SYSTEM_RESOURCES: return TTextId::ReasonOutOfMemory;
        default: return TTextId::None;
    }
}
