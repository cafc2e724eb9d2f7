/* Tessivane's own declaration of the CLAP ABI (Linux, LP64): the scalar types, the version
 * record and the string capacities that every other header of this folder uses.
 *
 * The headers of clap/abi/ are C-compatible, one per concept, with static assertions on every
 * size and offset, so a change that would break hosts fails to compile. They declare only what
 * a stereo effect with an X11 editor uses. Include as "clap/abi/ClapBase.h". */
#ifndef TESSIVANE_CLAP_ABI_CLAPBASE_H
#define TESSIVANE_CLAP_ABI_CLAPBASE_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <assert.h>  /* static_assert in C11 */
#include <stdbool.h> /* bool is one byte on both sides */
#endif

#ifdef __cplusplus
#define CLAP_ABI_ALIGNOF(type) alignof(type)
extern "C" {
#else
#define CLAP_ABI_ALIGNOF(type) _Alignof(type)
#endif

/* A stable identifier (parameters, ports, timers). */
typedef uint32_t clap_id;
#define CLAP_INVALID_ID UINT32_MAX

/* Capacities, NUL included, of names and of module paths. Strings are NUL-terminated UTF-8. */
enum {
    CLAP_NAME_SIZE = 256,
    CLAP_PATH_SIZE = 1024
};

typedef struct clap_version {
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
} clap_version;

/* The version these declarations follow. */
#define CLAP_VERSION_MAJOR 1u
#define CLAP_VERSION_MINOR 2u
#define CLAP_VERSION_REVISION 10u

/* Compatible means major 1 or later: 0.x versions were pre-releases. */
static inline bool clap_version_is_compatible(clap_version v) { return v.major >= 1; }

static_assert(sizeof(bool) == 1, "bool is one byte");
static_assert(sizeof(clap_version) == 12, "clap_version is 12 bytes");
static_assert(CLAP_ABI_ALIGNOF(clap_version) == 4, "clap_version is 4-aligned");
static_assert(offsetof(clap_version, major) == 0, "clap_version::major");
static_assert(offsetof(clap_version, minor) == 4, "clap_version::minor");
static_assert(offsetof(clap_version, revision) == 8, "clap_version::revision");

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TESSIVANE_CLAP_ABI_CLAPBASE_H */
