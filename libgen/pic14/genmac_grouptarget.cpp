// genmac_grouptarget.cpp: what the shared command groups (libgen/groups) take from the 14-bit
// core: FSR and INDF, with IRP for the pointer's ninth bit.
#include "libgen/groups/genmac_groups.h"

namespace genmac {

const GroupTarget& Target() {
    static const GroupTarget target{"FSR", "INDF", "\tbcf\tSTATUS, IRP", "\tbsf\tFSR, 7",
                                    {"\tQL?B0", "\tmovf\tQLX_HW_PR2, W", "\tmovwf\tQLX_R1", "\tmovf\tQLX_HW_T2CON, W", "\tmovwf\tQLX_R1 + 1"}};
    return target;
}

}  // namespace genmac
