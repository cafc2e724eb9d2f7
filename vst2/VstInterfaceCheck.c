/* Compiles the ABI header as C: it must stay usable from C, and its layout assertions run here
 * under the C compiler's rules as well as under C++. */
#include "vst2/VstInterface.h"
