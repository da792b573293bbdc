' A program that includes itself.
X VAR BYTE
INCLUDE "include_self.bas"
X = 1
