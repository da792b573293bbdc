' CYCLEA includes CYCLEB, which includes CYCLEA again: that INCLUDE is refused.
X VAR BYTE
INCLUDE "CYCLEA.BAS"
X = 1
