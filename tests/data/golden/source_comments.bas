' options: -c
' Each statement shows its source line; an ASM block shows the line of its ASM statement.
X VAR BYTE
K CON 2
start: X = K
ASM
    nop
ENDASM
@ clrw
INCLUDE "INCCOMMENT.BAS"
X = Y
