// genmac_grouptarget.cpp: what the shared command groups (libgen/groups) take from the enhanced
// 14-bit core: FSR0 in two bytes, reached through INDF0.
#include "libgen/groups/genmac_groups.h"

namespace genmac {

const GroupTarget& Target() {
    static const GroupTarget target{"FSR0L", "INDF0", "\tclrf\tFSR0H", "\tbsf\tFSR0L, 7",
                                    {"\tQL?B0", "\tmovf\tQLX_HW_PR2, W", "\tmovwf\tQLX_R1", "\tmovf\tQLX_HW_T2CON, W", "\tmovwf\tQLX_R1 + 1"}};
    return target;
}

}  // namespace genmac
