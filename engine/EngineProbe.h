#pragma once

namespace tessivane {

/// The tests' one way into the private parts of the engine and its blocks (cursor positions,
/// ring contents, computed taps). Declared here so that each class can name it a friend; it is
/// defined by the tests alone, and nothing in the product uses it.
struct EngineProbe;

}  // namespace tessivane
