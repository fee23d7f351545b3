#pragma once

namespace velmo {

// Registers the resources of this library (the colouring scheme document).
// Registering twice is harmless; calling it once before the first read keeps
// the data reachable however the static library is linked.
void InitResources();

} // namespace velmo
