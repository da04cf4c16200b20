// Compiled by the layer tests (tests/server/CMakeLists.txt) against one layer at a time: it
// builds where the layer may see the storage, and must not where it may not.
#include "storage/Storage.h"

prismara::Storage* NoStorage()
{
    return nullptr;
}
