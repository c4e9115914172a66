/*
 * Keeps one constant version record and hands out its address, with compile-time checks that fix
 * the record's layout for each pointer size.
 */
#include "zylr.h"

#include <cstddef>

#include "version_info.h"

#if defined(__i386__)
static_assert(sizeof(LibraryVersion) == 32, "LibraryVersion is 32 bytes on 32-bit x86");
static_assert(offsetof(LibraryVersion, name) == 20, "name follows targetCode");
static_assert(offsetof(LibraryVersion, buildDate) == 28, "buildDate is the last field");
#else
// 16 bytes of numbers, 4 of targetCode and 4 of padding put the first 8-byte pointer at 24; three
// pointers end at 48.
static_assert(sizeof(LibraryVersion) == 48, "LibraryVersion: same order, native pointers");
static_assert(offsetof(LibraryVersion, name) == 24, "name follows targetCode");
#endif
static_assert(offsetof(LibraryVersion, targetCode) == 16, "targetCode follows the four numbers");

namespace {

constexpr LibraryVersion s_libVer = {
    ZYLR_VERSION_MAJOR, ZYLR_VERSION_MINOR, ZYLR_VERSION_UPDATE, ZYLR_VERSION_BUILD,
    {'j', '4', '\0', '\0'},
    "zylRR SSE2 (j4)",
    ZYLR_VERSION_TEXT,
    ZYLR_BUILD_DATE,
};

}  // namespace

// Static constant storage: the pointer stays valid and callers must not free it.
extern "C" ZYLR_API const LibraryVersion* zylrGetLibVersion(void) { return &s_libVer; }
