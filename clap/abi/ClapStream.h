/* Byte streams for the state. Either side may move fewer bytes than asked: loop. */
#ifndef TESSIVANE_CLAP_ABI_CLAPSTREAM_H
#define TESSIVANE_CLAP_ABI_CLAPSTREAM_H

#include "clap/abi/ClapBase.h"

#ifdef __cplusplus
extern "C" {
#endif

/* read: the bytes read, 0 at the end of the stream, -1 on error. */
typedef struct clap_istream {
    void* ctx;
    int64_t (*read)(const struct clap_istream* stream, void* buffer, uint64_t size);
} clap_istream;

/* write: the bytes written, -1 on error. */
typedef struct clap_ostream {
    void* ctx;
    int64_t (*write)(const struct clap_ostream* stream, const void* buffer, uint64_t size);
} clap_ostream;

static_assert(sizeof(clap_istream) == 16, "clap_istream is 16 bytes");
static_assert(offsetof(clap_istream, ctx) == 0, "clap_istream::ctx");
static_assert(offsetof(clap_istream, read) == 8, "clap_istream::read");
static_assert(sizeof(clap_ostream) == 16, "clap_ostream is 16 bytes");
static_assert(offsetof(clap_ostream, ctx) == 0, "clap_ostream::ctx");
static_assert(offsetof(clap_ostream, write) == 8, "clap_ostream::write");

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TESSIVANE_CLAP_ABI_CLAPSTREAM_H */
