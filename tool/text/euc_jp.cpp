#include "euc_jp.h"

namespace kivrande::tool::euc_jp {

#include "euc_jp_table.inc"

}  // namespace kivrande::tool::euc_jp
