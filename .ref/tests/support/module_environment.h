// Starting a process from none of the variables the module reads, for the
// tests and the fuzz targets alike.
#pragma once

namespace kivrande::test {

// Removes MB_CONSERVATIVE_EDIT, MC_FILLER and every CTYPE_ITOL. and
// CTYPE_IEOL. variable, under any locale's name.
void clear_module_environment();

}  // namespace kivrande::test
