/*
 * Sets up empty caches: 65536 word classes and 2^16 pair slots.
 */
#include "rules.h"

namespace kivrande::tool {

Rules::Rules(const kivrande::host::Module& module, int type)
    : module_(module), type_(type), classes_(0x10000), pairs_(slot_bits)
{
}

}  // namespace kivrande::tool
