#pragma once
// The host's own configuration for runs that must not ask the user (the headless demo, `sstv
// decode`): VGA with a colour monitor, the one file of a current directory held in memory, so
// that such a run makes and removes nothing on the disk.
#include "platform/machine.h"

namespace host {

pc::HeldFiles PrivateConfiguration();

}  // namespace host
