/*
 * Sorts a POSIX errno value into the text id of the reason shown for it, folding codes that mean
 * the same to a user into one id and giving TTextId::None for the rest.
 */
#include "Wording.h"

#include <cerrno>

TTextId ReasonIdOf(std::uint32_t error) {
    switch (static_cast<int>(error)) {
        case ENOENT: return TTextId::ReasonNotFound;
        case ENOTDIR: return TTextId::ReasonNotAFolder;
        case EACCES:
        case EPERM: return TTextId::ReasonAccessDenied;
        // Where EWOULDBLOCK and EAGAIN are one number, as on Linux, adding a case for EAGAIN would
        // not compile.
        case EWOULDBLOCK:
        case EBUSY:
        case ETXTBSY: return TTextId::ReasonInUse;
        case EIO: return TTextId::ReasonIo;
        case ENOSPC:
        case EDQUOT: return TTextId::ReasonDiskFull;
        case EFBIG: return TTextId::ReasonTooLarge;
        case ENAMETOOLONG: return TTextId::ReasonNameTooLong;
        case ELOOP: return TTextId::ReasonSymlinkLoop;
        case EMLINK: return TTextId::ReasonTooManyLinks;
        case EROFS: return TTextId::ReasonReadOnlyFileSystem;
        case EISDIR: return TTextId::ReasonIsFolder;
        case EMFILE:
        case ENFILE: return TTextId::ReasonTooManyOpenFiles;
        case ENOMEM: return TTextId::ReasonOutOfMemory;
        default: return TTextId::None;
    }
}
