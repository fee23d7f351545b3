#include "resources/Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names a function at global scope, so it cannot be used
// inside the namespace.
static void InitSchemeResource() {
    Q_INIT_RESOURCE(scheme);
}

void velmo::InitResources() {
    InitSchemeResource();
}
