#include "plugin/EditedReverbEffect.h"

EditedReverbEffect::EditedReverbEffect(audioMasterCallback host) : ReverbEffect(host) {}
