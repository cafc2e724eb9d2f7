#pragma once

// The component's state through a host's IBStream, with what hosts do to streams:
// - a read may deliver fewer bytes than asked and still answer kResultOk (every host here), so
//   reads loop on the count they report and never trust the result code;
// - the stream may not start at 0 (Ardour saves into the preset file's stream after its
//   48-byte header), so nothing seeks to an absolute position or asks tell();
// - seeking from the end is wrong in one host (Qtractor), so nothing seeks at all;
// - more may follow the state (a preset file's chunk list), so a load reads the core's state
//   record by record (core/StateFormat.h: a 12-byte header with the record count, then each
//   record's 8-byte header and payload) and nothing past it.
// [main-thread]

#include "vst3/Vst3Stream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessivane::vst3face {

/// Writes all `size` bytes where the stream stands. False when the host takes fewer.
bool writeAll(vst3::IBStream* stream, const void* data, std::size_t size) noexcept;

/// Reads exactly `size` bytes into `data`. False when the stream ends or fails first.
bool readExactly(vst3::IBStream* stream, void* data, std::size_t size) noexcept;

/// Reads one state of the core's format into `bytes` (replaced), checking only its framing
/// (decodeState checks the rest). False for a stream that ends inside it or claims more than
/// a state can hold (kStateMaxBytes). Throws std::bad_alloc.
bool readState(vst3::IBStream* stream, std::vector<std::uint8_t>& bytes);

} // namespace tessivane::vst3face
