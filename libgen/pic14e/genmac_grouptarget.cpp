// genmac_grouptarget.cpp: what the shared command groups (libgen/groups) take from the enhanced
// 14-bit core: FSR0 in two bytes, reached through INDF0.
#include "libgen/groups/genmac_groups.h"

namespace genmac {

const GroupTarget& Target() {
    static const GroupTarget target{"FSR0L", "INDF0", "\tclrf\tFSR0H", "\tbsf\tFSR0L, 7"};
    return target;
}

}  // namespace genmac
