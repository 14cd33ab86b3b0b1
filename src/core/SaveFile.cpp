/*
 * Runs a whole save in one call, stopping at the first error.
 */
#include "SaveFile.h"

std::uint32_t WriteFileWholeOrNothing(const std::string& target, std::string_view contents) {
    TFileSave save(target);
    if (const std::uint32_t error = save.write(contents)) return error;
    return save.commit();
}
