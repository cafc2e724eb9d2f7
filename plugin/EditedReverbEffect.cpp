#include "plugin/EditedReverbEffect.h"

namespace tessivane {

EditedReverbEffect::EditedReverbEffect(audioMasterCallback host) : ReverbEffect(host) {}

} // namespace tessivane
